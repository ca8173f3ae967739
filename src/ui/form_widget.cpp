/*
 * Turns a sequence of add calls into a vertical form, deciding before each item how much space
 * goes above it. Two flags carry that decision from call to call: spacing_due_ says that the next
 * item needs space, and section_gap_ that this space is the larger one after a section. Rows,
 * widgets and headers pass through apply_spacing_rule, while the placing itself is left to the
 * theme's layout.
 */
#include "ui/form_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <algorithm>

#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

// A request of 0 or more is used as it is; a negative one asks the style, and a negative final
// answer becomes 0.
int item_spacing(const QWidget& form, int requested) {
  if (requested >= 0) return requested;
  const int metric = form.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &form);
  if (metric >= 0) return metric;
  // Styles without the metric answer through their layout spacing.
  return std::max(0, form.style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType,
                                                 Qt::Vertical));
}

}  // namespace

form_widget::form_widget(QWidget* parent, bool row_hint, int spacing)
    : QWidget(parent), row_hint_(row_hint), impl_(ui_theme::theme_->create_form(this)) {
  impl_->set_spacing(item_spacing(*this, spacing));
}

form_widget::~form_widget() = default;

// With an item spacing of 6 and a section spacing of 12, the first item gets nothing, the second
// 6, and an item after a section 12.
void form_widget::apply_spacing_rule() {
  if (spacing_due_)
    impl_->add_spacing(section_gap_ ? impl_->section_spacing(impl_->spacing) : impl_->spacing);
  spacing_due_ = true;
  section_gap_ = false;
}

QLabel* form_widget::make_label(const QString& text) {
  auto* label = new QLabel(text, this);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* form_widget::make_label_row(const QString& left, const QString& right) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(make_label(left));
  layout->addStretch(1);
  layout->addWidget(make_label(right));
  return row;
}

// Skips the spacing rule, so a note adds no automatic space between itself and its field. Null
// means no note.
void form_widget::add_note(QLabel* note) {
  if (!note) return;
  note->setFont(ui_theme::theme_->small_text_font());
  impl_->add_field_widget(note);
}

// Without a label the field is placed as a plain widget, and the row hint plays no part.
void form_widget::add_row(QWidget* label, QWidget* field, QLabel* note, bool row_hint) {
  if (!label) {
    add_widget(field);
  } else {
    apply_spacing_rule();
    impl_->add_row(label, field, row_hint || row_hint_);
  }
  add_note(note);
}

void form_widget::add_row(const QString& label, QWidget* field, QLabel* note, bool row_hint) {
  add_row(make_label(label), field, note, row_hint);
}

void form_widget::add_row(const QString& left, const QString& right, QWidget* field, QLabel* note,
                          bool row_hint) {
  add_row(make_label_row(left, right), field, note, row_hint);
}

void form_widget::add_prop_row(const QString& name, const QString& value, QLabel* note,
                               bool row_hint) {
  add_row(nullptr, make_label_row(name, value), note, row_hint);
}

void form_widget::add_widget(QWidget* widget) {
  apply_spacing_rule();
  impl_->add_widget(widget);
}

void form_widget::add_centered_widget(QWidget* widget) {
  auto* container = new QWidget(this);
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  layout->addWidget(widget);
  layout->addStretch(1);
  add_widget(container);
}

void form_widget::add_header(const QString& text, QLabel* sub_label) {
  QLabel* header = make_label(text);
  header->setWordWrap(false);
  header->setAlignment(Qt::AlignHCenter);
  header->setFont(ui_theme::theme_->large_header_text_font());
  add_widget(header);
  if (!sub_label) return;
  // Clears the due spacing, so the sub-label gets these 5 pixels instead of the item spacing.
  add_spacing(5);
  sub_label->setAlignment(Qt::AlignHCenter);
  sub_label->setFont(ui_theme::theme_->small_text_font());
  add_widget(sub_label);
}

void form_widget::insert_spacing() {
  apply_spacing_rule();
}

void form_widget::add_spacing(int pixels) {
  impl_->add_spacing(pixels);
  spacing_due_ = false;
}

// Leaves both flags alone: the next item still gets its spacing after the stretch.
void form_widget::add_stretch(int factor) {
  impl_->add_stretch(factor);
}

void form_widget::start_section(const QString& title) {
  if (spacing_due_) impl_->add_spacing(impl_->section_spacing(impl_->spacing));
  impl_->start_section(title);
  // The first item inside the section gets no space above it.
  spacing_due_ = false;
  section_gap_ = false;
}

void form_widget::end_section() {
  impl_->end_section();
  // Two sections in a row get one section spacing between them, added by the second one's start.
  spacing_due_ = true;
  section_gap_ = true;
}

}  // namespace varnex::ui
