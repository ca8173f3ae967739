#pragma once

#include <QString>

class QWidget;

namespace varnex::ui {

// The layout behind a form, made by the theme. The form decides where spacing goes; the
// layout only places what it is given.
class form_widget_impl {
 public:
  virtual ~form_widget_impl() = default;

  virtual void set_spacing(int pixels) { spacing = pixels; }
  // The distance kept next to a section, given the distance between two items.
  virtual int section_spacing(int item_spacing) const = 0;
  virtual void start_section(const QString& title) = 0;
  virtual void end_section() = 0;
  virtual void add_row(QWidget* label, QWidget* field, bool row_hint) = 0;
  virtual void add_widget(QWidget* widget) = 0;
  virtual void add_field_widget(QWidget* widget) = 0;
  virtual void add_spacing(int pixels) = 0;
  virtual void add_stretch(int factor) = 0;

  int spacing = 0;
};

}  // namespace varnex::ui
