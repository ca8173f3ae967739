#pragma once

namespace varnex {
class settings_storage;
}

namespace varnex::ui {

// The common user-interface settings record. It holds nothing; the shell's record adds fields.
class settings {
 public:
  void write(settings_storage&) const {}
  void read(const settings_storage&) {}
  bool operator==(const settings&) const { return true; }
};

}  // namespace varnex::ui
