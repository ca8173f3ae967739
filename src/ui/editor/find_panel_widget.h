#pragma once

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "core/wide_string.h"
#include "ui/editor/text_popup_widget.h"

class QLineEdit;
class QToolButton;

namespace varnex {
class find_target;
}

namespace varnex::ui {

// The floating find and replace panel. It only hands the texts and the two options to its
// target; matches, selection and edits are the document's. The options live in the two
// buttons alone, so they survive hiding and a change of target.
class find_panel_widget : public text_popup_widget {
 public:
  // At the start of every show, before the panel searches: the owner places it then.
  boost::signals2::signal<void()> shown;
  // Close button or Escape; the owner hides the panel.
  boost::signals2::signal<void()> close_requested;

  explicit find_panel_widget(QWidget* parent);
  ~find_panel_widget() override;

  // Null when no document is loaded.
  void set_find_target(find_target* target);
  find_target* target() const { return target_; }

  // A find or replace request of the target: shows the panel with the text (when not empty) in
  // the find field and the focus in the requested field.
  void on_find_requested(const wstring& text);
  void on_replace_requested(const wstring& text);

  QLineEdit* find_field() const { return find_field_; }
  QLineEdit* replace_field() const { return replace_field_; }
  QToolButton* match_case_button() const { return match_case_; }
  QToolButton* whole_word_button() const { return whole_word_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QToolButton* create_button(const QString& icon, const QString& tooltip, bool checkable);
  void update_find();
  void on_find_next();
  void on_find_prev();
  void on_replace();
  void on_replace_all();
  void request(const wstring& text, QLineEdit* focus_field);

  find_target* live_target() const;
  wstring find_text() const;
  wstring replace_text() const;
  bool match_case() const;
  bool whole_word() const;

  find_target* target_ = nullptr;
  QLineEdit* find_field_;
  QLineEdit* replace_field_;
  QToolButton* match_case_ = nullptr;
  QToolButton* whole_word_ = nullptr;
  boost::signals2::scoped_connection find_request_;
  boost::signals2::scoped_connection replace_request_;
  boost::signals2::scoped_connection close_request_;
};

}  // namespace varnex::ui
