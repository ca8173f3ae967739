/*
 * Forwards calls to the window that the theme made and turns that window's signals into the
 * virtual hooks and finished. A click on Ok passes through on_accept_clicked() first, while
 * accept() called from code goes straight to the window. Since the window can be destroyed before
 * this object, the forwarding calls test impl_ first: sizes then read 0 and is_visible() reads
 * false.
 */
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
  // The hook runs before finished, so a derived class has let go of its running work by the time a
  // listener of finished disposes of the dialog.
  impl_->rejected.connect([this] {
    on_rejected();
    finished(0);
  });
  impl_->apply_clicked.connect([this] { on_apply_clicked(); });
  // The window also has the caller's widget as its Qt parent, which deletes it with itself
  // (the main window at sign-out): from then on the window is no longer ours to touch.
  window_watch_ = QObject::connect(impl_->widget(), &QObject::destroyed, &deletion_context_,
                                   [this] { (void)impl_.release(); });
}

dialog::~dialog() {
  // Cut before the reset: otherwise a window destroyed by it would run the handler that releases
  // impl_ in the middle of that reset.
  QObject::disconnect(window_watch_);
  impl_.reset();
}

QWidget* dialog::widget() {
  return impl_ ? impl_->widget() : nullptr;
}
void dialog::set_title(const QString& title) {
  if (impl_) impl_->set_title(title);
}
void dialog::show() {
  if (impl_) impl_->show();
}
bool dialog::is_visible() const {
  return impl_ && impl_->is_visible();
}
void dialog::move(int x, int y) {
  if (impl_) impl_->move(x, y);
}
int dialog::width() const {
  return impl_ ? impl_->width() : 0;
}
int dialog::height() const {
  return impl_ ? impl_->height() : 0;
}
void dialog::set_body_widget(QWidget* body) {
  if (impl_) impl_->set_widget(body);
}
void dialog::accept() {
  if (impl_) impl_->accept();
}
void dialog::reject() {
  if (impl_) impl_->reject();
}
void dialog::set_enabled(bool on) {
  if (impl_) impl_->set_enabled(on);
}
void dialog::set_apply_enabled(bool on) {
  if (impl_) impl_->set_apply_enabled(on);
}
void dialog::set_close_enabled(bool on) {
  if (impl_) impl_->set_close_enabled(on);
}
void dialog::set_center_buttons(bool on) {
  if (impl_) impl_->set_center_buttons(on);
}

void dialog::delete_later() {
  if (deletion_scheduled_) return;
  deletion_scheduled_ = true;
  QTimer::singleShot(0, &deletion_context_, [this] { delete this; });
}

bool dialog::on_accept_clicked() {
  return true;
}
void dialog::on_apply_clicked() {}
void dialog::on_rejected() {}

}  // namespace varnex::ui
