/*
 * Shows the account's usage as a small bar with a percentage, and in a popup with details that a
 * left click opens or closes. The small widget follows the account manager's changed signal; the
 * popup reads its figures once, while it is built, and is therefore made anew for each opening.
 * The manager must outlive the small widget, which keeps using it.
 */
#include "ui/usage_widgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <chrono>

#include "ui/form_widget.h"

namespace varnex::ui {
namespace {

// The value must lie within 0 to 100, as QProgressBar ignores one outside its range.
QProgressBar* make_bar(int value, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setValue(value);
  bar->setTextVisible(false);
  return bar;
}

QString percent(int value) {
  return QStringLiteral("%1%").arg(value);
}

}  // namespace

QString usage_reset_text(net::cloud_client::time_point period_end,
                         net::cloud_client::time_point now) {
  using namespace std::chrono;
  // A period that has already ended counts as no time left. The casts below cut off the rest: 26
  // hours, 5 minutes and 30 seconds become 1d 2h 5m.
  const auto left = std::max(period_end - now, nanoseconds::zero());
  return QCoreApplication::translate("QObject", "Resets in %1d %2h %3m")
      .arg(duration_cast<hours>(left).count() / 24)
      .arg(duration_cast<hours>(left).count() % 24)
      .arg(duration_cast<minutes>(left).count() % 60);
}

usage_popup_widget::usage_popup_widget(varnex::acc::account_manager& manager, QWidget* parent)
    : QFrame(parent) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  // The leading dot matches the class QFrame itself and not those derived from it, so the labels
  // inside get no border of their own.
  setStyleSheet(
      QStringLiteral(".QFrame { background-color: palette(window); border: 1px solid "
                     "#CCCCCC; border-radius: 5px; }"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new form_widget(this, false);
  layout->addWidget(form);
  const int tokens = manager.tokens_percent();
  const int requests = manager.requests_percent();
  form->add_header(QFrame::tr("Account Usage"));
  form->add_row(QStringLiteral("Tokens"), percent(tokens), make_bar(tokens, this));
  form->add_row(QStringLiteral("Requests"), percent(requests), make_bar(requests, this));
  auto* reset = new QLabel(
      usage_reset_text(manager.usage().period_to, std::chrono::system_clock::now()), this);
  reset->setTextFormat(Qt::PlainText);
  form->add_prop_row(QStringLiteral("Plan"), QString::fromStdString(manager.usage().plan), reset);
  // The size must be settled before the popup is shown, because showEvent computes the position
  // from it.
  adjustSize();
}

void usage_popup_widget::showEvent(QShowEvent* event) {
  if (QWidget* parent = parentWidget()) {
    QWidget* window = parent->window();
    // In a window of 1000 x 700 with its origin at (0, 0), the corner is (999, 699), and a popup
    // of 200 x 120 is moved to (791, 571).
    const QPoint corner = window->mapToGlobal(QPoint(window->width() - 1, window->height() - 1));
    move(corner - QPoint(width() + 8, height() + 8));
  }
  QFrame::showEvent(event);
}

usage_status_widget::usage_status_widget(varnex::acc::account_manager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(4);
  layout->addWidget(new QLabel(QWidget::tr("Usage:"), this));
  bar_ = make_bar(0, this);
  layout->addWidget(bar_);
  label_ = new QLabel(this);
  layout->addWidget(label_);
  changed_ = manager_.changed.connect([this] { update_usage(); });
  // The signal tells only of later changes, so the first value is fetched here.
  update_usage();
}

usage_status_widget::~usage_status_widget() {
  // The slot captures this and must not be called once the widget is gone.
  changed_.disconnect();
}

void usage_status_widget::update_usage() {
  const int p = manager_.usage_percent();
  bar_->setValue(p);
  label_->setText(percent(p));
}

void usage_status_widget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (popup_ && popup_->isVisible()) {
    popup_->hide();
    return;
  }
  // A popup that was hidden still exists as a child of this widget. Deleting it keeps old ones
  // from piling up.
  delete popup_;
  popup_ = new usage_popup_widget(manager_, this);
  popup_->show();
}

void usage_status_widget::enterEvent(QEnterEvent* event) {
  // The leading dot again keeps the style from the bar and labels inside; leaveEvent removes it.
  setStyleSheet(
      QStringLiteral(".QWidget { background: palette(alternate-base); border-radius: 3px; }"));
  QWidget::enterEvent(event);
}

void usage_status_widget::leaveEvent(QEvent* event) {
  setStyleSheet(QString());
  QWidget::leaveEvent(event);
}

}  // namespace varnex::ui
