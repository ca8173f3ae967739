/*
 * Builds the dock's title bar from a toolbar and a border line, and fills the toolbar with actions
 * only when the dock is first shown. Two title bar widgets exist from the start, one real and one
 * of zero height, and set_title_bar_visible() swaps them. The free functions draw the same line
 * and caption for other widgets too.
 */
#include "ui/dock_widget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/icon_loader.h"
#include "ui/ui_style.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

QWidget* make_border_line(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // A child widget shows its parent's background unless it fills its own, so the palette colour
  // set below would not appear without this.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::All, QPalette::Window, ui_theme::theme_->border_color());
  line->setPalette(palette);
  return line;
}

void paint_top_border_line(QWidget* widget) {
  // The colour is read from the theme at each paint, whereas make_border_line() fixes it when the
  // line is made.
  QPainter painter(widget);
  painter.fillRect(QRect(0, 0, widget->width(), 1), ui_theme::theme_->border_color());
}

void add_caption(QToolBar* toolbar, QLabel* caption) {
  auto* lead = new QWidget;
  lead->setFixedWidth(toolbar->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  toolbar->addWidget(lead);
  caption->setTextFormat(Qt::PlainText);
  toolbar->addWidget(caption);
  auto* stretch = new QWidget;
  stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(stretch);
}

dock_widget::dock_widget(const QString& title, QWidget* parent)
    : QDockWidget(title, parent),
      title_label_(new QLabel(title)),
      title_toolbar_(new flat_toolbar(this)),
      title_bar_(new QWidget(this)),
      empty_title_bar_(new QWidget(this)) {
  add_caption(title_toolbar_, title_label_);

  auto* layout = new QVBoxLayout(title_bar_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title_toolbar_);
  layout->addWidget(make_border_line(title_bar_));
  // A widget of no height is needed to hide the bar: a null title bar widget would make Qt draw
  // its native one.
  empty_title_bar_->setMaximumHeight(0);
  empty_title_bar_->hide();
  setTitleBarWidget(title_bar_);
}

QString dock_widget::name() const {
  return title_label_->text();
}

void dock_widget::set_name(const QString& name) {
  title_label_->setText(name);
  setWindowTitle(name);
}

void dock_widget::set_title_bar_visible(bool visible) {
  if (visible == title_bar_visible_) return;
  title_bar_visible_ = visible;
  // Qt hides the title bar widget that it takes back.
  setTitleBarWidget(visible ? title_bar_ : empty_title_bar_);
}

void dock_widget::setup_toolbar(QToolBar*) {}

void dock_widget::showEvent(QShowEvent* event) {
  // The virtual setup_toolbar() waits for the first show because a call from the constructor would
  // not reach a derived class. The flag keeps later shows from adding the actions twice, and Close
  // is added last so that it ends up rightmost.
  if (!toolbar_ready_) {
    toolbar_ready_ = true;
    setup_toolbar(title_toolbar_);
    title_toolbar_->addAction(load_icon(QStringLiteral("close")), QDockWidget::tr("Close"), this,
                              [this] { close(); });
  }
  QDockWidget::showEvent(event);
}

}  // namespace varnex::ui
