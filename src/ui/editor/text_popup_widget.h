#pragma once

#include <QFrame>

namespace varnex::ui {

// The framed, rounded panel under the editor's floating bars. It carries no meta-object of
// its own, so Qt sees it as a plain QFrame and the ".QFrame" style sheet reaches the panel
// itself but none of its children.
class text_popup_widget : public QFrame {
 public:
  explicit text_popup_widget(QWidget* parent);
  ~text_popup_widget() override;
};

}  // namespace varnex::ui
