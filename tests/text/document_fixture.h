/*
 * Gives document tests a document, a log and a popup whose reactions can be followed. A test loads
 * its lines, starts recording if it needs to, then types or moves the caret and compares the text
 * and the log. Popups and recorded signals write to the same log, so their order relative to each
 * other can be checked.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model_signal_log.h"
#include "text/text_document.h"
#include "text/text_popup.h"

namespace penlark_test {

using tmvc::position;
using tmvc::range;
using varnex::text::text_document;

// Cuts each unit down to one char, so the result is readable for ASCII text only.
inline std::string narrow(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// A popup with the usual following rules: an insert strictly inside it or an erase that
// overlaps it removes it; otherwise it moves with the text. It can be told to refuse every
// edit, and it records what it saw.
class test_popup : public varnex::text::text_action_result {
 public:
  test_popup(text_document* doc, tmvc::range r, std::vector<std::string>* log = nullptr)
      : text_action_result(r), doc_(doc), log_(log) {}

  bool refuse = false;

  bool handle_insert(const tmvc::range& inserted) override {
    if (log_) log_->push_back("popup insert " + to_string(inserted));
    const tmvc::range r = this->range();
    // False gives the popup up, true keeps it. For a popup over columns 5 to 8, an insert at 6
    // removes it, one at 5 moves it and one at 8 leaves it as it is.
    if (refuse || (r.start < inserted.start && inserted.start < r.end)) return false;
    if (inserted.start >= r.end) return true;
    const auto move = [&](position p) {
      return position{p.line + inserted.end.line - inserted.start.line,
                      p.line == inserted.start.line
                          ? p.column + inserted.end.column - inserted.start.column
                          : p.column};
    };
    // An empty popup (a point) moves with text inserted before it.
    if (r.empty()) {
      set_range({move(r.start), move(r.end)});
      return true;
    }
    set_range({inserted.start <= r.start ? move(r.start) : r.start, move(r.end)});
    return true;
  }

  bool handle_erase(const tmvc::range& erased) override {
    if (log_) log_->push_back("popup erase " + to_string(erased));
    const tmvc::range r = this->range();
    // Touching isn't overlapping: for a popup over columns 5 to 8, erasing 2 to 5 or 8 to 10 keeps
    // it.
    if (refuse || (erased.start < r.end && r.start < erased.end)) return false;
    if (r.end <= erased.start) return true;
    // Erasing from 1:4 to 3:2 takes position 3:6 to 1:8, since 6 - 2 + 4 = 8. Positions on later
    // lines keep their column.
    const auto map = [&](position p) {
      if (p <= erased.start) return p;
      if (p <= erased.end) return erased.start;
      return position{p.line - (erased.end.line - erased.start.line),
                      p.line == erased.end.line ? p.column - erased.end.column + erased.start.column
                                                : p.column};
    };
    set_range({map(r.start), map(r.end)});
    return true;
  }

  // Accepting keeps the text; rejecting erases the range in one transaction.
  void accept() override { doc_->remove_popup(this); }
  void reject() override {
    // The document and range are copied first, so that nothing after the removal has to read this
    // object. The removal comes before the erase, which would otherwise overlap this very popup.
    text_document* doc = doc_;
    const tmvc::range r = this->range();
    auto self = doc->remove_popup(this);
    auto t = doc->begin_transaction();
    t.erase_characters(r);
  }

 private:
  text_document* doc_;
  std::vector<std::string>* log_;
};

class document_fixture : public ::testing::Test {
 protected:
  text_document doc;
  std::vector<std::string> log;

  // Loads the lines as a fresh, unmodified document.
  void load(const std::vector<std::u16string_view>& lines) {
    std::u16string text;
    bool first = true;
    for (auto l : lines) {
      if (!first) text += u'\n';
      text += l;
      first = false;
    }
    doc.set_plain_text(text);
    // Comes after the text is set, so that loading itself doesn't count as a change.
    doc.set_modified(false);
  }

  std::u16string text() const { return doc.plain_text(); }

  void type(std::u16string_view s) {
    // Goes unit by unit, so a surrogate pair arrives as two separate calls.
    for (char16_t c : s) {
      if (c == u'\n')
        doc.do_enter(false, false, false);
      else
        doc.do_char(c);
    }
  }

  void caret(position anchor, position pos) { doc.set_pos_and_anchor(anchor, pos); }
  void caret(position pos) { doc.set_pos_move_anchor(pos); }

  test_popup* add_popup(range r) {
    auto p = std::make_unique<test_popup>(&doc, r, &log);
    // Taken before the move, which leaves the unique pointer null. The document owns the popup
    // from then on, and the pointer is valid only as long as the popup lives.
    test_popup* raw = p.get();
    doc.add_popup(std::move(p));
    return raw;
  }

  // Starts recording the document's signals into `log`.
  void record() {
    // Call it once per test, as a second call would connect everything again and double the
    // entries.
    record_model_signals(doc, log, conns_);
    const auto plain = [this](auto& sig, const char* name) {
      conns_.emplace_back(sig.connect([this, name] { log.push_back(name); }));
    };
    plain(doc.selection_changed, "selection_changed");
    plain(doc.can_undo_changed, "can_undo_changed");
    plain(doc.can_redo_changed, "can_redo_changed");
    plain(doc.text_changed, "text_changed");
    conns_.emplace_back(doc.popup_added.connect(
        [this](varnex::text::text_popup*) { log.push_back("popup_added"); }));
    conns_.emplace_back(doc.popup_removed.connect(
        [this](varnex::text::text_popup*) { log.push_back("popup_removed"); }));
    conns_.emplace_back(doc.modified_changed.connect(
        [this](bool m) { log.push_back(m ? "modified_changed true" : "modified_changed false"); }));
  }

  std::size_t undo_entries() const { return doc.history().undo_size(); }

 private:
  // Declared last and so destroyed first: the slots are disconnected before the log they write to
  // and the document go away.
  std::vector<boost::signals2::scoped_connection> conns_;
};

}  // namespace penlark_test
