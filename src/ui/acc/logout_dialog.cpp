#include "ui/acc/logout_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/acc/escape_guard.h"

namespace varnex::ui::acc {

logout_dialog::logout_dialog(QWidget* parent) : dialog(buttons::none, parent, true) {
  set_title(QObject::tr("Signing Out"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QObject::tr("Signing out..."));
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label);
  set_body_widget(body);
  set_close_enabled(false);
  // Rejecting the only window would end the program in the middle of signing out.
  keep_open_on_escape(widget());
}

logout_dialog::~logout_dialog() = default;

void logout_dialog::delete_later() {
  dialog::delete_later();
}

}  // namespace varnex::ui::acc
