/*
 * Passes web addresses to the desktop's URL handler, and logs and drops the rest.
 */
#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "core/log/log.h"
#include "ui/acc/qt_oauth_desktop_browser.h"

namespace varnex::ui::acc {

void qt_oauth_desktop_browser::open(const std::string& url) {
  const QUrl address(QString::fromUtf8(url), QUrl::TolerantMode);
  const QString scheme = address.scheme().toLower();
  // Text without a scheme gives an empty string here, so it is refused too.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    VARNEX_LOG_WARN("ui.acc.oauth", "not opening an address of scheme '{}'", scheme.toStdString());
    return;
  }
  QDesktopServices::openUrl(address);
}

}  // namespace varnex::ui::acc
