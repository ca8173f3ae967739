#include "ui/desktop/desktop_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace varnex::ui::desktop {
namespace {

QDialogButtonBox::StandardButtons standard_buttons(dialog_impl::buttons set) {
  switch (set) {
    case dialog_impl::buttons::ok:
      return QDialogButtonBox::Ok;
    case dialog_impl::buttons::ok_cancel:
      return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case dialog_impl::buttons::ok_cancel_apply:
      return QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply;
    case dialog_impl::buttons::cancel:
      return QDialogButtonBox::Cancel;
    case dialog_impl::buttons::none:
      break;
  }
  return QDialogButtonBox::NoButton;
}

// The keys start at the first widget of the window's focus chain, which is the button box made
// before any body: typed text would go to Ok (and a space press it). The body's first field takes
// them instead, unless the body has chosen one itself. The chain stays a ring, so Tab still runs
// through the body and then the buttons.
void focus_first_field(QWidget* body) {
  if (body->focusWidget()) return;
  for (QWidget* w = body->nextInFocusChain(); w != body; w = w->nextInFocusChain()) {
    if (body->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisibleTo(body)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

desktop_dialog::desktop_dialog(type, buttons set, QWidget* parent, bool framed)
    : QDialog(parent), layout_(new QVBoxLayout(this)) {
  setModal(true);
  if (!framed) setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  QObject::connect(this, &QDialog::accepted, this, [this] { dialog_impl::accepted(); });
  QObject::connect(this, &QDialog::rejected, this, [this] { dialog_impl::rejected(); });
  if (set == buttons::none) return;
  button_box_ = new QDialogButtonBox(standard_buttons(set), this);
  button_box_->setCenterButtons(false);
  layout_->addWidget(button_box_);
  QObject::connect(button_box_, &QDialogButtonBox::accepted, this, [this] { accept_clicked(); });
  QObject::connect(button_box_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QObject::connect(button_box_, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
    if (button_box_->buttonRole(button) == QDialogButtonBox::ApplyRole) apply_clicked();
  });
}

QWidget* desktop_dialog::widget() {
  return this;
}
void desktop_dialog::set_title(const QString& title) {
  setWindowTitle(title);
}
void desktop_dialog::show() {
  QDialog::show();
}
bool desktop_dialog::is_visible() const {
  return isVisible();
}
void desktop_dialog::move(int x, int y) {
  QDialog::move(x, y);
}
int desktop_dialog::width() const {
  return QDialog::width();
}
int desktop_dialog::height() const {
  return QDialog::height();
}

void desktop_dialog::set_widget(QWidget* body) {
  if (layout_->count() != 1) delete layout_->takeAt(0);
  layout_->insertWidget(0, body);
  focus_first_field(body);
}

void desktop_dialog::accept() {
  QDialog::accept();
}
void desktop_dialog::reject() {
  QDialog::reject();
}
void desktop_dialog::set_enabled(bool on) {
  setEnabled(on);
}

void desktop_dialog::set_apply_enabled(bool on) {
  if (!button_box_) return;
  if (QPushButton* apply = button_box_->button(QDialogButtonBox::Apply)) apply->setEnabled(on);
}

void desktop_dialog::set_close_enabled(bool on) {
  close_enabled_ = on;
  // Changing window flags hides a shown window; it stays on screen.
  const bool was_visible = isVisible();
  setWindowFlag(Qt::WindowCloseButtonHint, on);
  if (was_visible) QDialog::show();
}

void desktop_dialog::set_center_buttons(bool on) {
  if (button_box_) button_box_->setCenterButtons(on);
}

void desktop_dialog::done(int result) {
  if (closed_) return;
  closed_ = true;
  QDialog::done(result);
}

void desktop_dialog::showEvent(QShowEvent* event) {
  closed_ = false;
  QDialog::showEvent(event);
}

void desktop_dialog::closeEvent(QCloseEvent* event) {
  if (!close_enabled_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace varnex::ui::desktop
