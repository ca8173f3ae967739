#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace varnex::test {

// The settings stores of the process, in both formats, in a temporary folder of their own, so
// the user's real store is never touched; the folder goes with this object.
class private_settings {
 public:
  private_settings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
  }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace varnex::test
