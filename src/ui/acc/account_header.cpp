/*
 * Stacks one or two centred labels without margins or spacing, so that the block takes only the
 * height of its text.
 */
#include "ui/acc/account_header.h"

#include <QFont>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

QLabel* plain_label(const wstring& text, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdU16String(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

account_header::account_header(const wstring& name, const wstring& email, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!name.empty()) {
    QLabel* name_label = plain_label(name, this);
    name_label->setFont(ui_theme::theme_->large_header_text_font());
    layout->addWidget(name_label);
  }
  QLabel* email_label = plain_label(email, this);
  // Starts from the label's own font, so that only the weight changes while family and size stay.
  QFont bold = email_label->font();
  bold.setWeight(QFont::Bold);
  email_label->setFont(bold);
  layout->addWidget(email_label);
}

account_header::~account_header() = default;

}  // namespace varnex::ui
