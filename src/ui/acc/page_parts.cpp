#include "ui/acc/page_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "core/product.h"
#include "ui/acc/web_link.h"
#include "ui/ui_theme.h"

namespace varnex::ui::acc {

QLabel* make_link_label(const QString& rich_text, std::function<void()> on_activated) {
  auto* label = new QLabel(rich_text);
  label->setTextFormat(Qt::RichText);
  label->setAlignment(Qt::AlignHCenter);
  label->setFont(ui_theme::theme_->small_text_font());
  QObject::connect(label, &QLabel::linkActivated, label,
                   [on_activated = std::move(on_activated)](const QString&) { on_activated(); });
  return label;
}

QLabel* make_terms_label(const QString& text) {
  auto* label = new QLabel(text.arg(QString::fromStdU16String(website_url())));
  label->setTextFormat(Qt::RichText);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  label->setFont(ui_theme::theme_->small_text_font());
  // Opened by us rather than by the label, so that only web addresses leave the program.
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& url) { open_web_link(url); });
  return label;
}

bool passwords_match(const QLineEdit& password, QLineEdit& confirmation, const QString& title,
                     const QString& message) {
  if (confirmation.text() == password.text()) return true;
  ui_theme::theme_->show_critical(nullptr, title, message);
  confirmation.setFocus(Qt::OtherFocusReason);
  return false;
}

wstring field_text(const QLineEdit& field) {
  return field.text().toStdU16String();
}

void wipe(wstring& secret) {
  // Through a volatile pointer, so that the stores are not dropped as dead before the free.
  volatile wchar* units = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i)
    units[i] = 0;
  secret.clear();
}

}  // namespace varnex::ui::acc
