#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "ui/form_widget_impl.h"

class QLabel;

namespace varnex::ui {

// Stacks headers, rows, widgets and titled sections from top to bottom and puts the spacing
// between them itself: items are `spacing` apart, a section keeps the section spacing from
// its neighbours, and the first item gets no space above it. Every label it makes shows its
// text as plain text, since the texts may come from outside.
class form_widget : public QWidget {
 public:
  // A negative spacing takes the style's vertical layout spacing.
  explicit form_widget(QWidget* parent = nullptr, bool row_hint = false, int spacing = -1);
  ~form_widget() override;

  void add_row(QWidget* label, QWidget* field, QLabel* note = nullptr, bool row_hint = false);
  void add_row(const QString& label, QWidget* field, QLabel* note = nullptr, bool row_hint = false);
  void add_row(const QString& left, const QString& right, QWidget* field, QLabel* note = nullptr,
               bool row_hint = false);
  void add_prop_row(const QString& name, const QString& value, QLabel* note = nullptr,
                    bool row_hint = false);
  void add_widget(QWidget* widget);
  void add_centered_widget(QWidget* widget);
  void add_header(const QString& text, QLabel* sub_label = nullptr);
  // Adds the spacing that is due before the next item now.
  void insert_spacing();
  // A fixed spacing in place of the automatic one before the next item.
  void add_spacing(int pixels);
  void add_stretch(int factor = 0);
  void start_section(const QString& title);
  void end_section();

 private:
  void apply_spacing_rule();
  void add_note(QLabel* note);
  QLabel* make_label(const QString& text);
  QWidget* make_label_row(const QString& left, const QString& right);

  bool row_hint_;
  bool spacing_due_ = false;
  bool section_gap_ = false;
  std::unique_ptr<form_widget_impl> impl_;
};

}  // namespace varnex::ui
