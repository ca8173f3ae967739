#include "ui/qt_string_converter.h"

#include <QString>

namespace varnex {

wstring qt_string_converter::string_from_utf8(const std::string& text) const {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

wstring qt_string_converter::string_from_locale(const std::string& text) const {
  return string_from_utf8(text);
}

std::string qt_string_converter::string_to_utf8(const wstring& text) const {
  return QStringView(text).toUtf8().toStdString();
}

}  // namespace varnex
