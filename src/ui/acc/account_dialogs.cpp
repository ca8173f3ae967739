#include "ui/acc/account_dialogs.h"

#include <QWidget>

#include "ui/acc/loading_dialog.h"
#include "ui/acc/logout_dialog.h"
#include "ui/acc/ui_email_verification_dialog.h"
#include "ui/acc/ui_login_dialog.h"

namespace varnex::ui::acc {
namespace {

template <typename Dialog>
Dialog* shown() {
  auto* made = new Dialog(nullptr);
  made->show();
  return made;
}

}  // namespace

varnex::acc::loading_dialog* show_loading_dialog() {
  return shown<loading_dialog>();
}

std::unique_ptr<loading_dialog> prepare_loading_dialog() {
  auto made = std::make_unique<loading_dialog>(nullptr);
  QWidget* window = made->widget();
  (void)window->winId();  // its platform window
  window->adjustSize();   // polishes it and activates its layout too
  // Showing sizes the window again from the hints now known, and places it as it would have.
  window->setAttribute(Qt::WA_Resized, false);
  return made;
}

varnex::acc::loading_dialog* show_prepared_loading_dialog(std::unique_ptr<loading_dialog> made) {
  made->show();
  return made.release();
}
varnex::acc::login_dialog* show_login_dialog() {
  return shown<ui_login_dialog>();
}
varnex::acc::email_verification_dialog* show_email_verification_dialog() {
  return shown<ui_email_verification_dialog>();
}
varnex::acc::logout_dialog* show_logout_dialog() {
  return shown<logout_dialog>();
}

}  // namespace varnex::ui::acc
