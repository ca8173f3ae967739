#pragma once

#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"

namespace varnex {

// What the find panel binds to.
class find_target {
 public:
  // The user asked to find (or replace); the text is the selection, possibly empty.
  boost::signals2::signal<void(const wstring&)> find_requested;
  boost::signals2::signal<void(const wstring&)> replace_requested;
  boost::signals2::signal<void()> close_requested;

  find_target() = default;
  find_target(const find_target&) = delete;
  find_target& operator=(const find_target&) = delete;
  virtual ~find_target() = default;

  virtual void find(const wstring& text, bool match_case, bool whole_word) = 0;
  virtual void find_next(const wstring& text, bool match_case, bool whole_word) = 0;
  virtual void find_prev(const wstring& text, bool match_case, bool whole_word) = 0;
  virtual void replace(const wstring& text, const wstring& replacement, bool match_case,
                       bool whole_word) = 0;
  virtual void replace_all(const wstring& text, const wstring& replacement, bool match_case,
                           bool whole_word) = 0;
};

}  // namespace varnex
