#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"

namespace varnex::acc {

// Where the user settings send their document: the account manager, which hands it to the
// cloud service. The outcome reaches `on_done` later, never inside the call.
class user_settings_saver {
 public:
  virtual ~user_settings_saver() = default;
  [[nodiscard]] virtual async::operation_handle save_user_settings(
      const nlohmann::json& document,
      const std::function<void(const async::async_result<void>&)>& on_done) = 0;
};

}  // namespace varnex::acc
