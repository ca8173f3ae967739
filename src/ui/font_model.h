#pragma once

#include <QFont>
#include <boost/signals2/signal.hpp>

namespace varnex::ui {

// The editor font while a user is signed in; the open editors follow its changes.
class font_model {
 public:
  boost::signals2::signal<void()> changed;

  explicit font_model(QFont font) : font_(std::move(font)) {}

  const QFont& font() const { return font_; }
  void set_font(const QFont& font) {
    if (font == font_) return;
    font_ = font;
    changed();
  }

 private:
  QFont font_;
};

}  // namespace varnex::ui
