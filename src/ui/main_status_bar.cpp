/*
 * Shows the document manager's texts in the status bar and writes the shown texts to the debug
 * log. The messageChanged signal drives both the log and the return to "Ready.".
 */
#include "ui/main_status_bar.h"

#include "core/log/log.h"
#include "ui/dock_widget.h"
#include "ui/usage_widgets.h"

namespace varnex::ui {

main_status_bar::main_status_bar(document_manager& documents, varnex::acc::account_manager& account,
                                 QWidget* parent)
    : QStatusBar(parent) {
  usage_ = new usage_status_widget(account, this);
  addPermanentWidget(usage_, 0);
  showMessage(QStatusBar::tr("Ready."));
  // A timed message that expires arrives here as an empty text. showMessage then emits
  // messageChanged again with "Ready.", which takes the logging branch, so the handler does not
  // loop.
  QObject::connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
    if (text.isEmpty()) return showMessage(QStatusBar::tr("Ready."));
    // Whole-program tests follow the status line through the log.
    VARNEX_LOG_DEBUG("ui.status", "{}", text.toStdString());
  });
  // The first "Ready." was shown before the connection existed, so it is logged here.
  VARNEX_LOG_DEBUG("ui.status", "{}", currentMessage().toStdString());
  started_ = documents.operation_started.connect(
      [this](const wstring& text) { on_operation_started(text); });
  finished_ = documents.operation_finished.connect(
      [this](const wstring& text) { on_operation_finished(text); });
}

main_status_bar::~main_status_bar() {
  finished_.disconnect();
  started_.disconnect();
}

void main_status_bar::paintEvent(QPaintEvent* event) {
  QStatusBar::paintEvent(event);
  paint_top_border_line(this);
}

void main_status_bar::on_operation_started(const wstring& text) {
  showMessage(QString::fromStdU16String(text));
}

void main_status_bar::on_operation_finished(const wstring& text) {
  showMessage(QString::fromStdU16String(text), finished_timeout_ms);
}

}  // namespace varnex::ui
