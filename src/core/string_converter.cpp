/*
 * Keeps the live converters in a chain from newest to oldest and forwards the free conversion
 * functions to the newest, so one must exist before any of those functions is called.
 */
#include "core/string_converter.h"

namespace varnex {

string_converter* string_converter::instance_ = nullptr;

string_converter::string_converter() : previous_(instance_) {
  instance_ = this;
}

string_converter::~string_converter() {
  if (instance_ == this) {
    instance_ = previous_;
    return;
  }
  // Destroyed out of order: unlink from the chain of converters made after this one.
  for (string_converter* c = instance_; c; c = c->previous_) {
    // With A, B and C made in turn, destroying B links C to A, so A becomes current when C goes.
    if (c->previous_ == this) {
      c->previous_ = previous_;
      break;
    }
  }
}

string_converter* string_converter::instance() {
  return instance_;
}

wstring string_from_utf8(const std::string& text) {
  return string_converter::instance()->string_from_utf8(text);
}

wstring string_from_locale(const std::string& text) {
  return string_converter::instance()->string_from_locale(text);
}

std::string string_to_utf8(const wstring& text) {
  return string_converter::instance()->string_to_utf8(text);
}

}  // namespace varnex
