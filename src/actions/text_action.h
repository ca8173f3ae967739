#pragma once

#include <optional>

#include "actions/text_action_info.h"

namespace varnex {

// One action of the text-action list. The list owns it and the rest of the program refers to
// it by address, so it is never copied; set() changes it in place.
class text_action {
 public:
  text_action(wstring name, wstring prompt, std::optional<app_icon> icon, wstring shortcut,
              bool display_in_toolbar, action_type type, text_action_access_mode access_mode);
  explicit text_action(text_action_info info);

  text_action(const text_action&) = delete;
  text_action& operator=(const text_action&) = delete;

  text_action_info info() const;
  // Replaces every field; a record without an icon removes the action's icon.
  void set(text_action_info info);

  const wstring& name() const { return name_; }
  const wstring& prompt() const { return prompt_; }
  const std::optional<app_icon>& icon() const { return icon_; }
  const wstring& shortcut() const { return shortcut_; }
  bool display_in_toolbar() const { return display_in_toolbar_; }
  action_type type() const { return type_; }
  text_action_access_mode access_mode() const { return access_mode_; }

 private:
  wstring name_;
  wstring prompt_;
  std::optional<app_icon> icon_;
  wstring shortcut_;
  bool display_in_toolbar_;
  action_type type_;
  text_action_access_mode access_mode_;
};

}  // namespace varnex
