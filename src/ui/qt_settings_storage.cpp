/*
 * Reads and writes text settings through one QSettings object, converting keys and values between
 * the core's string types and QString. Both readers go through try_read, which tells a missing key
 * from a stored empty text.
 */
#include "ui/qt_settings_storage.h"

namespace varnex::ui {
namespace {

QString qt_key(const std::string& key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

bool qt_settings_storage::try_read(const std::string& key, QString& value) const {
  const QVariant stored = settings_.value(qt_key(key));
  // An invalid QVariant means that the key is absent; value is then left untouched, so a default
  // the caller put there survives.
  if (!stored.isValid()) return false;
  value = stored.toString();
  return true;
}

bool qt_settings_storage::try_read_string(const std::string& key, std::string& value) const {
  QString text;
  if (!try_read(key, text)) return false;
  value = text.toUtf8().toStdString();
  return true;
}

bool qt_settings_storage::try_read_wstring(const std::string& key, wstring& value) const {
  QString text;
  if (!try_read(key, text)) return false;
  value = text.toStdU16String();
  return true;
}

void qt_settings_storage::write_string(const std::string& key, const std::string& value) {
  settings_.setValue(qt_key(key),
                     QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

void qt_settings_storage::write_wstring(const std::string& key, const wstring& value) {
  settings_.setValue(qt_key(key), QString::fromStdU16String(value));
}

}  // namespace varnex::ui
