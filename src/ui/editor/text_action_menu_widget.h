#pragma once

#include <QWidget>
#include <boost/signals2/signal.hpp>

class QAction;
class QHBoxLayout;
class QToolButton;

namespace varnex::ui {

class text_document_context_menu;

// One text action in the editor's context menu: drawn by the menu's style as the menu's other
// items are, with an edit and a delete button at its right end. The row follows its action's
// enabled state; a disabled row takes no clicks.
class text_action_menu_widget : public QWidget {
 public:
  // A left-button release on the row outside the two buttons.
  boost::signals2::signal<void()> activated;
  boost::signals2::signal<void()> edit_requested;
  boost::signals2::signal<void()> delete_requested;

  text_action_menu_widget(QAction* action, text_document_context_menu& menu, QWidget* parent);
  ~text_action_menu_widget() override;

  QSize sizeHint() const override;

  QToolButton* edit_button() const { return edit_button_; }
  QToolButton* delete_button() const { return delete_button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QAction* action_;
  text_document_context_menu* menu_;
  QHBoxLayout* layout_;
  QToolButton* edit_button_;
  QToolButton* delete_button_;
};

}  // namespace varnex::ui
