#include "ui/acc/account_dialogs.h"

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
