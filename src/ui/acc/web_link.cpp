/*
 * Parses the link strictly and hands it to the desktop only after every check has passed.
 */
#include "ui/acc/web_link.h"

#include <QDesktopServices>
#include <QUrl>

namespace varnex::ui::acc {

bool open_web_link(const QString& url) {
  const QUrl address(url, QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  // A relative link such as "page.html" parses as valid but has neither scheme nor host, so it
  // stops here.
  if (!address.isValid() || address.host().isEmpty() || (scheme != "http" && scheme != "https"))
    return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace varnex::ui::acc
