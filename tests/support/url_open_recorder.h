#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace varnex::test {

// Takes the place of the desktop's handler for the given schemes while it lives: every
// address that QDesktopServices::openUrl would have opened is recorded instead.
class url_open_recorder : public QObject {
  Q_OBJECT

 public:
  explicit url_open_recorder(QStringList schemes = {QStringLiteral("http"),
                                                    QStringLiteral("https")});
  ~url_open_recorder() override;

  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url);

 private:
  QStringList schemes_;
};

}  // namespace varnex::test
