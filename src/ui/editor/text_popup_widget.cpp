#include "ui/editor/text_popup_widget.h"

#include <QApplication>

namespace varnex::ui {

text_popup_widget::text_popup_widget(QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setStyleSheet(
      ".QFrame { background-color: palette(window); border: 1px solid #CCCCCC; border-radius: "
      "5px; }");
  // The editor's I-beam would otherwise show over the buttons.
  setCursor(Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The bar floats over the editor, whose font may be large.
  setFont(QApplication::font());
}

text_popup_widget::~text_popup_widget() = default;

}  // namespace varnex::ui
