#include "ui/desktop/desktop_form_widget_impl.h"

#include <QGroupBox>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace varnex::ui::desktop {

desktop_form_widget_impl::desktop_form_widget_impl(QWidget* form)
    : main_layout_(new QVBoxLayout(form)), current_layout_(main_layout_) {
  main_layout_->setContentsMargins(0, 0, 0, 0);
  main_layout_->setSpacing(0);
}

void desktop_form_widget_impl::start_section(const QString& title) {
  in_section_ = true;
  if (title.isEmpty()) return;
  auto* box = new QGroupBox(title);
  auto* box_layout = new QVBoxLayout(box);
  box_layout->setSpacing(0);
  main_layout_->addWidget(box);
  current_layout_ = box_layout;
}

void desktop_form_widget_impl::end_section() {
  current_layout_ = main_layout_;
  in_section_ = false;
}

void desktop_form_widget_impl::add_row(QWidget* label, QWidget* field, bool) {
  current_layout_->addWidget(label);
  current_layout_->addWidget(field);
}

void desktop_form_widget_impl::add_widget(QWidget* widget) {
  current_layout_->addWidget(widget);
}

void desktop_form_widget_impl::add_field_widget(QWidget* widget) {
  current_layout_->addWidget(widget);
}

void desktop_form_widget_impl::add_spacing(int pixels) {
  current_layout_->addItem(new QSpacerItem(0, pixels, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void desktop_form_widget_impl::add_stretch(int) {
  current_layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

}  // namespace varnex::ui::desktop
