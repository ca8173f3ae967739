#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

#include "ui/form_widget.h"

class QLineEdit;
class QPushButton;

namespace varnex::ui::acc {

class google_button;

// What fills the frame of a sign-in page, in the frame's order from top to bottom.
struct page_frame {
  QString title = {};
  QString subtitle = {};  // our own rich text; each of its links runs `on_subtitle`
  std::function<void()> on_subtitle = {};
  QString google = {};  // the Google button's text; the page has no such button when empty
  QString form_title = {};
  std::function<void()> add_fields = {};  // adds the form's rows to the page
  const char* action_icon = nullptr;
  QString action = {};
  std::function<void()> on_action = {};
  QString terms = {};  // the terms notice (see make_terms_label); none when empty
  QString back = {};   // our own rich text; each of its links runs `on_back`
  std::function<void()> on_back = {};
};

// A page of the sign-in dialog: the title with a link below it, the Google button when the
// page offers one, the titled form, the action button, the terms notice when there is one
// and the link away. The action button starts disabled and is the page's default button.
class account_page : public form_widget {
 protected:
  explicit account_page(QWidget* parent);
  ~account_page() override;

  // Builds the whole page; called once, from the page's constructor.
  void build(const page_frame& frame);
  // Keeps the action button enabled exactly while every one of the fields holds text.
  void enable_action_when_filled(std::initializer_list<QLineEdit*> fields);

  QPushButton* action_button() const { return action_; }
  google_button* google_sign_in() const { return google_; }

 private:
  QPushButton* action_ = nullptr;
  google_button* google_ = nullptr;
};

}  // namespace varnex::ui::acc
