#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ai/tools/abstract_descriptors.h"
#include "core/wide_string.h"

namespace varnex::ai::tools {

// A name fixed at compile time (tool and member names), usable as a template argument.
template <std::size_t N>
struct name_string {
  constexpr name_string(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }

  char chars[N]{};
};

namespace detail {

// The entry of a tuple of descriptors at a run-time index, as its interface; null past the end.
template <typename Interface, typename Tuple, std::size_t... I>
const Interface* tuple_entry(const Tuple& entries, std::size_t index, std::index_sequence<I...>) {
  const Interface* found = nullptr;
  if constexpr (sizeof...(I) > 0)
    static_cast<void>(((I == index ? (found = &std::get<I>(entries), true) : false) || ...));
  return found;
}

}  // namespace detail

// One member of an object type: a compile-time name, a description and a type value.
template <name_string Name, typename T>
class member : public abstract_member {
 public:
  using type = T;
  static constexpr std::string_view name = Name.view();

  explicit member(wstring description, T type = T())
      : description_(std::move(description)), type_(std::move(type)) {}

  std::string get_name() const override { return std::string(name); }
  const wstring& get_description() const override { return description_; }
  const abstract_type& get_type() const override { return type_; }

 private:
  wstring description_;
  T type_;
};

// An object type over its members, in declaration order.
template <typename... Members>
class object : public abstract_object {
 public:
  using members_type = std::tuple<Members...>;

  explicit object(Members... members) : members_(std::move(members)...) {}

  std::size_t get_member_count() const override { return sizeof...(Members); }
  const abstract_member* get_member_at(std::size_t index) const override {
    return detail::tuple_entry<abstract_member>(members_, index,
                                                std::index_sequence_for<Members...>{});
  }
  const members_type& members() const { return members_; }

 private:
  members_type members_;
};

// One parameter of a tool: a name, a description and a type value, given at construction.
template <typename T>
class parameter : public abstract_parameter {
 public:
  using type = T;

  parameter(wstring name, wstring description, T type = T())
      : name_(std::move(name)), description_(std::move(description)), type_(std::move(type)) {}

  const wstring& get_name() const override { return name_; }
  const wstring& get_description() const override { return description_; }
  const abstract_type& get_type() const override { return type_; }

 private:
  wstring name_;
  wstring description_;
  T type_;
};

// A tool's definition: its compile-time name, its description and its parameters in
// declaration order (none is allowed).
template <name_string Name, typename... Params>
class tool_def : public abstract_tool_def {
 public:
  using parameters_type = std::tuple<Params...>;
  static constexpr std::string_view name = Name.view();

  explicit tool_def(wstring description, Params... params)
      : description_(std::move(description)), parameters_(std::move(params)...) {}

  std::string get_name() const override { return std::string(name); }
  const wstring& get_description() const override { return description_; }
  std::size_t get_parameter_count() const override { return sizeof...(Params); }
  const abstract_parameter* get_parameter_at(std::size_t index) const override {
    return detail::tuple_entry<abstract_parameter>(parameters_, index,
                                                   std::index_sequence_for<Params...>{});
  }
  const parameters_type& parameters() const { return parameters_; }

 private:
  wstring description_;
  parameters_type parameters_;
};

}  // namespace varnex::ai::tools
