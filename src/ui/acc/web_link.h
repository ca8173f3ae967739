#pragma once

#include <QString>

namespace varnex::ui::acc {

// Opens the address in the system web browser when it is an http or https address; any
// other link (a file, a custom scheme) is refused. Returns whether it was handed on.
bool open_web_link(const QString& url);

}  // namespace varnex::ui::acc
