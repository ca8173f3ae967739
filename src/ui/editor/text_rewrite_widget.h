#pragma once

#include <QFrame>

class QFont;
class QTextEdit;
class QToolBar;

namespace varnex::text {
class text_rewrite;
}

namespace varnex::ui {

// The tool-tip window of one rewrite: the text it took out (red, struck out) or, when it only
// added text, the text it brought in (dark green), with line breaks shown, and Accept and
// Reject for this one rewrite. It never takes the focus from the editor.
class text_rewrite_widget : public QFrame {
 public:
  text_rewrite_widget(QWidget* parent, text::text_rewrite* rewrite, const QFont& font,
                      int max_text_width);
  ~text_rewrite_widget() override;

  // Sizes the text area to its text: at most max_text_width wide (plus a scroll bar) and 200
  // pixels high, beyond which it scrolls.
  void update_text_size(int max_text_width);

  text::text_rewrite* rewrite() const { return rewrite_; }
  QTextEdit* text_edit() const { return text_edit_; }
  QToolBar* toolbar() const { return toolbar_; }

 private:
  text::text_rewrite* rewrite_;
  QTextEdit* text_edit_;
  QToolBar* toolbar_;
};

}  // namespace varnex::ui
