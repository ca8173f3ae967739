#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <boost/signals2/signal.hpp>
#include <memory>

#include "ui/dialog_impl.h"

class QWidget;

namespace varnex::ui {

// Every dialog of the program: a plain object owning the window that the theme makes. Ok only
// closes the window when on_accept_clicked() agrees; Cancel, Escape and the close button
// reject it. finished reports the close: 1 accepted, 0 rejected.
class dialog {
 public:
  using buttons = dialog_impl::buttons;

  explicit dialog(buttons set, QWidget* parent = nullptr, bool framed = true);
  virtual ~dialog();

  dialog(const dialog&) = delete;
  dialog& operator=(const dialog&) = delete;

  QWidget* widget();
  void set_title(const QString& title);
  void show();
  bool is_visible() const;
  void move(int x, int y);
  int width() const;
  int height() const;
  void set_body_widget(QWidget* body);
  void accept();
  void reject();
  void set_enabled(bool on);
  void set_apply_enabled(bool on);
  void set_close_enabled(bool on);
  void set_center_buttons(bool on);

  // Deletes this dialog on the event loop, never inside the call, so it may be connected to
  // finished. A second call, or a deletion by the owner before the loop runs, is harmless.
  void delete_later();

  boost::signals2::signal<void(int)> finished;

 protected:
  // Whether Ok closes the window as accepted; true here.
  virtual bool on_accept_clicked();
  virtual void on_apply_clicked();
  virtual void on_rejected();

 private:
  // The context of a pending deletion: it goes with the dialog, so a dialog its owner
  // deleted first takes the pending deletion with it, whatever became of the window.
  QObject deletion_context_;
  // Declared after finished, so the window goes first when the dialog is destroyed. Null
  // once the window's Qt parent has destroyed it: every call then does nothing.
  std::unique_ptr<dialog_impl> impl_;
  QMetaObject::Connection window_watch_;
  bool deletion_scheduled_ = false;
};

}  // namespace varnex::ui
