/*
 * Keeps a list of text action records as QVariant copies and edits the selected one in a form. The
 * base list editor reaches the records through the overrides here, which pack, unpack, name and
 * draw them. A change in the form is written to the current entry and then announced through
 * changed; the two default buttons announce theirs after their loops. resetting_ holds
 * announcements back while the list is rebuilt.
 */
#include "ui/editor/actions_edit_widget.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QPixmap>

#include "ui/editor/action_edit_widget.h"
#include "ui/editor/default_action_infos.h"
#include "ui/icon_loader.h"

namespace varnex::ui {
namespace {

constexpr int entry_icon_size = 24;

text_action_info variant_to_info(const QVariant& value) {
  return value.value<text_action_info>();
}

}  // namespace

QVariant info_to_variant(const text_action_info& info) {
  return QVariant::fromValue(info);
}

actions_edit_widget::actions_edit_widget(const std::vector<std::unique_ptr<text_action>>& actions,
                                         QWidget* parent)
    : actions_edit_widget(new action_edit_widget, parent) {
  for (const auto& action : actions)
    add_item(info_to_variant(action->info()));
  if (actions.empty()) disable_edit();
}

actions_edit_widget::actions_edit_widget(action_edit_widget* form, QWidget* parent)
    : list_edit_widget(form, parent), form_(form) {
  static const int registered = qRegisterMetaType<text_action_info>("varnex::text_action_info");
  (void)registered;

  list()->setIconSize(QSize(entry_icon_size, entry_icon_size));

  form_->changed.connect([this] {
    const text_action_info info = form_->info();
    // An edit of another field redraws the entry with the icon it shows now.
    QListWidgetItem* item = list()->currentItem();
    // Must run before update_current, while the entry still has its old record: only if that
    // record's icon equals the form's does the picture on the entry belong in the cache.
    if (item && info.icon && variant_to_info(item_data(item)).icon == info.icon)
      last_icon_.emplace(*info.icon, item->icon());
    update_current(info_to_variant(info));
    if (!resetting_) changed();
  });
  // The base reports only its own buttons; a reorder by drag and drop is an edit as well.
  connect(list()->model(), &QAbstractItemModel::rowsMoved, this, [this] {
    if (!resetting_) changed();
  });

  add_list_action(load_icon(QStringLiteral("library-add-blue")), tr("Add Default Actions"),
                  [this] { on_add_defaults_clicked(); });
  add_list_action(load_icon(QStringLiteral("reset-settings-blue")), tr("Reset to Defaults"),
                  [this] { on_reset_to_defaults_clicked(); });
}

actions_edit_widget::~actions_edit_widget() {
  // Both lambdas use members of this class, which are destroyed before the base and its list, so
  // the connections are cut here.
  form_->changed.disconnect_all_slots();
  disconnect(list()->model(), nullptr, this, nullptr);
}

std::vector<text_action_info> actions_edit_widget::actions() const {
  const std::vector<QVariant> values = items();
  std::vector<text_action_info> infos;
  infos.reserve(values.size());
  for (const QVariant& value : values)
    infos.push_back(variant_to_info(value));
  return infos;
}

// Does not compare with the entries present, so a second click adds the same set again.
void actions_edit_widget::on_add_defaults_clicked() {
  for (const text_action_info& info : default_action_infos())
    add_item(info_to_variant(info));
  changed();
}

void actions_edit_widget::on_reset_to_defaults_clicked() {
  // A listener reading actions() during the rebuild would see an empty or half-filled list; the
  // flag is cleared before the one changed that reports the result.
  resetting_ = true;
  clear_items();
  for (const text_action_info& info : default_action_infos())
    add_item(info_to_variant(info));
  resetting_ = false;
  changed();
}

QVariant actions_edit_widget::save_item() {
  return info_to_variant(form_->info());
}

void actions_edit_widget::load_item(const QVariant& value) {
  // Filling the form this way emits no changed, so loading an entry does not count as an edit.
  form_->set_info(variant_to_info(value));
  form_->setEnabled(true);
}

void actions_edit_widget::disable_edit() {
  form_->clear();
  form_->setEnabled(false);
}

QVariant actions_edit_widget::create_new() {
  text_action_info info;
  info.name = u"New Action";
  info.prompt = u"New Action Prompt";
  info.icon = load_app_icon(QStringLiteral("action-filled-blue-16"));
  info.display_in_toolbar = true;
  info.type = action_type::rewrite;
  info.access_mode = text_action_access_mode::none;
  return info_to_variant(info);
}

QString actions_edit_widget::item_name(const QVariant& value) {
  return QString::fromStdU16String(variant_to_info(value).name);
}

QIcon actions_edit_widget::item_icon(const QVariant& value) {
  const text_action_info info = variant_to_info(value);
  // The transparent square takes the same room as an icon, so the names stay in line.
  if (!info.icon) {
    QPixmap blank(entry_icon_size, entry_icon_size);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }
  // Only one icon is remembered: drawing entries with icons A, A, B, A causes three loads, as the
  // second A is a hit and B pushes A out.
  if (!last_icon_ || last_icon_->first != *info.icon)
    last_icon_.emplace(*info.icon, load_icon(*info.icon));
  return last_icon_->second;
}

}  // namespace varnex::ui
