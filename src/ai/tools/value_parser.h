#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "ai/tools/abstract_descriptors.h"
#include "ai/tools/descriptors.h"
#include "ai/utf8.h"
#include "core/wide_string.h"

namespace varnex::ai::tools {

// The value that parsing yields for a descriptor type, as `value<T>::type`.
template <typename T>
struct value;

template <typename T>
using value_t = typename value<T>::type;

template <>
struct value<string> {
  using type = wstring;
};

template <>
struct value<integer> {
  using type = std::int64_t;
};

// One value per member of an object type, in member order; `get<0>()` or `get<"line">()`.
template <typename... Members>
class object_value {
 public:
  using values_type = std::tuple<value_t<typename Members::type>...>;

  template <std::size_t I>
  auto& get() {
    return std::get<I>(values_);
  }
  template <std::size_t I>
  const auto& get() const {
    return std::get<I>(values_);
  }
  template <name_string Name>
  auto& get() {
    return std::get<index_of(Name.view())>(values_);
  }
  template <name_string Name>
  const auto& get() const {
    return std::get<index_of(Name.view())>(values_);
  }

  friend bool operator==(const object_value&, const object_value&) = default;

 private:
  static constexpr std::size_t index_of(std::string_view name) {
    constexpr std::array<std::string_view, sizeof...(Members)> names{Members::name...};
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    return names.size();
  }

  values_type values_;
};

template <typename... Members>
struct value<object<Members...>> {
  using type = object_value<Members...>;
};

namespace detail {

using json = nlohmann::ordered_json;

// The text of a type mismatch at `path` (empty for a parameter's own value).
inline wstring type_error(const wstring& path, wstring_view message) {
  if (path.empty()) return wstring(message);
  wstring text = u"invalid type of field ";
  text += path;
  text += u": ";
  text += message;
  return text;
}

// The value of the first entry whose key equals `key` byte by byte, or null.
inline const json* find_key(const json& object, std::string_view key) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == key) return &it.value();
  return nullptr;
}

}  // namespace detail

template <typename T>
struct def_value_parser;

// Parses `json` as a value of T; on failure returns nothing and sets `error`. `path` names
// the field being parsed, empty for a parameter's own value.
template <typename T>
std::optional<value_t<T>> parse_value(const nlohmann::ordered_json& json, wstring& error,
                                      const wstring& path = {}) {
  if constexpr (std::is_same_v<T, string>) {
    if (!json.is_string()) {
      error = detail::type_error(path, u"expected string");
      return std::nullopt;
    }
    return from_utf8(json.get_ref<const std::string&>());
  } else if constexpr (std::is_same_v<T, integer>) {
    // Signed or unsigned integers only: no fraction, no exponent, no boolean, no string.
    if (!json.is_number_integer()) {
      error = detail::type_error(path, u"expected integer");
      return std::nullopt;
    }
    if (json.is_number_unsigned()) return static_cast<std::int64_t>(json.get<std::uint64_t>());
    return json.get<std::int64_t>();
  } else {
    return def_value_parser<T>::parse(json, error, path);
  }
}

// Parsing of an object type, member by member in declaration order; the first failure stops.
template <typename... Members>
struct def_value_parser<object<Members...>> {
  using value_type = object_value<Members...>;

  static std::optional<value_type> parse(const nlohmann::ordered_json& json, wstring& error,
                                         const wstring& path) {
    if (!json.is_object()) {
      error = detail::type_error(path, u"expected object");
      return std::nullopt;
    }
    value_type out;
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (parse_field<I>(json, out, error, path) && ...);
    }
    (std::index_sequence_for<Members...>{});
    if (!ok) return std::nullopt;
    return out;
  }

  // Member I of the object: found under its exact name and parsed into its place.
  template <std::size_t I>
  static bool parse_field(const nlohmann::ordered_json& json, value_type& out, wstring& error,
                          const wstring& path) {
    using member_type = std::tuple_element_t<I, std::tuple<Members...>>;
    wstring field_path = path;
    if (!field_path.empty()) field_path += u'.';
    field_path += from_utf8(member_type::name);
    const nlohmann::ordered_json* field = detail::find_key(json, member_type::name);
    if (!field) {
      error = u"missing field '" + field_path + u"'";
      return false;
    }
    auto parsed = parse_value<typename member_type::type>(*field, error, field_path);
    if (!parsed) return false;
    out.template get<I>() = std::move(*parsed);
    return true;
  }
};

namespace detail {

// Parameters I and after, each found under its exact name and parsed into its place.
template <std::size_t I, typename... Params>
bool parse_def_parameters_impl(const nlohmann::ordered_json& args,
                               const std::tuple<Params...>& params,
                               std::tuple<value_t<typename Params::type>...>& values,
                               wstring& error) {
  if constexpr (I == sizeof...(Params)) {
    return true;
  } else {
    const auto& param = std::get<I>(params);
    using param_type = std::remove_cvref_t<decltype(param)>;
    const json* arg = find_key(args, to_utf8(param.get_name()));
    if (!arg) {
      error = u"missing parameter '" + param.get_name() + u"'";
      return false;
    }
    auto parsed = parse_value<typename param_type::type>(*arg, error);
    if (!parsed) return false;
    std::get<I>(values) = std::move(*parsed);
    return parse_def_parameters_impl<I + 1>(args, params, values, error);
  }
}

}  // namespace detail

}  // namespace varnex::ai::tools
