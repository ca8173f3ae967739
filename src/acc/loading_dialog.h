#pragma once

namespace varnex::acc {

// Shown while the current user is fetched.
class loading_dialog {
 public:
  virtual ~loading_dialog() = default;
  // Close and destroy the dialog later, on the event loop.
  virtual void delete_later() = 0;
};

}  // namespace varnex::acc
