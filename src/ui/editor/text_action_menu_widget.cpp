/*
 * Draws a menu row from the style option that the menu fills in for the action, and lays two real
 * buttons over it. Painting, size hint and button margin each ask the menu again, so they follow
 * its current state instead of a stored copy. The size hint makes room for the buttons, showing
 * the row moves them clear of the shortcut column, and mouse events go back to the menu as the
 * active item or out as signals.
 */
#include "ui/editor/text_action_menu_widget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolButton>

#include "ui/editor/text_document_context_menu.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

// Room for the edit and delete buttons beside the text.
constexpr int buttons_width = 52;
// Between the buttons and the menu's shortcut column.
constexpr int shortcut_gap = 25;

QToolButton* make_button(QWidget* parent, const QString& icon) {
  auto* button = new QToolButton(parent);
  button->setIcon(load_icon(icon));
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The action and the menu are kept as plain pointers, so both must outlive the row's use.
text_action_menu_widget::text_action_menu_widget(QAction* action, text_document_context_menu& menu,
                                                 QWidget* parent)
    : QWidget(parent), action_(action), menu_(&menu) {
  // Exactly as high as a one-line menu item in the row's font.
  QStyleOptionMenuItem option;
  option.initFrom(this);
  setFixedHeight(style()
                     ->sizeFromContents(QStyle::CT_MenuItem, &option,
                                        QSize(0, fontMetrics().height()), nullptr)
                     .height());

  layout_ = new QHBoxLayout(this);
  layout_->setSpacing(0);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addStretch(0);
  edit_button_ = make_button(this, QStringLiteral("edit-16"));
  layout_->addWidget(edit_button_);
  delete_button_ = make_button(this, QStringLiteral("delete-trash-16"));
  layout_->addWidget(delete_button_);
  connect(edit_button_, &QToolButton::clicked, this, [this] { edit_requested(); });
  connect(delete_button_, &QToolButton::clicked, this, [this] { delete_requested(); });
}

text_action_menu_widget::~text_action_menu_widget() = default;

void text_action_menu_widget::paintEvent(QPaintEvent*) {
  QStyleOptionMenuItem option;
  menu_->initStyleOption(&option, action_);
  // The row paints in its own coordinates, so the item's rectangle must start at its origin.
  option.rect = QRect(QPoint(0, 0), size());
  QPainter painter(this);
  style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
}

QSize text_action_menu_widget::sizeHint() const {
  QStyleOptionMenuItem option;
  menu_->initStyleOption(&option, action_);
  // The hint covers the item and its buttons without the shortcut column: an item 120 wide gives
  // 172.
  option.reservedShortcutWidth = 0;
  const int text_width =
      option.fontMetrics
          .boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, action_->text())
          .width();
  const QSize item = style()->sizeFromContents(
      QStyle::CT_MenuItem, &option, QSize(text_width, option.fontMetrics.height()), nullptr);
  return {item.width() + buttons_width, item.height()};
}

void text_action_menu_widget::showEvent(QShowEvent* event) {
  QStyleOptionMenuItem option;
  menu_->initStyleOption(&option, action_);
  // Set at show time, when the menu has its items and so its shortcut width: a width of 40 keeps
  // the buttons 65 from the right edge.
  layout_->setContentsMargins(0, 0, option.reservedShortcutWidth + shortcut_gap, 0);
  QWidget::showEvent(event);
}

void text_action_menu_widget::enterEvent(QEnterEvent* event) {
  // The row covers the menu here and gets the mouse in its place, so it must move the highlight
  // itself.
  menu_->setActiveAction(action_);
  QWidget::enterEvent(event);
}

// The highlight stays until the menu makes another item active, as with its own items.
void text_action_menu_widget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
}

// The base handler still runs on this row after the signal, so a slot of activated must not delete
// the row at once.
void text_action_menu_widget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !edit_button_->geometry().contains(at) &&
      !delete_button_->geometry().contains(at))
    activated();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace varnex::ui
