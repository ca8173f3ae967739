#pragma once

#include "actions/text_action_list.h"
#include "core/async/async_operation_handle.h"
#include "ui/async_dialog.h"
#include "ui/ui_app_settings.h"

class QTabWidget;

namespace varnex::ui {

class actions_edit_widget;
class font_select_widget;

// The user's settings: the text actions, saved in the cloud, and the editor font, kept on
// this computer. Ok and Apply save the actions first when they differ, then the font.
class settings_dialog : public async_dialog {
 public:
  settings_dialog(QWidget* parent, const ui_app_settings& settings, text_action_list& list);
  ~settings_dialog() override;

  ui_app_settings settings() const;
  // Whether the edited actions differ from the list, or the list holds actions the service
  // has not confirmed.
  bool actions_changed() const;

  QTabWidget* tabs() const { return tabs_; }
  actions_edit_widget* actions_editor() const { return actions_editor_; }
  font_select_widget* font_selector() const { return font_selector_; }

 protected:
  void apply() override;
  virtual void save_app_settings(const ui_app_settings& settings) = 0;
  virtual bool show_editor_font_select();
  // After every change the user makes in the dialog.
  virtual void on_changed();

 private:
  void finish_save(const async::async_result<void>& result);

  QTabWidget* tabs_;
  actions_edit_widget* actions_editor_;
  font_select_widget* font_selector_;
  text_action_list& action_list_;
  async::operation_handle pending_save_;
  bool applying_ = false;
};

}  // namespace varnex::ui
