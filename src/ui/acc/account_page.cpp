/*
 * Lays out a sign-in page from a page_frame and ties the frame's callbacks to the widgets. build
 * runs add_fields midway, so that the page's rows land inside the form section.
 * enable_action_when_filled has to come after build, since it works on the action button made
 * there.
 */
#include "ui/acc/account_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "ui/acc/google_button.h"
#include "ui/acc/page_parts.h"
#include "ui/icon_loader.h"

namespace varnex::ui::acc {

account_page::account_page(QWidget* parent) : form_widget(parent, false, -1) {}

account_page::~account_page() = default;

void account_page::build(const page_frame& frame) {
  add_header(frame.title, make_link_label(frame.subtitle, frame.on_subtitle));

  if (!frame.google.isEmpty()) {
    start_section(QString());
    google_ = new google_button(frame.google);
    add_widget(google_);
    end_section();
  }

  start_section(frame.form_title);
  frame.add_fields();
  end_section();

  add_stretch(1);

  action_ = new QPushButton(load_icon(frame.action_icon), frame.action);
  action_->setEnabled(false);
  // Not an auto-default: a button that takes the default on focus hands it back to nobody
  // when the focus leaves, and Return would then press nothing on any page.
  action_->setAutoDefault(false);
  action_->setDefault(true);
  add_centered_widget(action_);

  if (!frame.terms.isEmpty()) add_widget(make_terms_label(frame.terms));
  add_widget(make_link_label(frame.back, frame.on_back));

  // Copies the callback, because the frame is only borrowed for the length of build.
  connect(action_, &QPushButton::clicked, this, [on_action = frame.on_action] { on_action(); });
}

void account_page::enable_action_when_filled(std::initializer_list<QLineEdit*> fields) {
  // Copies the pointers, as the list's array ends with the call. The check runs only when a text
  // changes, so the fields must start empty to match the disabled button; an e-mail with an empty
  // password leaves it disabled.
  auto update = [this, fields = std::vector<QLineEdit*>(fields)] {
    bool filled = true;
    for (const QLineEdit* field : fields)
      filled = filled && !field->text().isEmpty();
    action_->setEnabled(filled);
  };
  for (QLineEdit* field : fields)
    connect(field, &QLineEdit::textChanged, this, update);
}

}  // namespace varnex::ui::acc
