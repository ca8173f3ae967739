/*
 * Converts text actions to and from the JSON objects of the settings document. Reading is
 * tolerant: member lookups hand back a pointer or null, and a null turns into an empty or default
 * value instead of an exception. Writing goes through the word functions, whose words the matching
 * readers accept, so a written action reads back with the same type and access mode.
 */
#include "acc/action_json.h"

#include <string>

#include "core/utf8.h"

namespace varnex::acc {

using nlohmann::json;

namespace {

// The result points into `object` and copies nothing, so it must not outlive that value or a
// change to it. A missing key and a value of another type both give null.
const std::string* string_member(const json& object, std::string_view key) {
  const json* value = json_member(object, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

wstring wide_or_empty(const json& object, std::string_view key) {
  const std::string* text = string_member(object, key);
  return text ? from_utf8(*text) : wstring();
}

// An icon needs both strings: with "base64" present but "format" missing or a number, there is no
// icon at all. An "icon" that is not an object ends the same way, because the member lookups on it
// return null.
std::optional<app_icon> icon_from_json(const json& object) {
  const json* icon = json_member(object, "icon");
  if (!icon) return std::nullopt;
  const std::string* base64 = string_member(*icon, "base64");
  const std::string* format = string_member(*icon, "format");
  if (!base64 || !format) return std::nullopt;
  return app_icon(*base64, *format);
}

// The switch has no default label, so a compiler can warn when a new enumerator is not handled;
// the return after it covers `rewrite` and any value outside the enumeration.
std::string_view type_word(action_type type) {
  switch (type) {
    case action_type::insert:
      return "insert";
    case action_type::insert_after:
      return "insert_after";
    case action_type::rewrite:
      break;
  }
  return "rewrite";
}

// Matching is exact, and any other word becomes `rewrite`.
action_type type_from_word(std::string_view word) {
  if (word == "insert") return action_type::insert;
  if (word == "insert_after") return action_type::insert_after;
  return action_type::rewrite;
}

std::string_view access_word(text_action_access_mode mode) {
  switch (mode) {
    case text_action_access_mode::context:
      return "context";
    case text_action_access_mode::document_read:
      return "document_read";
    case text_action_access_mode::document_write:
      return "document_write";
    case text_action_access_mode::none:
      break;
  }
  return "none";
}

// Older documents say "read" and "write"; they are still understood.
text_action_access_mode access_from_word(std::string_view word) {
  if (word == "context") return text_action_access_mode::context;
  // An old "read" therefore comes back from `access_word` as "document_read" at the next save.
  if (word == "document_read" || word == "read") return text_action_access_mode::document_read;
  if (word == "document_write" || word == "write") return text_action_access_mode::document_write;
  return text_action_access_mode::none;
}

}  // namespace

const json* json_member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Icon and shortcut are overwritten even when their keys are absent, while the toolbar flag keeps
// what `info` already held unless a boolean is present.
void read_display_details(const json& object, text_action_info& info) {
  info.icon = icon_from_json(object);
  info.shortcut = wide_or_empty(object, "shortcut");
  if (const json* flag = json_member(object, "display_in_toolbar"); flag && flag->is_boolean())
    info.display_in_toolbar = flag->get<bool>();
}

text_action_info action_from_json(const json& object) {
  text_action_info info;
  info.name = wide_or_empty(object, "name");
  info.prompt = wide_or_empty(object, "prompt");
  read_display_details(object, info);
  if (const std::string* type = string_member(object, "type")) info.type = type_from_word(*type);
  if (const std::string* mode = string_member(object, "access_mode"))
    info.access_mode = access_from_word(*mode);
  return info;
}

json action_to_json(const text_action& action) {
  json object = json::object();
  object["name"] = to_utf8(action.name());
  object["prompt"] = to_utf8(action.prompt());
  // Without an icon the key is left out, which `icon_from_json` reads back as no icon.
  if (const auto& icon = action.icon())
    object["icon"] = json::object({{"base64", icon->base64()}, {"format", icon->format()}});
  object["shortcut"] = to_utf8(action.shortcut());
  object["display_in_toolbar"] = action.display_in_toolbar();
  object["type"] = type_word(action.type());
  object["access_mode"] = access_word(action.access_mode());
  return object;
}

}  // namespace varnex::acc
