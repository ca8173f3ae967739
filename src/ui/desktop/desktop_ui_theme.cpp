/*
 * Supplies the desktop versions of the dialogs, forms, list layouts and application style that the
 * rest of the interface asks its theme for. Message boxes go through one helper and, like the font
 * dialog, return to the caller at once: the answer arrives later through a callback, and the box
 * deletes itself after it finishes. The factory methods instead hand ownership to the caller
 * through a unique_ptr.
 */
#include "ui/desktop/desktop_ui_theme.h"

#include <QApplication>
#include <QFontDialog>
#include <QStyle>
#include <QStyleFactory>

#include "core/log/log.h"
#include "ui/desktop/desktop_dialog.h"
#include "ui/desktop/desktop_form_widget_impl.h"
#include "ui/desktop/desktop_list_edit_layout_widget.h"
#include "ui/desktop/desktop_style.h"

namespace varnex::ui::desktop {
namespace {

// Shows a box without a nested event loop. When it finishes, its deletion is scheduled first
// and the callback runs after, while the box still exists.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
              QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
              std::function<void(int)> on_finished) {
  // Allocated on the heap because it has to outlive this call; the finished handler below disposes
  // of it.
  auto* box = new QMessageBox(icon, title, text, buttons, parent);
  box->setTextFormat(Qt::PlainText);
  // With NoButton the choice of the default button is left to QMessageBox.
  if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, on_finished = std::move(on_finished)](int result) {
                     // deleteLater only queues the deletion for the event loop, so the callback
                     // can still run from this lambda, whose captures belong to a connection of
                     // the box.
                     box->deleteLater();
                     if (on_finished) on_finished(result);
                   });
  box->show();
  // Whole-program tests read what a box says through the log.
  VARNEX_LOG_DEBUG("ui.box", "{}: {}", title.toStdString(), text.toStdString());
}

}  // namespace

desktop_ui_theme::~desktop_ui_theme() = default;

std::unique_ptr<dialog_impl> desktop_ui_theme::make_dialog(dialog_impl::type type,
                                                           dialog_impl::buttons buttons,
                                                           QWidget* parent, bool framed) {
  return std::make_unique<desktop_dialog>(type, buttons, parent, framed);
}

void desktop_ui_theme::show_font_dialog(const QFont& initial, QWidget* parent,
                                        const std::function<void(const QFont&)>& on_selected) {
  auto* font_dialog = new QFontDialog(initial, parent);
  // Modal together with show() blocks input to the other windows without blocking this function.
  font_dialog->setModal(true);
  QObject::connect(font_dialog, &QFontDialog::finished, font_dialog,
                   [font_dialog, on_selected](int result) {
                     // Cancelling reports nothing to the caller. The font is read from the dialog
                     // here, before its deletion is scheduled.
                     if (result == QDialog::Accepted && on_selected)
                       on_selected(font_dialog->selectedFont());
                     font_dialog->deleteLater();
                   });
  font_dialog->show();
}

void desktop_ui_theme::show_critical(QWidget* parent, const QString& title, const QString& text) {
  show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton,
           nullptr);
}

void desktop_ui_theme::show_information(QWidget* parent, const QString& title,
                                        const QString& text) {
  show_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton,
           nullptr);
}

void desktop_ui_theme::show_critical(QWidget* parent, const QString& title, const QString& text,
                                     const std::function<void()>& on_closed) {
  // The result is dropped, so on_closed runs however the box was closed.
  show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton,
           [on_closed](int) {
             if (on_closed) on_closed();
           });
}

void desktop_ui_theme::show_question(
    QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
    const std::function<void(QMessageBox::StandardButton)>& on_answer) {
  // For standard buttons the finished signal carries the button's own value, which makes the cast
  // back valid. Closing the box with Escape reports the button that Qt treats as its escape
  // button.
  show_box(parent, QMessageBox::Question, title, text, buttons, default_button,
           [on_answer](int result) {
             if (on_answer) on_answer(static_cast<QMessageBox::StandardButton>(result));
           });
}

std::unique_ptr<form_widget_impl> desktop_ui_theme::create_form(QWidget* parent) {
  return std::make_unique<desktop_form_widget_impl>(parent);
}

// The layout widget puts the editor into its splitter, which becomes its parent: the editor is
// then destroyed together with the returned object.
std::unique_ptr<list_edit_layout_widget> desktop_ui_theme::make_list_edit_layout(QWidget* editor) {
  return std::make_unique<desktop_list_edit_layout_widget>(editor);
}

std::unique_ptr<QStyle> desktop_ui_theme::create_app_style() const {
  // The border colour is copied into the style here, so a style already created keeps its colour.
  return std::make_unique<desktop_style>(QStyleFactory::create("Fusion"), border_color());
}

}  // namespace varnex::ui::desktop
