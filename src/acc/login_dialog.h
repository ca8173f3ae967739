#pragma once

#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"

namespace varnex::acc {

// The sign-in dialog as the account manager sees it. Requests come as signals carrying what
// the user typed; the page that sent one stays disabled until its finished operation.
class login_dialog {
 public:
  boost::signals2::signal<void(const wstring& email, const wstring& password)> login_requested;
  boost::signals2::signal<void()> google_login_requested;
  boost::signals2::signal<void(const wstring& email, const wstring& name, const wstring& password,
                               const wstring& invite_code)>
      register_requested;
  boost::signals2::signal<void(const wstring& email)> password_recovery_requested;
  boost::signals2::signal<void(const wstring& recovery_code, const wstring& new_password)>
      password_reset_requested;

  virtual ~login_dialog() = default;

  // The request failed and the failure has been shown: the page is enabled again.
  virtual void login_finished() = 0;
  virtual void register_finished() = 0;
  // With true the recovery code was sent and the password-reset page comes next.
  virtual void password_recovery_finished(bool success) = 0;
  virtual void password_reset_finished() = 0;
  // The flow is over: close and destroy the dialog later, on the event loop.
  virtual void delete_later() = 0;
};

}  // namespace varnex::acc
