#pragma once

#include <QString>
#include <boost/signals2/signal.hpp>

class QWidget;

namespace varnex::ui {

// The window behind a dialog, made by the theme. It reports its buttons and how it closed;
// what a button means is the dialog's business.
class dialog_impl {
 public:
  enum class buttons { none = 0, ok = 1, ok_cancel = 2, ok_cancel_apply = 3, cancel = 4 };
  enum class type { standard = 0 };

  virtual ~dialog_impl() = default;

  virtual QWidget* widget() = 0;
  virtual void set_title(const QString& title) = 0;
  virtual void show() = 0;
  virtual bool is_visible() const = 0;
  virtual void move(int x, int y) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void set_widget(QWidget* body) = 0;
  virtual void accept() = 0;
  virtual void reject() = 0;
  virtual void set_enabled(bool on) = 0;
  virtual void set_apply_enabled(bool on) = 0;
  virtual void set_close_enabled(bool on) = 0;
  virtual void set_center_buttons(bool on) = 0;

  boost::signals2::signal<void()> accept_clicked;
  boost::signals2::signal<void()> accepted;
  boost::signals2::signal<void()> rejected;
  boost::signals2::signal<void()> apply_clicked;
};

}  // namespace varnex::ui
