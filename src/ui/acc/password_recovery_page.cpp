/*
 * Builds the recovery form through the base page and turns its button into one recovery_requested
 * emission carrying the typed address; the Sign in and Back links both emit back_requested
 * instead.
 */
#include "ui/acc/password_recovery_page.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/page_parts.h"

namespace varnex::ui::acc {

password_recovery_page::password_recovery_page(QWidget* parent) : account_page(parent) {
  build({
      .title = tr("Recover your password"),
      .subtitle = tr("Remember your password? <a href=\"#login\">Sign in</a>"),
      .on_subtitle = [this] { back_requested(); },
      .form_title = tr("Recover with Email"),
      .add_fields =
          [this] {
            email_edit_ = new QLineEdit(this);
            add_row(tr("Email:"), email_edit_);
          },
      .action_icon = "send",
      .action = tr("Send Recovery Code"),
      .on_action = [this] { on_send_clicked(); },
      .back = tr("<a href=\"#login\">Back</a>"),
      .on_back = [this] { back_requested(); },
  });
  enable_action_when_filled({email_edit_});

  setTabOrder(email_edit_, send_button());
}

password_recovery_page::~password_recovery_page() = default;

void password_recovery_page::on_send_clicked() {
  // Receivers run inside this call, before the page is disabled, so whatever enables the page
  // again has to come after this handler returns.
  recovery_requested(field_text(*email_edit_));
  setEnabled(false);
}

}  // namespace varnex::ui::acc
