#pragma once

#include "ui/form_widget_impl.h"

class QVBoxLayout;

namespace varnex::ui::desktop {

// One vertical box with no spacing of its own; a titled section is a group box in it. The
// layouts and widgets belong to the form widget through Qt's parent tree.
class desktop_form_widget_impl : public form_widget_impl {
 public:
  explicit desktop_form_widget_impl(QWidget* form);

  int section_spacing(int item_spacing) const override { return 3 * item_spacing; }
  void start_section(const QString& title) override;
  void end_section() override;
  // The label above the field; the row hint does not change this layout.
  void add_row(QWidget* label, QWidget* field, bool row_hint) override;
  void add_widget(QWidget* widget) override;
  void add_field_widget(QWidget* widget) override;
  void add_spacing(int pixels) override;
  void add_stretch(int factor) override;

 private:
  QVBoxLayout* main_layout_;
  QVBoxLayout* current_layout_;
  bool in_section_ = false;
};

}  // namespace varnex::ui::desktop
