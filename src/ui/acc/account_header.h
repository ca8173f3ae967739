#pragma once

#include <QWidget>

#include "core/wide_string.h"

namespace varnex::ui {

// The account's name over its e-mail address, centred; the name line is left out when the
// account has none. Both are the service's texts and are shown as plain text.
class account_header : public QWidget {
 public:
  account_header(const wstring& name, const wstring& email, QWidget* parent);
  ~account_header() override;
};

}  // namespace varnex::ui
