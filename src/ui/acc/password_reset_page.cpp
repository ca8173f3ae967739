#include "ui/acc/password_reset_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/page_parts.h"
#include "ui/acc/password_edit.h"
#include "ui/icon_loader.h"

namespace varnex::ui::acc {

password_reset_page::password_reset_page(QWidget* parent) : form_widget(parent, false, -1) {
  add_header(tr("Reset your password"),
             make_link_label(tr("Remember your password? <a href=\"#login\">Sign in</a>"),
                             [this] { back_requested(); }));

  start_section(tr("Enter Recovery Code"));
  code_edit_ = new QLineEdit(this);
  add_row(tr("Confirmation Code:"), code_edit_);
  password_field_ = new password_edit;
  add_row(tr("New Password:"), password_field_);
  confirm_field_ = new password_edit;
  add_row(tr("Confirm Password:"), confirm_field_);
  end_section();

  add_stretch(1);

  reset_button_ = new QPushButton(load_icon("check"), tr("Reset Password"));
  reset_button_->setEnabled(false);
  // Not an auto-default: see the sign-in page.
  reset_button_->setAutoDefault(false);
  reset_button_->setDefault(true);
  add_centered_widget(reset_button_);

  auto* back = make_link_label(tr("<a href=\"#login\">Back</a>"), [this] { back_requested(); });
  back->setWordWrap(false);
  add_widget(back);

  for (QLineEdit* field : {code_edit_, password_field_, confirm_field_})
    connect(field, &QLineEdit::textChanged, this, [this] { update_reset_button(); });
  connect(reset_button_, &QPushButton::clicked, this, [this] { on_reset_clicked(); });

  setTabOrder(code_edit_, password_field_);
  setTabOrder(password_field_, confirm_field_);
  setTabOrder(confirm_field_, reset_button_);
}

password_reset_page::~password_reset_page() = default;

void password_reset_page::update_reset_button() {
  reset_button_->setEnabled(!code_edit_->text().isEmpty() && !password_field_->text().isEmpty() &&
                            !confirm_field_->text().isEmpty());
}

void password_reset_page::on_reset_clicked() {
  if (!passwords_match(*password_field_, *confirm_field_, tr("Password Reset Failed"),
                       tr("Passwords do not match.")))
    return;
  wstring password = field_text(*password_field_);
  reset_requested(field_text(*code_edit_), password);
  wipe(password);
  setEnabled(false);
}

void password_reset_page::forget_passwords() {
  static_cast<password_edit*>(password_field_)->forget();
  static_cast<password_edit*>(confirm_field_)->forget();
}

}  // namespace varnex::ui::acc
