/*
 * A menu is an owning list of entries, each a standard command carrying its type or a separator
 * told apart by its class alone.
 */
#pragma once

#include <memory>
#include <vector>

namespace tmvc {

// Entries of the engine's standard editing context menu.
enum class standard_context_menu_action_type : int {
  copy = 0,
  select_all = 1,
  cut = 2,
  paste = 3,
  undo = 4,
  redo = 5,
};

struct context_menu_action {
  // Entries are destroyed through base pointers, which requires a virtual destructor.
  virtual ~context_menu_action() = default;
};

struct standard_context_menu_action : context_menu_action {
  explicit standard_context_menu_action(standard_context_menu_action_type t) : type(t) {}
  standard_context_menu_action_type type;
};

struct separator_context_menu_action : context_menu_action {};

using basic_context_menu = std::vector<std::unique_ptr<context_menu_action>>;

}  // namespace tmvc
