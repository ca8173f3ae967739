#include "ui/editor/loadable_document_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/loadable_document.h"
#include "ui/circular_spinner_widget.h"
#include "ui/ui_theme.h"

namespace varnex::ui {

namespace {

// The content centred across, with a third of the free height above it and two thirds below.
QVBoxLayout* centred_column(QWidget* on) {
  auto* grid = new QGridLayout(on);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(2, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  // The gaps are the spacings added between the widgets, nothing more.
  column->setSpacing(0);
  grid->addLayout(column, 1, 1);
  return column;
}

// Document names and failure reasons come from outside: never read as markup.
QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

// A text in the large font, wrapped and centred: the tab between the docks is narrow, and a
// long name must not widen it.
QLabel* large_label(const QString& text, QWidget* parent) {
  QLabel* label = plain_label(text, parent);
  label->setFont(ui_theme::theme_->x_large_text_font());
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

loadable_document_widget::loadable_document_widget(document_widget_factory factory,
                                                   loadable_document& doc, QWidget* parent)
    : document_widget(&doc, parent),
      factory_(std::move(factory)),
      loadable_(doc),
      layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  set_content_widget(new loadable_document_widget_placeholder(loadable_.name(), nullptr));
  loaded_ = loadable_.loaded.connect([this](document* d) { on_loaded(d); });
  load_error_ = loadable_.load_error.connect([this](const wstring& m) { on_load_error(m); });
  if (document* loaded = loadable_.document()) on_loaded(loaded);
}

loadable_document_widget::~loadable_document_widget() {
  load_error_.disconnect();
  loaded_.disconnect();
}

void loadable_document_widget::set_content_widget(QWidget* widget) {
  if (content_) {
    layout_->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  content_ = widget;
  if (content_) layout_->addWidget(content_);
  setFocusProxy(content_);
}

void loadable_document_widget::on_loaded(document* doc) {
  QWidget* widget = doc ? factory_(*doc) : nullptr;
  set_content_widget(widget);
  if (widget) QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

void loadable_document_widget::on_load_error(const wstring& message) {
  set_content_widget(new loadable_document_widget_error(message, nullptr));
}

loadable_document_widget_placeholder::loadable_document_widget_placeholder(const wstring& name,
                                                                           QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = centred_column(this);
  auto* spinner = new circular_spinner_widget(this);
  spinner->setMinimumSize(64, 64);
  spinner->set_thickness(10);
  column->addWidget(spinner);
  column->addSpacing(30);
  column->addWidget(
      large_label(tr("Loading document ") + QString::fromStdU16String(name) + "...", this));
}

loadable_document_widget_placeholder::~loadable_document_widget_placeholder() = default;

loadable_document_widget_error::loadable_document_widget_error(const wstring& message,
                                                               QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = centred_column(this);
  column->setAlignment(Qt::AlignHCenter);

  auto* icon = new QLabel(this);
  // A style whose icon has no size this large would otherwise give a smaller one.
  QPixmap pixmap = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64);
  if (pixmap.deviceIndependentSize().toSize() != QSize(64, 64))
    pixmap = pixmap.scaled(QSize(64, 64) * pixmap.devicePixelRatio(), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
  icon->setPixmap(pixmap);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addSpacing(16);

  QLabel* title = large_label(tr("Failed to load document"), this);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(title);
  column->addSpacing(12);

  QLabel* reason = plain_label(QString::fromStdU16String(message), this);
  reason->setWordWrap(true);
  reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Centred as text across the column, so that a long reason wraps at the column's width.
  reason->setAlignment(Qt::AlignHCenter);
  column->addWidget(reason);
}

loadable_document_widget_error::~loadable_document_widget_error() = default;

}  // namespace varnex::ui
