#pragma once

namespace varnex::acc {

// Shown while the user is signed out.
class logout_dialog {
 public:
  virtual ~logout_dialog() = default;
  // Close and destroy the dialog later, on the event loop.
  virtual void delete_later() = 0;
};

}  // namespace varnex::acc
