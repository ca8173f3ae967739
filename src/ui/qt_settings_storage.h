#pragma once

#include <QSettings>

#include "core/settings_storage.h"

namespace varnex::ui {

// The settings storage over the platform's main settings store. A '/' in a key separates
// groups, as QSettings does.
class qt_settings_storage : public virtual settings_storage {
 public:
  qt_settings_storage() = default;

  bool try_read_string(const std::string& key, std::string& value) const override;
  void write_string(const std::string& key, const std::string& value) override;
  bool try_read_wstring(const std::string& key, wstring& value) const override;
  void write_wstring(const std::string& key, const wstring& value) override;

  QSettings& qt_settings() { return settings_; }
  const QSettings& qt_settings() const { return settings_; }

 private:
  bool try_read(const std::string& key, QString& value) const;

  QSettings settings_;
};

}  // namespace varnex::ui
