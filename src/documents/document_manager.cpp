/*
 * Moves the cloud selection as the list changes, announces the real document behind the selected
 * open one, and runs requests to create, upload, download and remove cloud items. Upload and
 * remove first ask ui_, and their work continues in its answer. Handles kept as members tie
 * running list operations to the manager's life, while lifetime_ guards the answers of ui_, which
 * come without a handle.
 */
#include "documents/document_manager.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/utf8.h"
#include "documents/document_kind.h"
#include "documents/loadable_document.h"

namespace varnex {

namespace {

bool is_utf8_text(const document_manager_ui::bytes& content) {
  return is_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

}  // namespace

document_manager::document_manager(cloud_document_list& list, document_manager_ui& ui)
    : ui_(ui), list_(list) {
  list_added_ = list_.item_added.connect([this](item* it) { on_document_added(it); });
  list_removed_ = list_.item_removed.connect([this](item* it) { on_document_removed(it); });
  select_first_document_if_needed();
  // The handler calls selected_document(), which is pure virtual here, so it is connected but not
  // run during construction.
  after_document_selected.connect([this] { emit_selected_loaded_document_changed(); });
}

document_manager::~document_manager() {
  lifetime_.retire();
  // A plain connection stays connected when destroyed; a placeholder that finished loading later
  // would call into a destroyed manager.
  loaded_.disconnect();
}

document* document_manager::selected_loaded_document() const {
  return loaded_document(selected_document());
}

void document_manager::open_cloud_document(item* /*it*/) {}

void document_manager::set_selected_cloud_document(item* it) {
  if (it == selected_cloud_) return;
  selected_cloud_ = it;
  selected_cloud_document_changed(it);
}

void document_manager::emit_selected_loaded_document_changed() {
  // Without this, a placeholder selected earlier would still announce a change when its load ends.
  loaded_.disconnect();
  if (auto* loadable = as_placeholder(selected_document())) {
    loaded_ = loadable->loaded.connect(
        [this](document*) { selected_loaded_document_changed(selected_loaded_document()); });
  }
  // For a placeholder still loading this sends null now; the connection above sends the document
  // later.
  selected_loaded_document_changed(selected_loaded_document());
}

void document_manager::select_first_document_if_needed() {
  if (selected_cloud_ || list_.items().empty()) return;
  set_selected_cloud_document(list_.items().front().get());
}

void document_manager::on_document_added(item* /*it*/) {
  select_first_document_if_needed();
}

// Falls back to the first other item, not the neighbour: with A, B, C listed and C selected,
// removing C selects A. Skipping the removed item makes this work whether or not the list still
// holds it when it signals.
void document_manager::on_document_removed(item* it) {
  if (it != selected_cloud_) return;
  selected_cloud_ = nullptr;
  for (const auto& other : list_.items()) {
    if (other.get() != it) {
      set_selected_cloud_document(other.get());
      return;
    }
  }
  // selected_cloud_ is already null, so the setter would see no change and stay silent.
  selected_cloud_document_changed(nullptr);
}

bool document_manager::is_listed(const item* it) const {
  return std::any_of(list_.items().begin(), list_.items().end(),
                     [it](const auto& p) { return p.get() == it; });
}

void document_manager::create_cloud_document() {
  create_ = create_new_cloud_document(list_.new_document_name(),
                                      [this](const async::async_result<item*>& result) {
                                        if (!result) ui_.show_create_document_error(result.error());
                                      });
}

async::operation_handle document_manager::create_new_cloud_document(
    wstring name, const std::function<void(const async::async_result<item*>&)>& done) {
  return list_.create(std::move(name), {}, [this, done](const async::async_result<item*>& result) {
    // Selects before reporting, so done finds the new item already selected.
    if (result) set_selected_cloud_document(result.value());
    done(result);
  });
}

void document_manager::upload_cloud_document() {
  ui_.select_upload_document(lifetime_.guard([this](wstring name,
                                                    document_manager_ui::bytes content) {
    // The editor keeps documents as text: bytes it cannot read would be lost at the first
    // save, so they never reach the service.
    if (!is_utf8_text(content)) {
      ui_.show_create_document_error(u"The file \"" + name +
                                     u"\" is not UTF-8 text and cannot be uploaded.");
      return;
    }
    upload_ = list_.create(std::move(name), content, [this](const async::async_result<item*>& r) {
      if (r)
        set_selected_cloud_document(r.value());
      else
        ui_.show_create_document_error(r.error());
    });
  }));
}

void document_manager::download_cloud_document(const item* it) {
  // Copied because the item may be gone when the load answers.
  const wstring name = it->name;
  download_ =
      list_.load(it, [this, name](const async::async_result<cloud_document_list::bytes>& r) {
        if (r)
          ui_.save_document_content(name, r.value());
        else
          ui_.show_load_document_error(r.error());
      });
}

void document_manager::remove_cloud_document(const item* it) {
  // Kept beside the address because a new item may be allocated where a removed one stood; only
  // the id then tells them apart.
  const wstring id = it->id;
  const auto answered = [this, it, id](bool yes) {
    // The list may have lost the item while the question was open.
    if (!yes || !is_listed(it) || it->id != id) return;
    remove_ = list_.delete_document(it, [](const async::async_result<bool>&) {});
  };
  ui_.confirm_remove_document(it->name, lifetime_.guard(answered));
}

}  // namespace varnex
