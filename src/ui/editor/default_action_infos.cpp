/*
 * Builds the built-in text actions from a constant table, in table order, each one a rewrite
 * action shown in the toolbar.
 */
#include "ui/editor/default_action_infos.h"

#include <QString>

#include "ui/icon_loader.h"

namespace varnex::ui {

std::vector<text_action_info> default_action_infos() {
  // Holds only pointers to literals, which lets the table be constexpr. Icons cannot be stored
  // that way, so the table keeps image names and the loop loads the icons on each call.
  struct built_in {
    const char16_t* name;
    const char16_t* prompt;
    const char* image;
    const char16_t* shortcut;
  };
  // Not translated: names and prompts are the actions' own data, saved with the user's list.
  static constexpr built_in built_ins[] = {
      {u"Check Grammar", u"Check grammar/spelling in text", "spell-check-blue", u"Ctrl+G"},
      {u"Improve Text", u"Improve text", "edit-arrow-up-blue", u"Ctrl+I"},
      {u"Enrich Text", u"Enrich text", "auto-awesome-blue", u"Ctrl+E"},
  };
  std::vector<text_action_info> infos;
  for (const built_in& action : built_ins) {
    text_action_info info;
    info.name = action.name;
    info.prompt = action.prompt;
    info.icon = load_app_icon(QString::fromLatin1(action.image));
    info.shortcut = action.shortcut;
    info.display_in_toolbar = true;
    info.type = action_type::rewrite;
    info.access_mode = text_action_access_mode::none;
    infos.push_back(std::move(info));
  }
  return infos;
}

}  // namespace varnex::ui
