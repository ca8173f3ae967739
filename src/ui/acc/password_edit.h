#pragma once

// Private to the account pages' sources: no public header names this class.

#include <QAction>
#include <QLineEdit>

#include "ui/icon_loader.h"

namespace varnex::ui::acc {
namespace {

// A password entry: the text is hidden, and an eye at the trailing end shows or hides it.
class password_edit : public QLineEdit {
 public:
  explicit password_edit(QWidget* parent = nullptr) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    visibility_action_ = addAction(load_icon("visibility"), QLineEdit::TrailingPosition);
    visibility_action_->setCheckable(true);
    QObject::connect(visibility_action_, &QAction::toggled, this, [this](bool shown) {
      setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
      visibility_action_->setIcon(load_icon(shown ? "visibility-off" : "visibility"));
    });
  }

  // Empties the field and hides it again. setText rather than clear(): it also drops the
  // field's undo history, which would otherwise bring the password back.
  void forget() {
    setText(QString());
    visibility_action_->setChecked(false);
  }

 private:
  QAction* visibility_action_ = nullptr;
};

}  // namespace
}  // namespace varnex::ui::acc
