/*
 * Edits the account's name and password and sends the changes as a chain of requests. apply picks
 * the first request by comparing the name with current_name_ and checking for a typed password;
 * on_profile_updated goes on to change_password when there is one. Each path of the chain finishes
 * in end_work, which decides whether the dialog closes. sign_out stands apart from the chain and
 * sends none of the edits.
 */
#include "ui/acc/account_dialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "ui/acc/account_header.h"
#include "ui/form_widget.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

QLineEdit* password_line_edit() {
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// Nothing is trimmed: a trailing space counts as a change of the name and as part of a password.
wstring text_of(const QLineEdit* edit) {
  return edit->text().toStdU16String();
}

}  // namespace

account_dialog::account_dialog(acc::account_manager& manager, QWidget* parent)
    : async_dialog(buttons::ok_cancel, parent), manager_(manager), current_name_(manager.name()) {
  set_title(QObject::tr("Account Settings"));

  auto* form = new form_widget(nullptr, false, -1);
  // Room for about 35 average characters of the application's font, with the fraction cut off: a
  // character width of 7.3 gives 255.5, so 255 pixels.
  form->setMinimumWidth(
      static_cast<int>(35.0 * QFontMetricsF(QApplication::font()).averageCharWidth()));
  set_body_widget(form);

  form->add_widget(new account_header(manager_.name(), manager_.email(), form));

  auto* sign_out_button =
      new QPushButton(load_icon(QStringLiteral("logout")), QObject::tr("Sign Out"));
  // Keeps Return from choosing this button as the default in place of Ok.
  sign_out_button->setAutoDefault(false);
  form->add_centered_widget(sign_out_button);
  QObject::connect(sign_out_button, &QPushButton::clicked, sign_out_button, [this] { sign_out(); });

  form->start_section(QObject::tr("Profile"));
  // Filled from the same value that apply compares with, so an untouched field sends no profile
  // update.
  name_edit_ = new QLineEdit(QString::fromStdU16String(current_name_));
  form->add_row(QObject::tr("Name:"), name_edit_);
  form->end_section();

  form->start_section(QObject::tr("Change Password"));
  new_password_edit_ = password_line_edit();
  form->add_row(QObject::tr("New Password:"), new_password_edit_);
  confirm_edit_ = password_line_edit();
  form->add_row(QObject::tr("Confirm:"), confirm_edit_);
  form->end_section();

  form->add_stretch(1);
}

// The request callbacks capture this, so both handles are let go before the members are destroyed.
account_dialog::~account_dialog() {
  password_request_.reset();
  profile_request_.reset();
}

void account_dialog::apply() {
  const wstring name = text_of(name_edit_);
  const wstring password = text_of(new_password_edit_);
  // The confirmation counts only with a new password.
  if (!password.empty() && password != text_of(confirm_edit_))
    return end_work(QObject::tr("New passwords do not match.").toStdU16String());

  // With "Ann" confirmed, "Ann" without a password ends at once as a success, "Ann" with a
  // password sends only the password, and "Anna" sends the name first.
  if (name == current_name_) {
    if (password.empty()) return end_work(std::nullopt);
    return change_password(password);
  }
  profile_request_ = manager_.update_profile(
      net::cloud_client::user_profile{name},
      [this, password](const async::async_result<net::cloud_client::user_info>& result) {
        on_profile_updated(result, password);
      });
}

void account_dialog::on_profile_updated(
    const async::async_result<net::cloud_client::user_info>& result, const wstring& password) {
  profile_request_.reset();
  if (!result) return end_work(result.error());
  // Taken even if the password then fails, so that the next Ok sends only the password.
  current_name_ = result.value().name;
  if (password.empty()) return end_work(std::nullopt);
  change_password(password);
}

void account_dialog::change_password(const wstring& password) {
  password_request_ =
      manager_.change_password(password, [this](const async::async_result<bool>& result) {
        password_request_.reset();
        end_work(result ? std::nullopt : std::optional<wstring>(result.error()));
      });
}

// An empty optional means success, which includes having had nothing to send.
void account_dialog::end_work(const std::optional<wstring>& failure) {
  set_enabled(true);
  if (failure) {
    ui_theme::theme_->show_critical(nullptr, QObject::tr("Error"),
                                    QString::fromStdU16String(*failure));
    return;
  }
  if (accept_after_apply) accept();
}

void account_dialog::sign_out() {
  // Posted before the dialog ends, so it runs before a deletion that its end schedules.
  QTimer::singleShot(0, &sign_out_context_, [this] { logout_requested(); });
  reject();
}

}  // namespace varnex::ui
