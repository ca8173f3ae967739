#pragma once

#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"

namespace varnex::acc {

// Asks for the code that the service sent to the user's address. It disables itself when it
// emits a request, until the matching completion.
class email_verification_dialog {
 public:
  boost::signals2::signal<void(const wstring& code)> submit_requested;
  boost::signals2::signal<void()> resend_requested;
  boost::signals2::signal<void()> logout_requested;

  virtual ~email_verification_dialog() = default;

  // The submitted code was refused and the failure has been shown.
  virtual void verification_completed() = 0;
  // The resend request has ended, with or without success.
  virtual void verification_resend_completed() = 0;
  // Close and destroy the dialog later, on the event loop.
  virtual void delete_later() = 0;
};

}  // namespace varnex::acc
