#pragma once

#include <boost/signals2/signal.hpp>

#include "ui/editor/text_popup_widget.h"

class QToolBar;

namespace varnex::text {
class insert_action_result;
class rewrite_action_result;
class text_action;
}  // namespace varnex::text

namespace varnex::ui {

// The bars that float above a running text action and above its results. A bar only reports
// the click; what it does to the document is its receiver's business, and the popup it was
// made for is only kept, never called.

class text_action_widget : public text_popup_widget {
 public:
  text_action_widget(QWidget* parent, text::text_action* action);
  ~text_action_widget() override;

  boost::signals2::signal<void()> cancel_requested;

  text::text_action* action() const { return action_; }
  QToolBar* toolbar() const { return toolbar_; }

 private:
  text::text_action* action_;
  QToolBar* toolbar_;
};

class insert_action_result_widget : public text_popup_widget {
 public:
  insert_action_result_widget(QWidget* parent, text::insert_action_result* result);
  ~insert_action_result_widget() override;

  boost::signals2::signal<void()> accept_requested;
  boost::signals2::signal<void()> reject_requested;

  text::insert_action_result* result() const { return result_; }
  QToolBar* toolbar() const { return toolbar_; }

 private:
  text::insert_action_result* result_;
  QToolBar* toolbar_;
};

class rewrite_action_result_widget : public text_popup_widget {
 public:
  rewrite_action_result_widget(QWidget* parent, text::rewrite_action_result* result);
  ~rewrite_action_result_widget() override;

  boost::signals2::signal<void()> accept_requested;
  boost::signals2::signal<void()> reject_requested;

  text::rewrite_action_result* result() const { return result_; }
  QToolBar* toolbar() const { return toolbar_; }

 private:
  text::rewrite_action_result* result_;
  QToolBar* toolbar_;
};

}  // namespace varnex::ui
