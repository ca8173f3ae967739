#pragma once

#include <functional>

#include <boost/signals2/signal.hpp>

#include "core/async/async_operation_handle.h"
#include "core/async/async_result.h"
#include "core/wide_string.h"

namespace varnex {

// Something the user has open: a name, a modified state, an asynchronous save and, when it
// is searchable, find and replace. The document kinds derive from it virtually, so one
// concrete document has one document part with one set of signals. GUI thread only.
class document {
 public:
  using save_result = async::async_result<bool>;
  using save_callback = std::function<void(const save_result&)>;

  boost::signals2::signal<void(const wstring&)> name_changed;
  boost::signals2::signal<void(bool)> modified_changed;
  boost::signals2::signal<void()> autosave_started;
  // An automatic save has ended; the result says whether it succeeded and, if not, why.
  boost::signals2::signal<void(const save_result&)> saved;

  document() = default;
  document(const document&) = delete;
  document& operator=(const document&) = delete;
  virtual ~document() = default;

  virtual wstring name() const = 0;
  virtual bool is_modified() const = 0;
  // Reports later, never inside the call; not at all once the handle is dropped. True is a
  // success; a result without a value carries the error text.
  virtual async::operation_handle save(const save_callback& done) = 0;

  virtual bool supports_find() const { return false; }
  virtual void find_next(const wstring& /*text*/, bool /*match_case*/, bool /*whole_word*/) {}
  virtual void find_prev(const wstring& /*text*/, bool /*match_case*/, bool /*whole_word*/) {}
  virtual void replace(const wstring& /*text*/, const wstring& /*replacement*/, bool /*match_case*/,
                       bool /*whole_word*/) {}
  virtual void replace_all(const wstring& /*text*/, const wstring& /*replacement*/,
                           bool /*match_case*/, bool /*whole_word*/) {}
};

}  // namespace varnex
