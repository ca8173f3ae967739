#include "ui/acc/password_recovery_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/acc/page_parts.h"
#include "ui/icon_loader.h"

namespace varnex::ui::acc {

password_recovery_page::password_recovery_page(QWidget* parent) : form_widget(parent, false, -1) {
  add_header(tr("Recover your password"),
             make_link_label(tr("Remember your password? <a href=\"#login\">Sign in</a>"),
                             [this] { back_requested(); }));

  start_section(tr("Recover with Email"));
  email_edit_ = new QLineEdit(this);
  add_row(tr("Email:"), email_edit_);
  end_section();

  add_stretch(1);

  send_button_ = new QPushButton(load_icon("send"), tr("Send Recovery Code"));
  send_button_->setEnabled(false);
  // Not an auto-default: see the sign-in page.
  send_button_->setAutoDefault(false);
  send_button_->setDefault(true);
  add_centered_widget(send_button_);

  auto* back = make_link_label(tr("<a href=\"#login\">Back</a>"), [this] { back_requested(); });
  back->setWordWrap(false);
  add_widget(back);

  connect(email_edit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { send_button_->setEnabled(!text.isEmpty()); });
  connect(send_button_, &QPushButton::clicked, this, [this] { on_send_clicked(); });

  setTabOrder(email_edit_, send_button_);
}

password_recovery_page::~password_recovery_page() = default;

void password_recovery_page::on_send_clicked() {
  recovery_requested(field_text(*email_edit_));
  setEnabled(false);
}

}  // namespace varnex::ui::acc
