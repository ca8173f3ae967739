#include "ui/dialog.h"

#include <QTimer>
#include <QWidget>

#include "ui/ui_theme.h"

namespace varnex::ui {

dialog::dialog(buttons set, QWidget* parent, bool framed)
    : impl_(ui_theme::theme_->make_dialog(dialog_impl::type::standard, set, parent, framed)) {
  impl_->accept_clicked.connect([this] {
    if (on_accept_clicked()) impl_->accept();
  });
  impl_->accepted.connect([this] { finished(1); });
  impl_->rejected.connect([this] {
    on_rejected();
    finished(0);
  });
  impl_->apply_clicked.connect([this] { on_apply_clicked(); });
}

dialog::~dialog() = default;

QWidget* dialog::widget() {
  return impl_->widget();
}
void dialog::set_title(const QString& title) {
  impl_->set_title(title);
}
void dialog::show() {
  impl_->show();
}
bool dialog::is_visible() const {
  return impl_->is_visible();
}
void dialog::move(int x, int y) {
  impl_->move(x, y);
}
int dialog::width() const {
  return impl_->width();
}
int dialog::height() const {
  return impl_->height();
}
void dialog::set_body_widget(QWidget* body) {
  impl_->set_widget(body);
}
void dialog::accept() {
  impl_->accept();
}
void dialog::reject() {
  impl_->reject();
}
void dialog::set_enabled(bool on) {
  impl_->set_enabled(on);
}
void dialog::set_apply_enabled(bool on) {
  impl_->set_apply_enabled(on);
}
void dialog::set_close_enabled(bool on) {
  impl_->set_close_enabled(on);
}
void dialog::set_center_buttons(bool on) {
  impl_->set_center_buttons(on);
}

void dialog::delete_later() {
  if (deletion_scheduled_) return;
  deletion_scheduled_ = true;
  // The window is the timer's context: a dialog that its owner deleted first takes the
  // pending deletion with it.
  QTimer::singleShot(0, impl_->widget(), [this] { delete this; });
}

bool dialog::on_accept_clicked() {
  return true;
}
void dialog::on_apply_clicked() {}
void dialog::on_rejected() {}

}  // namespace varnex::ui
