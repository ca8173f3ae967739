#include "documents/multi_document_manager.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "core/utf8.h"
#include "documents/document_kind.h"
#include "documents/file_document.h"
#include "documents/loadable_document.h"

namespace varnex {

namespace {

wstring saving_text(const wstring& name) {
  return u"Saving " + name + u"...";
}

wstring saved_text(const wstring& name) {
  return u"Document " + name + u" saved.";
}

wstring not_saved_text(const wstring& name, const wstring& error) {
  return u"Document " + name + u" was not saved: " + error;
}

const wstring saving_all_text = u"Saving all documents...";

void call(const multi_document_manager::callback& done, bool value) {
  if (done) done(value);
}

}  // namespace

multi_document_manager::multi_document_manager(cloud_document_list& list, async::event_queue& queue,
                                               document_manager_ui& ui,
                                               cloud_factory cloud_documents)
    : document_manager(list, ui), queue_(queue), cloud_factory_(std::move(cloud_documents)) {
  list_removed_ = list.item_removed.connect([this](item* it) { on_item_removed(it); });
}

multi_document_manager::~multi_document_manager() {
  lifetime_.retire();
  list_removed_.disconnect();
  records_.clear();
  selected_modified_.disconnect();
  documents_.clear();
}

bool multi_document_manager::modified() const {
  return selected_ && selected_->is_modified();
}

multi_document_manager::document_info* multi_document_manager::info(document* doc) {
  auto it = records_.find(doc);
  return it == records_.end() ? nullptr : &it->second;
}

bool multi_document_manager::is_open(document* doc) const {
  return records_.contains(doc);
}

// ---- Opening and selecting

document* multi_document_manager::add_document(document_factory factory) {
  documents_.push_back(factory());
  document* doc = documents_.back().get();
  document_info record;
  record.autosave_started =
      doc->autosave_started.connect([this, doc] { on_autosave_started(doc); });
  record.saved = doc->saved.connect(
      [this, doc](const document::save_result& result) { on_autosave_ended(doc, result); });
  if (const auto* path = file_path(doc); path && !path->empty()) {
    record_recent_file(*path);
  } else if (auto* loadable = as_placeholder(doc); loadable && !loadable->document()) {
    record.loaded = loadable->loaded.connect([this](document* loaded) {
      if (const auto* path = file_path(loaded); path && !path->empty()) record_recent_file(*path);
    });
    record.load_failed = loadable->load_error.connect([this, doc](const wstring&) {
      if (document_info* r = info(doc)) r->load_has_failed = true;
    });
  }
  records_.emplace(doc, std::move(record));
  document_added(doc);
  set_selected_document(doc);
  return doc;
}

void multi_document_manager::new_document(named_factory factory) {
  const wstring name = u"Untitled-" + [](int n) {
    const std::string digits = std::to_string(n);
    return wstring(digits.begin(), digits.end());
  }(++untitled_);
  add_document([&factory, &name] { return factory(name); });
}

void multi_document_manager::open_cloud_document(item* it) {
  if (!cloud_factory_) return;
  if (auto found = cloud_documents_.find(it); found != cloud_documents_.end()) {
    set_selected_document(found->second);
    return;
  }
  // The one just added: a handler of the selection may have selected another meanwhile.
  cloud_documents_[it] = add_document([this, it] { return cloud_factory_(it); });
}

void multi_document_manager::connect_selected_modified() {
  selected_modified_ = selected_->modified_changed.connect(
      [this](bool modified) { selected_document_modified_changed(modified); });
}

void multi_document_manager::set_selected_document(document* doc) {
  if (doc == selected_) return;
  before_document_selected();
  selected_ = doc;
  selected_modified_.disconnect();
  if (selected_) connect_selected_modified();
  after_document_selected();
}

document* multi_document_manager::find_open_file_document(const std::filesystem::path& path) const {
  return holder_of_file(path, nullptr);
}

bool multi_document_manager::is_cloud_document(document* doc) const {
  return as_cloud_document(doc) != nullptr;
}

// ---- Recent files

void multi_document_manager::set_recent_files(std::vector<std::filesystem::path> paths) {
  recent_.clear();
  for (auto& p : paths) {
    if (recent_.size() >= max_recent_files) break;
    recent_.push_back(std::move(p));
  }
  recent_files_changed();
}

void multi_document_manager::record_recent_file(const std::filesystem::path& path) {
  if (auto it = std::find(recent_.begin(), recent_.end(), path); it != recent_.end())
    recent_.erase(it);
  recent_.push_front(path);
  while (recent_.size() > max_recent_files)
    recent_.pop_back();
  recent_files_changed();
}

// ---- Autosaves and removal

void multi_document_manager::on_autosave_started(document* doc) {
  if (document_info* record = info(doc)) record->autosaving = true;
  operation_started(u"Autosaving " + shown_name(*doc) + u"...");
}

void multi_document_manager::on_autosave_ended(document* doc, const document::save_result& result) {
  document_info* record = info(doc);
  if (!record) return;
  record->autosaving = false;
  operation_finished(result ? saved_text(shown_name(*doc))
                            : not_saved_text(shown_name(*doc), result.error()));
  // Taken out first: a waiter may close the document and with it the record.
  std::vector<waiting_action> waiting = std::exchange(record->waiting, {});
  for (const auto& action : waiting)
    action(result);
}

// Closed at once, also while it autosaves: the item goes right after this signal, and a
// document left waiting would read its freed item (its name) when the autosave ends. The
// document is deleted on the service, so its autosave has nothing left to keep.
void multi_document_manager::on_item_removed(item* it) {
  auto found = cloud_documents_.find(it);
  if (found == cloud_documents_.end()) return;
  do_remove_document(found->second);
}

void multi_document_manager::move_document(const document* doc, std::size_t to) {
  const auto from = std::find_if(documents_.begin(), documents_.end(),
                                 [doc](const auto& p) { return p.get() == doc; });
  if (from == documents_.end()) return;
  const auto at =
      documents_.begin() + static_cast<std::ptrdiff_t>(std::min(to, documents_.size() - 1));
  if (at < from)
    std::rotate(at, from, from + 1);
  else
    std::rotate(from, from + 1, at + 1);
}

void multi_document_manager::do_remove_document(document* doc) {
  auto pos = std::find_if(documents_.begin(), documents_.end(),
                          [doc](const auto& p) { return p.get() == doc; });
  if (pos == documents_.end()) return;
  if (auto it = std::find_if(cloud_documents_.begin(), cloud_documents_.end(),
                             [doc](const auto& entry) { return entry.second == doc; });
      it != cloud_documents_.end())
    cloud_documents_.erase(it);
  document* next = selected_;
  if (doc == selected_) {
    if (pos + 1 != documents_.end())
      next = (pos + 1)->get();
    else if (pos != documents_.begin())
      next = (pos - 1)->get();
    else
      next = nullptr;
    before_document_selected();
  }
  // Whoever still waits for this document's autosave is told below, so that no chain (a
  // save of everything, a close of everything) is left without an answer.
  std::vector<waiting_action> waiting = std::move(records_.at(doc).waiting);
  std::vector<pending_save> saving = std::move(records_.at(doc).saving);
  // Its autosave will never report: the status bar still needs an end to "Autosaving".
  const bool autosaving = records_.at(doc).autosaving;
  const wstring name = shown_name(*doc);
  records_.erase(doc);
  asking_close_.erase(doc);
  document_removed(doc);
  documents_.erase(pos);
  selected_ = nullptr;
  selected_modified_.disconnect();
  if (next) {
    selected_ = next;
    connect_selected_modified();
  }
  after_document_selected();
  // Its own saves too: a document may drop their answers when it is destroyed.
  const auto closed = document::save_result::failure(u"The document was closed.");
  if (autosaving) operation_finished(not_saved_text(name, closed.error()));
  for (const auto& action : waiting)
    action(closed);
  for (const pending_save& pending : saving)
    if (*pending) std::exchange(*pending, nullptr)(closed);
}

document::save_callback multi_document_manager::tracked(document* doc,
                                                        document::save_callback done) {
  auto pending = std::make_shared<document::save_callback>(std::move(done));
  if (document_info* record = info(doc)) record->saving.push_back(pending);
  return lifetime_.guard([this, doc, pending](const document::save_result& result) {
    // Answered already when the document went: a late completion changes nothing.
    if (!*pending) return;
    const document::save_callback done = std::exchange(*pending, nullptr);
    if (document_info* record = info(doc)) std::erase(record->saving, pending);
    done(result);
  });
}

// ---- Saving

void multi_document_manager::report_save_failure(const wstring& name, const wstring& error) {
  operation_finished(not_saved_text(name, error));
  ui().show_save_error(error);
}

// The end of a save that the manager started: `name` stands in for a document closed since.
// `saved_to` (save as) becomes the first recent file.
document::save_callback multi_document_manager::save_finished(document* doc, const wstring& name,
                                                              std::filesystem::path saved_to,
                                                              callback done) {
  return lifetime_.guard([this, doc, name, saved_to, done](const document::save_result& result) {
    const wstring now = is_open(doc) ? shown_name(*doc) : name;
    if (!result) {
      report_save_failure(now, result.error());
      return call(done, false);
    }
    if (!result.value()) return call(done, false);
    operation_finished(saved_text(now));
    if (!saved_to.empty()) record_recent_file(saved_to);
    call(done, true);
  });
}

void multi_document_manager::save(document* doc, callback done) {
  if (!doc || !is_open(doc)) return call(done, false);
  // Its placeholder would answer a success without writing anything.
  if (records_.at(doc).load_has_failed) {
    const wstring text = u"Document " + shown_name(*doc) + u" was not loaded. Nothing was saved.";
    operation_finished(text);
    ui().show_save_error(text);
    return call(done, false);
  }
  if (const auto* path = file_path(doc); path && path->empty())
    return save_as(doc, std::move(done));
  const wstring name = shown_name(*doc);
  operation_started(saving_text(name));
  doc->save(tracked(doc, save_finished(doc, name, {}, std::move(done)))).release();
}

void multi_document_manager::save_as(document* doc, callback done) {
  file_document* file = doc && is_open(doc) ? as_file_document(doc) : nullptr;
  if (!file) return call(done, false);
  ui().pick_save_as_path(
      shown_name(*doc), lifetime_.guard([this, doc, file, done](std::filesystem::path path) {
        // The document may have been closed while the user was choosing.
        if (path.empty() || !is_open(doc) || as_file_document(doc) != file)
          return call(done, false);
        // Two documents on one file would overwrite each other's saves.
        if (holder_of_file(path, doc)) {
          ui().show_save_error(u"The file \"" + from_utf8(path.native()) +
                               u"\" is open in another tab. Nothing was saved.");
          return call(done, false);
        }
        const wstring name = shown_name(*doc);
        operation_started(saving_text(name));
        file->save_as(path, tracked(doc, save_finished(doc, name, path, done))).release();
      }));
}

document* multi_document_manager::holder_of_file(const std::filesystem::path& path,
                                                 const document* doc) const {
  for (const auto& owned : documents_) {
    document* other = owned.get();
    if (other == doc) continue;
    const std::filesystem::path* held = file_path(other);
    if (const auto* loading = held ? nullptr : loading_file_path(other);
        loading && !records_.at(other).load_has_failed)
      held = loading;
    if (!held || held->empty()) continue;
    std::error_code ec;
    if (*held == path || std::filesystem::equivalent(*held, path, ec)) return other;
  }
  return nullptr;
}

void multi_document_manager::save_all(callback done) {
  save_all_round(std::make_shared<save_all_run>(), std::move(done));
}

multi_document_manager::group multi_document_manager::modified_local_documents(const run& r) const {
  auto docs = std::make_shared<std::vector<document*>>();
  for (const auto& owned : documents_) {
    document* doc = owned.get();
    if (!is_cloud_document(doc) && doc->is_modified() && !r->given_up.contains(doc))
      docs->push_back(doc);
  }
  return docs;
}

void multi_document_manager::save_all_round(const run& r, callback done) {
  const group counted = modified_local_documents(r);
  if (counted->empty()) return save_cloud_group(r, false, std::move(done));
  ui().confirm_save_all_on_exit(
      static_cast<int>(counted->size()),
      lifetime_.guard([this, r, counted, done](close_action answer) {
        switch (answer) {
          case close_action::save: {
            blocked_operation_started(saving_all_text);
            const group asked = modified_local_documents(r);
            save_modified_sequential(asked, 0, [this, r, done](bool all_saved) {
              if (all_saved) return save_cloud_group(r, true, done);
              blocked_operation_finished();
              call(done, false);
            });
            break;
          }
          case close_action::discard: {
            // Only what the user was asked about: a document edited while the question was
            // up gets a question of its own in the next round.
            const std::unordered_set<document*> asked(counted->begin(), counted->end());
            const group now = modified_local_documents(r);
            for (document* doc : *now)
              if (asked.contains(doc)) r->given_up.insert(doc);
            save_cloud_group(r, false, done);
            break;
          }
          case close_action::cancel:
            call(done, false);
            break;
        }
      }));
}

void multi_document_manager::save_cloud_group(const run& r, bool blocked, callback done) {
  auto cloud = std::make_shared<std::vector<document*>>();
  for (const auto& owned : documents_) {
    document* doc = owned.get();
    if (is_cloud_document(doc) && !r->given_up.contains(doc) &&
        (doc->is_modified() || records_.at(doc).autosaving))
      cloud->push_back(doc);
  }
  if (cloud->empty()) {
    if (blocked) blocked_operation_finished();
    return look_again(r, std::move(done));
  }
  if (!blocked) blocked_operation_started(saving_all_text);
  auto failed = std::make_shared<std::vector<failed_save>>();
  save_cloud_docs_sequential(cloud, 0, failed, [this, r, failed, done] {
    blocked_operation_finished();
    if (failed->empty()) return look_again(r, done);
    ask_again_after_failed_saves(r, failed, done);
  });
}

// A cloud document whose save failed would lose its last edits when the program ends: the
// user sees why and decides, as for local documents.
void multi_document_manager::ask_again_after_failed_saves(const run& r, const failures& failed,
                                                          callback done) {
  auto unsaved = std::make_shared<std::vector<document*>>();
  for (const auto& f : *failed) {
    if (!is_open(f.doc)) continue;
    ui().show_save_error(f.error);
    if (f.doc->is_modified() || records_.at(f.doc).autosaving) unsaved->push_back(f.doc);
  }
  if (unsaved->empty()) return look_again(r, std::move(done));
  ui().confirm_save_all_on_exit(static_cast<int>(unsaved->size()),
                                lifetime_.guard([this, r, unsaved, done](close_action answer) {
                                  if (answer == close_action::save) return save_all_round(r, done);
                                  if (answer == close_action::cancel) return call(done, false);
                                  r->given_up.insert(unsaved->begin(), unsaved->end());
                                  look_again(r, done);
                                }));
}

// An edit that landed while the saves ran (the assistant writes while the dialog is up; a
// cloud save is a round trip) is saved too, or asked about again, before anything goes:
// in any document not given up, also one that had nothing to save when the run began.
void multi_document_manager::look_again(const run& r, callback done) {
  for (const auto& owned : documents_) {
    document* doc = owned.get();
    if (!r->given_up.contains(doc) && (doc->is_modified() || records_.at(doc).autosaving))
      return save_all_round(r, std::move(done));
  }
  call(done, true);
}

void multi_document_manager::save_modified_sequential(group docs, std::size_t index,
                                                      callback done) {
  // A document closed since the group was made has nothing left to save.
  while (index < docs->size() && !is_open((*docs)[index]))
    ++index;
  if (index >= docs->size()) return call(done, true);
  save((*docs)[index], [this, docs, index, done](bool saved) {
    if (!saved) return call(done, false);
    save_modified_sequential(docs, index + 1, done);
  });
}

void multi_document_manager::save_cloud_docs_sequential(group docs, std::size_t index,
                                                        failures failed,
                                                        std::function<void()> done) {
  for (; index < docs->size(); ++index) {
    document* doc = (*docs)[index];
    document_info* record = info(doc);
    if (!record) continue;
    // The latest outcome of a document is the one that counts.
    const auto note = [failed, doc](const document::save_result& result) {
      std::erase_if(*failed, [doc](const failed_save& f) { return f.doc == doc; });
      if (!result) failed->push_back({doc, result.error()});
    };
    if (record->autosaving) {
      // Its running autosave saves it; when that ends the same document is looked at again,
      // as the text may have changed while it ran.
      record->waiting.push_back(lifetime_.guard(
          [this, docs, index, failed, done, note](const document::save_result& result) {
            note(result);
            save_cloud_docs_sequential(docs, index, failed, done);
          }));
      return;
    }
    if (doc->is_modified()) {
      const auto saved = [this, docs, index, failed, done,
                          note](const document::save_result& result) {
        note(result);
        save_cloud_docs_sequential(docs, index + 1, failed, done);
      };
      doc->save(tracked(doc, saved)).release();
      return;
    }
  }
  if (done) done();
}

// ---- Closing

void multi_document_manager::close_document(document* doc, bool force) {
  close_document(doc, force, nullptr);
}

void multi_document_manager::close_document(document* doc, bool force,
                                            const closed_callback& closed) {
  const auto removed = [this, doc, closed] {
    do_remove_document(doc);
    if (closed) closed(true);
  };
  document_info* record = info(doc);
  if (!record) {
    if (closed) closed(true);
    return;
  }
  if (record->autosaving) {
    return after_autosave(doc, [this, doc, force, closed](const document::save_result& result) {
      // Even a forced close keeps edits that the autosave failed to save: the user decides.
      if (force && !result && is_open(doc) && doc->is_modified() && is_cloud_document(doc)) {
        report_save_failure(shown_name(*doc), result.error());
        return ask_after_failed_cloud_save(doc, closed);
      }
      close_document(doc, force, closed);
    });
  }
  if (force || !doc->is_modified()) return removed();
  if (is_cloud_document(doc)) return close_cloud_document(doc, closed);
  // A close question is already open for it: that answer decides.
  if (!asking_close_.insert(doc).second) return;
  const auto answered = [this, doc, removed, closed](close_action answer) {
    if (asking_close_.erase(doc) == 0) return;  // closed meanwhile
    switch (answer) {
      case close_action::save:
        blocked_operation_started(saving_text(shown_name(*doc)));
        save(doc, [this, doc, closed](bool saved) {
          blocked_operation_finished();
          // Looked at again: an edit made while it saved is asked about before it goes.
          if (saved)
            close_document(doc, false, closed);
          else if (closed)
            closed(false);
        });
        break;
      case close_action::discard:
        removed();
        break;
      case close_action::cancel:
        if (closed) closed(false);
        break;
    }
  };
  ui().confirm_close_document(shown_name(*doc), lifetime_.guard(answered));
}

// The progress dialog stays up until the document's running autosave has ended.
void multi_document_manager::after_autosave(document* doc, waiting_action then) {
  blocked_operation_started(saving_text(shown_name(*doc)));
  records_.at(doc).waiting.push_back(
      [this, then = std::move(then)](const document::save_result& result) {
        blocked_operation_finished();
        then(result);
      });
}

// A failed save is shown and the user decides: the last edits are never dropped silently.
void multi_document_manager::close_cloud_document(document* doc, const closed_callback& closed) {
  blocked_operation_started(saving_text(shown_name(*doc)));
  const auto finished = [this, doc, closed](const document::save_result& result) {
    blocked_operation_finished();
    // Looked at again: an edit made while it saved, or an autosave that started meanwhile,
    // is saved or waited for before it goes.
    if (result && result.value()) return close_document(doc, false, closed);
    if (result || !is_open(doc)) {
      do_remove_document(doc);
      if (closed) closed(true);
      return;
    }
    report_save_failure(shown_name(*doc), result.error());
    ask_after_failed_cloud_save(doc, closed);
  };
  doc->save(tracked(doc, finished)).release();
}

// Save tries again, discard closes, cancel keeps the document open.
void multi_document_manager::ask_after_failed_cloud_save(document* doc,
                                                         const closed_callback& closed) {
  // A question about it is open already: that answer decides, and a chain does not wait.
  if (!asking_close_.insert(doc).second) {
    if (closed) closed(false);
    return;
  }
  const auto answered = [this, doc, closed](close_action answer) {
    if (asking_close_.erase(doc) == 0) return;
    if (answer == close_action::save) {
      close_document(doc, false, closed);
    } else if (answer == close_action::discard) {
      const auto remove = [this, doc, closed] {
        do_remove_document(doc);
        if (closed) closed(true);
      };
      // An autosave that started meanwhile is on its way: the status tells how it ended.
      const document_info* record = info(doc);
      if (record && record->autosaving)
        return after_autosave(doc, [remove](const document::save_result&) { remove(); });
      remove();
    } else if (closed) {
      closed(false);
    }
  };
  ui().confirm_close_document(shown_name(*doc), lifetime_.guard(answered));
}

void multi_document_manager::close_all(callback done) {
  const run r = std::make_shared<save_all_run>();
  save_all_round(r, [this, r, done](bool saved) {
    if (!saved) return call(done, false);
    close_next(r, done);
  });
}

// One document after the other: one that is autosaving is closed when its autosave ends,
// and only then is the next one taken. A document the user keeps open ends the chain. Only
// the edits the user gave up are closed as they are: what changed since save_all saved it
// is saved again, or asked about, as a close without force does.
void multi_document_manager::close_next(const run& r, callback done) {
  if (documents_.empty()) return call(done, true);
  document* doc = documents_.front().get();
  close_document(doc, r->given_up.contains(doc), [this, r, done](bool closed) {
    if (!closed) return call(done, false);
    close_next(r, done);
  });
}

}  // namespace varnex
