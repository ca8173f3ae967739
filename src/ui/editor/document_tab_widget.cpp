/*
 * Builds one tab from a tool bar that holds the title and the close button, and tells a click from
 * a drag. The tool bar covers the tab, so its mouse events are watched through an event filter,
 * which emits activated or drag_started. The button's icon follows from two flags, hovered_ and
 * modified_, and is worked out again when either changes.
 */
#include "ui/editor/document_tab_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/icon_loader.h"

namespace varnex::ui {
namespace {

// Ignores the mouse, so a press on the gap reaches the tool bar and its filter.
QWidget* spacer(int width) {
  auto* w = new QWidget;
  w->setFixedWidth(width);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  return w;
}

}  // namespace

document_tab_widget::document_tab_widget(const QString& title, QWidget* parent)
    : QWidget(parent),
      toolbar_(new QToolBar(this)),
      title_(new QLabel(title)),
      close_button_(new QToolButton) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  toolbar_->setFloatable(false);
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->setAutoFillBackground(true);
  toolbar_->setBackgroundRole(QPalette::Window);
  toolbar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  // The title and the spacers let mouse events through to the tool bar, so a press on them is seen
  // by this filter. The close button takes its own clicks, which therefore neither activate nor
  // drag the tab.
  toolbar_->installEventFilter(this);
  const int h = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  toolbar_->addWidget(spacer(h));
  // A document name is shown as it is, never as markup.
  title_->setTextFormat(Qt::PlainText);
  title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolbar_->addWidget(title_);
  toolbar_->addWidget(spacer(h / 2));
  close_button_->setAutoRaise(true);
  close_button_->setFocusPolicy(Qt::NoFocus);
  set_button_icon(QStringLiteral("close"));
  toolbar_->addWidget(close_button_);
  connect(close_button_, &QToolButton::clicked, this, &document_tab_widget::close_requested);
}

void document_tab_widget::set_title(const QString& title) {
  title_->setText(title);
}

QString document_tab_widget::title() const {
  return title_->text();
}

// The tab and its tool bar both fill their own background, so both need the new role.
void document_tab_widget::set_selected(bool selected) {
  selected_ = selected;
  const QPalette::ColorRole role = selected ? QPalette::Base : QPalette::Window;
  setBackgroundRole(role);
  toolbar_->setBackgroundRole(role);
  update();
  toolbar_->update();
}

void document_tab_widget::set_modified(bool modified) {
  modified_ = modified;
  update_button();
}

// The dot appears only for a modified document without the pointer over the tab; in the other
// three cases the cross is shown.
void document_tab_widget::update_button() {
  set_button_icon(hovered_ || !modified_ ? QStringLiteral("close") : QStringLiteral("dot-filled"));
}

// Loads an icon only when the name changes, as this runs at each enter and leave.
void document_tab_widget::set_button_icon(const QString& name) {
  if (name == button_icon_) return;
  button_icon_ = name;
  close_button_->setIcon(load_icon(name));
}

// Presses and releases are consumed here, so the tool bar doesn't act on them; moves are watched
// and passed on.
bool document_tab_widget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != toolbar_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        press_pos_ = mapFromGlobal(mouse->globalPosition()).toPoint();
        // Reset at the press as well as the release: after a drag has started, the tab bar grabs
        // the mouse and the release may not come here.
        dragging_ = false;
      }
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mapFromGlobal(mouse->globalPosition()).toPoint();
      // The distance is the sum of both axes and must exceed the limit. With a limit of 10, a move
      // by (6, 4) is still a click and one by (7, 4) starts the drag. dragging_ then keeps the
      // signal to one per press.
      if ((mouse->buttons() & Qt::LeftButton) && !dragging_ &&
          (pos - press_pos_).manhattanLength() > QApplication::startDragDistance()) {
        dragging_ = true;
        emit drag_started(mouse->globalPosition().toPoint());
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Read before dragging_ is cleared, or the end of a drag would count as a click.
      const bool click = mouse->button() == Qt::LeftButton && !dragging_;
      dragging_ = false;
      if (click) emit activated();
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

// The flag is kept as well as the icon, so a document modified under the pointer still shows the
// cross until the pointer leaves.
void document_tab_widget::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  set_button_icon(QStringLiteral("close"));
  QWidget::enterEvent(event);
}

void document_tab_widget::leaveEvent(QEvent* event) {
  hovered_ = false;
  update_button();
  QWidget::leaveEvent(event);
}

}  // namespace varnex::ui
