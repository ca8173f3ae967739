#include "ui/outside_text.h"

#include <QTextDocument>

namespace varnex::ui {

QString menu_text(const QString& text) {
  return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString plain_tooltip(const QString& text) {
  return Qt::mightBeRichText(text) ? QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped())
                                   : text;
}

}  // namespace varnex::ui
