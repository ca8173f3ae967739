#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <boost/signals2/connection.hpp>

#include "acc/account_manager.h"

class QLabel;
class QProgressBar;

namespace varnex::ui {

// "Resets in %1d %2h %3m" for the time from `now` to the period's end, seconds dropped; a
// period that has ended (or was never given) reads as zero.
QString usage_reset_text(net::cloud_client::time_point period_end,
                         net::cloud_client::time_point now);

// The "Account Usage" popup: token and request percentages as bars, the time until the
// quotas reset and the plan, as they stand when it is built. It opens inside the main
// window's bottom-right corner.
class usage_popup_widget : public QFrame {
 public:
  usage_popup_widget(varnex::acc::account_manager& manager, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
};

// The status bar's usage: the larger of the request and token percentages as a thin bar and
// a number; a left click opens, hides or renews the popup.
class usage_status_widget : public QWidget {
 public:
  usage_status_widget(varnex::acc::account_manager& manager, QWidget* parent);
  ~usage_status_widget() override;

  void update_usage();
  usage_popup_widget* popup() const { return popup_; }
  QLabel* percent_label() const { return label_; }
  QProgressBar* bar() const { return bar_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  varnex::acc::account_manager& manager_;
  QProgressBar* bar_;
  QLabel* label_;
  boost::signals2::scoped_connection changed_;
  usage_popup_widget* popup_ = nullptr;
};

}  // namespace varnex::ui
