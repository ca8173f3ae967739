#pragma once

#include <QIcon>
#include <QMetaType>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "actions/text_action.h"
#include "actions/text_action_info.h"
#include "ui/list_edit_widget.h"

Q_DECLARE_METATYPE(varnex::text_action_info)

namespace varnex::ui {

class action_edit_widget;

// A copy of a record as a list-editor entry.
QVariant info_to_variant(const text_action_info& info);

// Edits the whole list of text actions as copies: the names and icons in a list, the action
// form for the selected one, and buttons that bring back the built-in actions. It saves
// nothing; its owner reads actions(). changed fires for every edit, a reorder by drag and
// drop included.
class actions_edit_widget : public list_edit_widget {
 public:
  explicit actions_edit_widget(const std::vector<std::unique_ptr<text_action>>& actions,
                               QWidget* parent = nullptr);
  ~actions_edit_widget() override;

  std::vector<text_action_info> actions() const;
  action_edit_widget* form() const { return form_; }

  void on_add_defaults_clicked();
  void on_reset_to_defaults_clicked();

 protected:
  QVariant save_item() override;
  void load_item(const QVariant& value) override;
  void disable_edit() override;
  QVariant create_new() override;
  QString item_name(const QVariant& value) override;
  QIcon item_icon(const QVariant& value) override;

 private:
  actions_edit_widget(action_edit_widget* form, QWidget* parent);

  action_edit_widget* form_;
  bool resetting_ = false;
  // The icon drawn last, so that redrawing an entry does not decode the same image again.
  std::optional<std::pair<app_icon, QIcon>> last_icon_;
};

}  // namespace varnex::ui
