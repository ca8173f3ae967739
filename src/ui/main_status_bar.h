#pragma once

#include <QStatusBar>
#include <boost/signals2/connection.hpp>

#include "acc/account_manager.h"
#include "documents/document_manager.h"

namespace varnex::ui {

class usage_status_widget;

// The main window's status bar: "Ready." while nothing else is shown, the document manager's
// start texts until something replaces them, its end texts (a saved or a failed save) for
// five seconds, and the usage at the right end.
class main_status_bar : public QStatusBar {
 public:
  static constexpr int finished_timeout_ms = 5000;

  main_status_bar(document_manager& documents, varnex::acc::account_manager& account, QWidget* parent);
  ~main_status_bar() override;

  void on_operation_started(const wstring& text);
  void on_operation_finished(const wstring& text);
  usage_status_widget* usage() const { return usage_; }

 protected:
  // With a line in the border colour along the top.
  void paintEvent(QPaintEvent* event) override;

 private:
  usage_status_widget* usage_;
  boost::signals2::scoped_connection started_;
  boost::signals2::scoped_connection finished_;
};

}  // namespace varnex::ui
