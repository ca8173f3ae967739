#pragma once

#include <memory>

#include "acc/memory_credential_store.h"
#include "core/application_config.h"
#include "documents/multi_document_manager.h"
#include "ui/ui_app_settings.h"
#include "ui/ui_application.h"

namespace varnex::test {

// The Qt application object with the desktop program's part left out: it never starts the
// core, so no test reaches any service.
class test_ui_application : public ui::ui_application {
 public:
  using ui_application::ui_application;
  ~test_ui_application() override {
    end_session();
    cancel_operations();
  }

  const application_config& config() const override { return cfg; }
  ui::ui_app_settings& sett() override { return settings; }

  application_config cfg;
  ui::ui_app_settings settings;
  int starts = 0;

 protected:
  void start() override { ++starts; }
  std::unique_ptr<document_manager> create_document_manager() override { return nullptr; }
};

}  // namespace varnex::test
