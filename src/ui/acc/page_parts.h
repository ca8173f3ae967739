#pragma once

#include <QString>
#include <functional>

#include "core/wide_string.h"

class QLabel;
class QLineEdit;

namespace varnex::ui::acc {

// Pieces the account screens share.

// A label of our own rich text whose links all run `on_activated`; the link target is not
// looked at. Centred, in the theme's small text font. The label's Qt parent comes later.
QLabel* make_link_label(const QString& rich_text, std::function<void()> on_activated);

// The terms notice below a sign-in or sign-up form: every %1 in the text becomes the web
// site's address, and its links open in the system web browser.
QLabel* make_terms_label(const QString& text);

// Whether the confirmation repeats the password exactly (case and every unit count). When it
// does not, the user is told with the title and message, and the confirmation takes the focus.
bool passwords_match(const QLineEdit& password, QLineEdit& confirmation, const QString& title,
                     const QString& message);

// A field's text as typed: not trimmed, not normalised.
wstring field_text(const QLineEdit& field);

// Overwrites a copy of a secret once it has been handed on, so that no password stays in
// memory of ours after its request has been sent.
void wipe(wstring& secret);

}  // namespace varnex::ui::acc
