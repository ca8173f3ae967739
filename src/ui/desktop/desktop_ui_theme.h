#pragma once

#include "ui/ui_theme.h"

namespace varnex::ui::desktop {

// The desktop theme: Qt dialogs, box layouts, non-blocking message boxes and the application
// style over Fusion. Message boxes show their texts as plain text, since error texts and names
// often come from outside.
class desktop_ui_theme : public ui_theme {
 public:
  ~desktop_ui_theme() override;

  std::unique_ptr<dialog_impl> make_dialog(dialog_impl::type type, dialog_impl::buttons buttons,
                                           QWidget* parent, bool framed) override;
  void show_font_dialog(const QFont& initial, QWidget* parent,
                        const std::function<void(const QFont&)>& on_selected) override;
  void show_critical(QWidget* parent, const QString& title, const QString& text) override;
  void show_information(QWidget* parent, const QString& title, const QString& text) override;
  void show_critical(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void()>& on_closed) override;
  void show_question(QWidget* parent, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton default_button,
                     const std::function<void(QMessageBox::StandardButton)>& on_answer) override;
  std::unique_ptr<form_widget_impl> create_form(QWidget* parent) override;
  std::unique_ptr<list_edit_layout_widget> make_list_edit_layout(QWidget* editor) override;
  std::unique_ptr<QStyle> create_app_style() const override;
  // The splitter lines between the main window's docks and its centre: 1 px, border colour.
};

}  // namespace varnex::ui::desktop
