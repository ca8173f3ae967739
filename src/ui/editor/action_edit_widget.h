#pragma once

#include <QSize>
#include <boost/signals2/signal.hpp>
#include <optional>

#include "actions/text_action.h"
#include "actions/text_action_info.h"
#include "ui/form_widget.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace varnex::ui {

class icon_select_widget;
class key_combination_edit;

// The form of one text action: name, type, context access, icon, shortcut, toolbar flag and
// prompt. It edits what it is given and saves nothing; its owner reads info().
class action_edit_widget : public form_widget {
 public:
  explicit action_edit_widget(QWidget* parent = nullptr);
  ~action_edit_widget() override;

  // Fill or empty the editors without emitting changed.
  void set_action(const text_action* action);
  void set_info(const text_action_info& info);
  void clear();

  text_action_info info() const;
  text_action_access_mode access_mode() const;

  QSize sizeHint() const override;

  icon_select_widget* icon_editor() const { return icon_; }
  key_combination_edit* shortcut_editor() const { return shortcut_; }

  // The user changed a field.
  boost::signals2::signal<void()> changed;

 private:
  void emit_changed();
  void fill(const text_action_info& info, bool toolbar_checked);
  void on_icon_changed();
  void update_clear_shortcut();

  QLineEdit* name_;
  QComboBox* type_;
  QComboBox* access_;
  QPlainTextEdit* prompt_;
  icon_select_widget* icon_;
  key_combination_edit* shortcut_;
  QCheckBox* toolbar_;
  QAction* clear_shortcut_ = nullptr;
  // The combo has no entry for document write: an action shown with it keeps it until the
  // user picks another access.
  std::optional<text_action_access_mode> kept_access_;
  bool filling_ = false;
};

}  // namespace varnex::ui
