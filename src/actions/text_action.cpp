/*
 * Holds one action's fields, hands them out as a plain record and takes a whole record back in
 * place, so the object's address stays good for those who refer to it.
 */
#include "actions/text_action.h"

#include <utility>

namespace varnex {

text_action::text_action(wstring name, wstring prompt, std::optional<app_icon> icon,
                         wstring shortcut, bool display_in_toolbar, action_type type,
                         text_action_access_mode access_mode)
    : name_(std::move(name)),
      prompt_(std::move(prompt)),
      icon_(std::move(icon)),
      shortcut_(std::move(shortcut)),
      display_in_toolbar_(display_in_toolbar),
      type_(type),
      access_mode_(access_mode) {}

text_action::text_action(text_action_info info)
    : text_action(std::move(info.name), std::move(info.prompt), std::move(info.icon),
                  std::move(info.shortcut), info.display_in_toolbar, info.type, info.access_mode) {}

text_action_info text_action::info() const {
  // The values follow the order in which text_action_info declares its members; a reordering there
  // has to be repeated here.
  return {name_, prompt_, icon_, shortcut_, display_in_toolbar_, type_, access_mode_};
}

void text_action::set(text_action_info info) {
  name_ = std::move(info.name);
  prompt_ = std::move(info.prompt);
  icon_ = std::move(info.icon);
  shortcut_ = std::move(info.shortcut);
  display_in_toolbar_ = info.display_in_toolbar;
  type_ = info.type;
  access_mode_ = info.access_mode;
}

}  // namespace varnex
