#include "url_open_recorder.h"

#include <QDesktopServices>

namespace varnex::test {

url_open_recorder::url_open_recorder(QStringList schemes) : schemes_(std::move(schemes)) {
  for (const QString& scheme : schemes_)
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

url_open_recorder::~url_open_recorder() {
  for (const QString& scheme : schemes_)
    QDesktopServices::unsetUrlHandler(scheme);
}

void url_open_recorder::open(const QUrl& url) {
  opened.push_back(url);
}

}  // namespace varnex::test
