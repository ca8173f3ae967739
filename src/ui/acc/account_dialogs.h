#pragma once

#include <memory>

#include "acc/email_verification_dialog.h"
#include "acc/loading_dialog.h"
#include "acc/login_dialog.h"
#include "acc/logout_dialog.h"

namespace varnex::ui::acc {

class loading_dialog;

// The account screens as the application object opens them for the account manager: each is
// made without a parent, shown at once and handed back as the interface the manager holds.
// A dialog lives until the manager calls its delete_later, which destroys it on a later turn
// of the event loop; closing its window (the sign-in and verification dialogs can be closed)
// only hides it.
varnex::acc::loading_dialog* show_loading_dialog();

// The loading screen made ahead of its showing: hidden, with its platform window made, polished
// and laid out as showing would do first, so that showing it later takes a moment. Shown by
// show_prepared_loading_dialog.
std::unique_ptr<loading_dialog> prepare_loading_dialog();
varnex::acc::loading_dialog* show_prepared_loading_dialog(std::unique_ptr<loading_dialog> made);
varnex::acc::login_dialog* show_login_dialog();
varnex::acc::email_verification_dialog* show_email_verification_dialog();
varnex::acc::logout_dialog* show_logout_dialog();

}  // namespace varnex::ui::acc
