#include "ui/outside_text.h"

#include <QTextDocument>

namespace varnex::ui {

QString menu_text(const QString& text) {
  return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString plain_tooltip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  // On one line with every space kept, as the plain text would show.
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

}  // namespace varnex::ui
