#pragma once

#include <QWidget>
#include <boost/signals2/signal.hpp>

#include "documents/find_target.h"

namespace varnex::ui {

// Stands in for the find and replace panel: an empty hidden child with the panel's signals,
// which the open-documents area binds, places and hides as it will the real one.
class find_panel_stand_in : public QWidget {
 public:
  boost::signals2::signal<void()> shown;
  boost::signals2::signal<void()> close_requested;

  explicit find_panel_stand_in(QWidget* parent) : QWidget(parent) { hide(); }

  void set_find_target(find_target* target) { target_ = target; }
  find_target* target() const { return target_; }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    shown();
  }

 private:
  find_target* target_ = nullptr;
};

}  // namespace varnex::ui
