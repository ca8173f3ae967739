#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

#include "ui/dialog_impl.h"

class QApplication;
class QLayout;
class QStyle;
class QWidget;

namespace varnex::ui {

class form_widget_impl;
class list_edit_layout_widget;

// The one place where widgets ask for their look and their platform-bound pieces: fonts,
// colours, the concrete dialog, form and list-editor layouts, message boxes, the font dialog
// and the application style. Widgets reach it only through theme_.
class ui_theme {
 public:
  virtual ~ui_theme();

  virtual bool is_web() const;

  virtual std::unique_ptr<dialog_impl> make_dialog(dialog_impl::type type,
                                                   dialog_impl::buttons buttons, QWidget* parent,
                                                   bool framed) = 0;
  // Message boxes and the font dialog never block: they report through their callback.
  virtual void show_font_dialog(const QFont& initial, QWidget* parent,
                                const std::function<void(const QFont&)>& on_selected) = 0;
  virtual void show_critical(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void show_information(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void show_critical(QWidget* parent, const QString& title, const QString& text,
                             const std::function<void()>& on_closed) = 0;
  virtual void show_question(QWidget* parent, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons,
                             QMessageBox::StandardButton default_button,
                             const std::function<void(QMessageBox::StandardButton)>& on_answer) = 0;

  // Derived anew from the application's default font on every call.
  virtual QFont x_large_text_font() const;
  virtual QFont large_header_text_font() const;
  virtual QFont large_text_font() const;
  virtual QFont small_text_font() const;
  virtual QFont panel_header_font() const;

  virtual QColor header_panel_color() const;
  virtual QColor border_color() const;
  virtual QColor section_header_color() const;
  virtual QColor section_header_line_color() const;
  virtual QColor find_match_color() const;

  // The hook through which a theme sets the margins of a layout that fills a tab page.
  virtual void set_tab_content_margins(QLayout* layout);

  virtual std::unique_ptr<form_widget_impl> create_form(QWidget* parent) = 0;
  // The caller puts the result into its own layout.
  virtual std::unique_ptr<list_edit_layout_widget> make_list_edit_layout(QWidget* editor) = 0;
  // Empty here: the application keeps Qt's own style.
  virtual std::unique_ptr<QStyle> create_app_style() const;
  virtual void init_app(QApplication& application);

  // The theme of the process, installed by the program entry before the application object.
  static std::unique_ptr<ui_theme> theme_;
};

}  // namespace varnex::ui
