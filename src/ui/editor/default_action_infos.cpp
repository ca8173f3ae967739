#include "ui/editor/default_action_infos.h"

#include "ui/icon_loader.h"

namespace varnex::ui {

std::vector<text_action_info> default_action_infos() {
  const auto make = [](wstring name, wstring prompt, const char* icon, wstring shortcut) {
    text_action_info info;
    info.name = std::move(name);
    info.prompt = std::move(prompt);
    info.icon = load_app_icon(QString::fromLatin1(icon));
    info.shortcut = std::move(shortcut);
    info.display_in_toolbar = true;
    info.type = action_type::rewrite;
    info.access_mode = text_action_access_mode::none;
    return info;
  };
  return {
      make(u"Check Grammar", u"Check grammar/spelling in text", "spell-check-blue", u"Ctrl+G"),
      make(u"Improve Text", u"Improve text", "edit-arrow-up-blue", u"Ctrl+I"),
      make(u"Enrich Text", u"Enrich text", "auto-awesome-blue", u"Ctrl+E"),
  };
}

}  // namespace varnex::ui
