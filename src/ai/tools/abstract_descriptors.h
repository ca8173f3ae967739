#pragma once

#include <cstddef>
#include <string>

#include "core/wide_string.h"

namespace varnex::ai::tools {

class abstract_parameter;
class abstract_member;

// The read-only view of a tool's declaration that the schema generator and the back ends use
// without knowing the concrete template types.
class abstract_tool_def {
 public:
  virtual ~abstract_tool_def() = default;
  virtual std::string get_name() const = 0;  // UTF-8
  virtual const wstring& get_description() const = 0;
  virtual std::size_t get_parameter_count() const = 0;
  // Null when the index is not below the count.
  virtual const abstract_parameter* get_parameter_at(std::size_t index) const = 0;
};

// A type; its kind is its dynamic type.
class abstract_type {
 public:
  virtual ~abstract_type() = default;
};

class abstract_parameter {
 public:
  virtual ~abstract_parameter() = default;
  virtual const wstring& get_name() const = 0;
  virtual const wstring& get_description() const = 0;
  virtual const abstract_type& get_type() const = 0;
};

class abstract_object : public abstract_type {
 public:
  virtual std::size_t get_member_count() const = 0;
  // Null when the index is not below the count.
  virtual const abstract_member* get_member_at(std::size_t index) const = 0;
};

class abstract_array : public abstract_type {
 public:
  virtual const abstract_type& get_item_type() const = 0;
};

class abstract_member {
 public:
  virtual ~abstract_member() = default;
  virtual std::string get_name() const = 0;  // UTF-8
  virtual const wstring& get_description() const = 0;
  virtual const abstract_type& get_type() const = 0;
};

// The scalar kinds. The system's tools use string and integer; number and boolean exist for
// the schema.
class string : public abstract_type {};
class integer : public abstract_type {};
class number : public abstract_type {};
class boolean : public abstract_type {};

}  // namespace varnex::ai::tools
