/*
 * Shows the chosen font in a read-only preview above the two buttons that change it. The
 * constructor and both buttons go through select_font, which keeps selection, preview and reset
 * button in step; the buttons fire changed only after it, so listeners already read the new font.
 */
#include "ui/font_select_widget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ui_theme.h"

namespace varnex::ui {

font_select_widget::font_select_widget(const QFont& font, const QFont& default_font,
                                       QWidget* parent)
    : QWidget(parent),
      preview_(new QLineEdit),
      reset_button_(new QPushButton(tr("Reset"))),
      default_font_(default_font) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  preview_->setReadOnly(true);
  preview_->setFixedHeight(50);
  // Forty digits wide in the widget's own font, so the minimum width does not move with the font
  // on show.
  preview_->setMinimumWidth(QFontMetrics(this->font()).horizontalAdvance(QString(40, u'0')));
  preview_->setAlignment(Qt::AlignCenter);
  layout->addWidget(preview_);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  auto* select = new QPushButton(tr("Select..."));
  buttons->addWidget(select);
  buttons->addWidget(reset_button_);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(select, &QPushButton::clicked, this, [this] {
    ui_theme::theme_->show_font_dialog(selected_, this, [this](const QFont& chosen) {
      select_font(chosen);
      changed();
    });
  });
  connect(reset_button_, &QPushButton::clicked, this, [this] {
    select_font(default_font_);
    changed();
  });
  select_font(font);
}

void font_select_widget::select_font(const QFont& font) {
  selected_ = font;
  preview_->setFont(font);
  preview_->setText(QStringLiteral("%1 %2pt").arg(font.family()).arg(font.pointSize()));
  // Reset is enabled only while it would change something.
  reset_button_->setEnabled(selected_ != default_font_);
}

}  // namespace varnex::ui
