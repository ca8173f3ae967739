#pragma once

#include <QFont>
#include <QWidget>
#include <boost/signals2/signal.hpp>

class QLineEdit;
class QPushButton;

namespace varnex::ui {

// Picks a font: a preview drawn in the font itself, "Select..." for the font dialog and
// "Reset" back to a default. changed fires only for the user's own choices.
class font_select_widget : public QWidget {
 public:
  boost::signals2::signal<void()> changed;

  font_select_widget(const QFont& font, const QFont& default_font, QWidget* parent = nullptr);

  QFont selected_font() const { return selected_; }
  void select_font(const QFont& font);

  QLineEdit* preview() const { return preview_; }
  QPushButton* reset_button() const { return reset_button_; }

 private:
  QLineEdit* preview_;
  QPushButton* reset_button_;
  QFont selected_;
  QFont default_font_;
};

}  // namespace varnex::ui
