/*
 * Lays out the code form and turns its three actions into signals: the Submit button sends the
 * typed code, and two links ask for a new code or a logout. Each action disables the dialog first
 * and emits second. The two completion calls only enable it again: they neither close it nor clear
 * the code.
 */
#include "ui/acc/ui_email_verification_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/page_parts.h"
#include "ui/form_widget.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui::acc {

ui_email_verification_dialog::ui_email_verification_dialog(QWidget* parent)
    : dialog(buttons::none, parent, true) {
  set_title(QObject::tr("Email verification"));

  auto* body = new form_widget(nullptr, false, -1);
  body->add_header(QObject::tr("Email verification required"));
  auto* explanation =
      new QLabel(QObject::tr("We need to verify your email address. A verification code was sent "
                             "to your email. Please enter the verification code below."));
  explanation->setTextFormat(Qt::PlainText);
  explanation->setAlignment(Qt::AlignHCenter);
  explanation->setWordWrap(true);
  explanation->setFont(ui_theme::theme_->small_text_font());
  body->add_widget(explanation);
  body->add_spacing(20);
  code_edit_ = new QLineEdit;
  body->add_row(QObject::tr("Verification Code:"), code_edit_);
  body->add_spacing(20);
  submit_button_ = new QPushButton(load_icon("check"), QObject::tr("Submit"));
  // The field starts empty and textChanged fires only on a change, so the starting state has to be
  // set by hand.
  submit_button_->setEnabled(false);
  // Not an auto-default: a button that takes the default on focus gives it to nobody when the
  // focus leaves, and Return would then press nothing.
  submit_button_->setAutoDefault(false);
  submit_button_->setDefault(true);
  body->add_centered_widget(submit_button_);
  QLabel* resend =
      make_link_label(QObject::tr("Didn't get the code? <a href=\"#\">Resend</a>"), [this] {
        // Disabled before the signal, so that a completion called from inside it has the last word
        // and the dialog ends up enabled.
        set_enabled(false);
        resend_requested();
      });
  body->add_widget(resend);
  body->add_stretch(1);
  body->add_widget(make_link_label(QObject::tr("<a href=\"#\">Logout</a>"), [this] {
    set_enabled(false);
    logout_requested();
  }));

  // Only an empty text disables Submit: a single space counts as a code and is sent as typed.
  QObject::connect(code_edit_, &QLineEdit::textChanged, submit_button_,
                   [this](const QString& text) { submit_button_->setEnabled(!text.isEmpty()); });
  QObject::connect(submit_button_, &QPushButton::clicked, submit_button_,
                   [this] { on_submit_clicked(); });

  set_body_widget(body);
}

ui_email_verification_dialog::~ui_email_verification_dialog() = default;

void ui_email_verification_dialog::on_submit_clicked() {
  // Same order as for the links: the other way round, a completion that comes during the emission
  // would be undone.
  set_enabled(false);
  submit_requested(field_text(*code_edit_));
}

void ui_email_verification_dialog::verification_completed() {
  set_enabled(true);
}

void ui_email_verification_dialog::verification_resend_completed() {
  set_enabled(true);
}

void ui_email_verification_dialog::delete_later() {
  // The qualified name picks the base dialog's version; without it this override would call itself
  // endlessly.
  dialog::delete_later();
}

}  // namespace varnex::ui::acc
