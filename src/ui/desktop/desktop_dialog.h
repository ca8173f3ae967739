#pragma once

#include <QDialog>

#include "ui/dialog_impl.h"

class QCloseEvent;
class QShowEvent;
class QDialogButtonBox;
class QVBoxLayout;

namespace varnex::ui::desktop {

// A modal Qt dialog: the body widget above a standard button box. Ok only reports the click;
// Cancel, Escape and the close button reject the window.
class desktop_dialog : private QDialog, public virtual dialog_impl {
 public:
  desktop_dialog(type kind, buttons set, QWidget* parent, bool framed);

  QWidget* widget() override;
  void set_title(const QString& title) override;
  void show() override;
  bool is_visible() const override;
  void move(int x, int y) override;
  int width() const override;
  int height() const override;
  void set_widget(QWidget* body) override;
  void accept() override;
  void reject() override;
  void set_enabled(bool on) override;
  void set_apply_enabled(bool on) override;
  void set_close_enabled(bool on) override;
  void set_center_buttons(bool on) override;

 private:
  // While closing is disabled, close requests from the window system are ignored; Escape
  // and reject() still close the window.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The window closes at most once per showing: a close requested again from a slot of the
  // first one reports nothing. A window never shown closes and reports as Qt's own does, so an
  // owner waiting for finished still hears of it.
  void done(int result) override;

  QVBoxLayout* layout_;
  QDialogButtonBox* button_box_ = nullptr;
  bool close_enabled_ = true;
  bool closed_ = false;  // since the window was last shown
};

}  // namespace varnex::ui::desktop
