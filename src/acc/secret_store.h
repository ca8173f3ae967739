#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "core/wide_string.h"

namespace varnex::acc {

// The markers of the program's secret stores. Each one means "the key is kept elsewhere",
// whichever stores this run offers: a marker is never a key.
inline constexpr std::u16string_view secret_service_marker = u"<secret-service>";
inline constexpr std::u16string_view key_file_marker = u"<key-file>";
inline constexpr std::array<std::u16string_view, 2> secret_store_markers{secret_service_marker,
                                                                         key_file_marker};

// A place that keeps the API key away from the settings file. The settings hold only the
// store's marker under "api_key", so they never carry the key itself. A store answers at once
// (a file) or later, through the event queue (a service); it never holds its caller, and it
// calls no callback once it has gone.
class secret_store {
 public:
  using stored_callback = std::function<void(bool kept)>;
  using loaded_callback = std::function<void(const std::optional<wstring>& key)>;

  virtual ~secret_store() = default;

  // What the settings hold under "api_key" while this store keeps the key.
  virtual const wstring& marker() const = 0;
  // False when the store cannot keep the key now (no service, no writable folder, no answer
  // in time).
  virtual void store(const wstring& key, const stored_callback& done) = 0;
  // The kept key; none when nothing is kept or the store cannot be reached.
  virtual void load(const loaded_callback& done) = 0;
  // Forgets the key without waiting: what is held here is gone when this returns, and a
  // service is told on its own time.
  virtual void erase() = 0;
  // Before the store goes: lets what it still has on its way end, within the store's own
  // patience, reporting as usual. A store that answers at once has nothing to wait for.
  virtual void finish() {}
};

}  // namespace varnex::acc
