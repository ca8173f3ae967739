/*
 * Drives a document and the widget that shows it with long random sequences of steps, and after
 * each one asks mirrors() whether the two still agree. run_seeds seeds the generator, loads a
 * text, builds the view and calls step(), which picks one kind of action by weight. Actions draw
 * their positions and texts from the shared generator and record themselves through note(), which
 * feeds both the failure message and the count of covered kinds. A second fixture repeats the run
 * with the smallest line chunks.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/insert_action_result.h"
#include "text/rewrite_action_result.h"
#include "text/text_action.h"
#include "tmvc/text_algorithms.h"
#include "view_fixture.h"

namespace penlark_test {
namespace {

using varnex::text::insert_action_result;
using varnex::text::rewrite_action_result;
using varnex::text::text_action_result;
using varnex::text::text_rewrite;

// Random sequences of document edits, typing and movement keys, mouse clicks, undo and redo,
// and accepted or rejected action results, through the document and through the widget.
// After every step the widget shows exactly the document's text and selection.
class mirror_property : public view_fixture {
 protected:
  std::mt19937 rng;
  std::vector<std::string> trail;  // the steps so far, for the failure message

  // Gives a value from 0 to n - 1. Zero is handled apart because n - 1 would wrap around to the
  // largest value.
  std::uint64_t below(std::uint64_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
  }
  bool chance(int percent) { return below(100) < std::uint64_t(percent); }

  position any_position() {
    const std::uint64_t line = below(doc.lines_size());
    // The column may be the line's end, hence the + 1. It counts UTF-16 units, so it can fall
    // inside a surrogate pair, such as column 1 of a line that holds only U+1F600.
    return {line, below(doc.line_size(line) + 1)};
  }

  range any_range() {
    position a = any_position();
    // At least three in ten ranges are empty, so edits without a selection stay frequent.
    position b = chance(30) ? a : any_position();
    if (b < a) std::swap(a, b);
    return {a, b};
  }

  std::u16string any_text(std::size_t max_size) {
    static const std::u16string pieces[] = {u"a",          u"b",      u"word",   u" ",      u"\n",
                                            u"\u00e9",     u"\u00df", u"\u00a0", u"\u3000", u"\t",
                                            u"\U0001F600", u"x\ny",   u"{",      u"}"};
    std::u16string out;
    // n is at least 1, so the text is not empty. Whole pieces are appended, so the result can pass
    // n by up to three units, as when "word" is added one short of it.
    const std::size_t n = 1 + below(max_size);
    while (out.size() < n)
      out += pieces[below(std::size(pieces))];
    return out;
  }

  std::map<std::string, int> seen;  // how often each kind of step ran, over all seeds

  // The first word of the message is the kind under which the step is counted: "insert at" and
  // "insert result" both count as "insert". The test at the end looks these words up, so rewording
  // a message can break its coverage check.
  void note(std::string s) {
    seen[s.substr(0, s.find_first_of(" '"))]++;
    trail.push_back(std::move(s));
  }

  void edit_through_the_document() {
    switch (below(4)) {
      case 0: {
        const position p = any_position();
        note("insert at " + to_string(p));
        doc.insert(p, any_text(8));
        break;
      }
      case 1: {
        const range r = any_range();
        note("erase " + to_string(r.start) + "-" + to_string(r.end));
        doc.erase(r);
        break;
      }
      case 2: {
        const range r = any_range();
        note("paste over " + to_string(r.start) + "-" + to_string(r.end));
        // The range is selected first so that the paste goes over it; an empty range leaves just a
        // caret.
        doc.set_pos_and_anchor(r.start, r.end);
        doc.paste(any_text(6));
        break;
      }
      default: {
        // An overwrite refuses to start inside a surrogate pair: start in front of it.
        const position p = tmvc::snap_out_of_pair(doc.model(), any_position(), false);
        note("overwrite in place at " + to_string(p));
        doc.replace(p, u"OV");
        break;
      }
    }
  }

  void key_through_the_widget() {
    struct k {
      int key;
      Qt::KeyboardModifiers mods;
    };
    static const k keys[] = {
        {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_PageUp, Qt::ShiftModifier},
        {Qt::Key_Right, Qt::ControlModifier},
        {Qt::Key_Left, Qt::ControlModifier},
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Insert, Qt::NoModifier},
        {Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_Down, Qt::AltModifier},
    };
    // Nearly half of the keyboard steps type a character; the others press a key from the table.
    if (chance(45)) {
      static const QString typed[] = {"a", "Z", " ", "\u00e9", "}", "{", "1"};
      const QString t = typed[below(std::size(typed))];
      note("type '" + t.toStdString() + "'");
      type(t);
      return;
    }
    const k& pick = keys[below(std::size(keys))];
    note("key " + std::to_string(pick.key) + " mods " + std::to_string(int(pick.mods)));
    key(pick.key, pick.mods);
  }

  void standard_key() {
    static const QKeySequence::StandardKey keys[] = {QKeySequence::Undo,
                                                     QKeySequence::Redo,
                                                     QKeySequence::SelectAll,
                                                     QKeySequence::Cut,
                                                     QKeySequence::Paste,
                                                     QKeySequence::Copy,
                                                     QKeySequence::MoveToNextLine,
                                                     QKeySequence::SelectPreviousLine,
                                                     QKeySequence::MoveToEndOfLine,
                                                     QKeySequence::SelectStartOfLine};
    const auto k = keys[below(std::size(keys))];
    note("standard key " + std::to_string(int(k)));
    key(k);
  }

  void mouse_through_the_widget() {
    const QRect area = view->viewport()->rect();
    const QPoint at(int(below(std::uint64_t(area.width()))),
                    int(below(std::uint64_t(area.height()))));
    note("click at " + std::to_string(at.x()) + "," + std::to_string(at.y()));
    if (chance(20)) {
      mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    } else {
      // The drag stays at the height of the press and moves only sideways.
      mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      if (chance(50)) {
        const QPoint to(int(below(std::uint64_t(area.width()))), at.y());
        // Qt reports a move with no button as its cause and the held buttons in the last argument;
        // the release below is the reverse, with the left button as cause and none held.
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
      }
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }

  void input_method() {
    QInputMethodEvent e;
    e.setCommitString(QString::fromStdU16String(any_text(3)));
    note("input method commit");
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(view.get(), &e);
  }

  // Makes the text change first and then attaches a popup to the range it produced, so that
  // settle_result has something to accept or reject.
  void add_result() {
    if (chance(50)) {
      const position p = any_position();
      const bool after = chance(30);
      std::u16string text = (after ? u"\n\n" : u"") + any_text(6);
      range r;
      {
        // The inner block ends the transaction before the popup for its range is added.
        auto t = doc.begin_transaction();
        r = t.insert_characters(p, text);
      }
      note("insert result at " + to_string(p));
      doc.add_popup(std::make_unique<insert_action_result>(&doc, r, after));
      return;
    }
    const range r = any_range();
    const std::u16string old = tmvc::characters_str(doc, r);
    std::u16string fresh = old;
    // Up to three random replacements turn the old text into one that shares parts with it. A
    // count that runs past the end is cut off by std::u16string.
    for (int i = 0; i < 3 && !fresh.empty(); ++i)
      fresh.replace(below(fresh.size()), 1 + below(3), any_text(4));
    // Only an empty range gets here with no text, since each replacement puts in at least one
    // character.
    if (fresh.empty()) fresh = any_text(5);
    range inserted;
    {
      auto t = doc.begin_transaction();
      t.erase_characters(r);
      inserted = t.insert_characters(r.start, fresh);
    }
    note("rewrite result over " + to_string(r.start) + "-" + to_string(r.end));
    doc.add_popup(rewrite_action_result::from_difference(&doc, inserted, old));
  }

  void settle_result() {
    std::vector<text_action_result*> results;
    // Popups of other types are skipped. The pointers are borrowed from the document and serve for
    // one action only, because accepting or rejecting may change the list.
    for (const auto& p : doc.popups())
      if (auto* r = dynamic_cast<text_action_result*>(p.get())) results.push_back(r);
    // With nothing to settle the step adds a result, so it still does something and later steps
    // find one.
    if (results.empty()) return add_result();
    // Accepting all and rejecting all get one draw in ten each; the rest settle a single result or
    // one fragment of a rewrite.
    const int what = int(below(10));
    if (what == 0) {
      note("accept all");
      return doc.accept_all();
    }
    if (what == 1) {
      note("reject all");
      return doc.reject_all();
    }
    text_action_result* r = results[below(results.size())];
    auto* rewrite = dynamic_cast<rewrite_action_result*>(r);
    if (rewrite && !rewrite->rewrite_list().empty() && chance(60)) {
      const auto list = rewrite->rewrite_list();
      text_rewrite* f = list[below(list.size())];
      const bool reject = chance(60);
      note(reject ? "reject fragment" : "accept fragment");
      return reject ? f->reject() : f->accept();
    }
    const bool reject = chance(60);
    note(reject ? "reject result" : "accept result");
    reject ? r->reject() : r->accept();
  }

  void step() {
    // The number of case labels is the weight: of 20 draws, 5 go to keys, 3 to document edits and
    // 2 to settling results, which the default takes.
    switch (below(20)) {
      case 0:
      case 1:
      case 2:
        return edit_through_the_document();
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        return key_through_the_widget();
      case 8:
      case 9:
        return standard_key();
      case 10:
      case 11:
        return mouse_through_the_widget();
      case 12:
        note("document undo");
        return doc.undo();
      case 13:
        note("document redo");
        return doc.redo();
      case 14: {
        const range r = any_range();
        note("select " + to_string(r.start) + "-" + to_string(r.end));
        // Both orders are used, so the caret can stand at either end of the selection.
        return chance(50) ? doc.set_pos_and_anchor(r.end, r.start)
                          : doc.set_pos_and_anchor(r.start, r.end);
      }
      case 15:
        return input_method();
      case 16:
      case 17:
        return add_result();
      default:
        return settle_result();
    }
  }

  std::string last_steps() const {
    std::string out;
    // Shows the last 12 steps. The test on the size keeps the unsigned subtraction from wrapping
    // around while the trail is shorter.
    const std::size_t from = trail.size() > 12 ? trail.size() - 12 : 0;
    for (std::size_t i = from; i < trail.size(); ++i)
      out += "\n  " + trail[i];
    return out;
  }

  // Runs the seeds, checking after every step that the widget shows the document.
  void run_seeds(std::uint32_t seeds) {
    // Gives paste steps a text with a line break before any copy or cut has run.
    QGuiApplication::clipboard()->setText("clip\nboard");
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      // Each seed starts its own sequence. The trail is cleared with it, while the counts in seen
      // go on over all seeds.
      rng.seed(seed);
      trail.clear();
      load(u"The quick brown fox\njumps over\n\nthe lazy dog.");
      doc.set_pos_move_anchor({0, 0});
      // The view is built on a document that already has text, so its first state is checked
      // before any step.
      make_view();
      // Every fourth seed turns wrapping off and every third uses a small window; seed 12 is the
      // first with both.
      if (seed % 4 == 0) view->setLineWrapMode(view_type::NoWrap);
      if (seed % 3 == 0) view->resize(160, 90);  // narrow: long lines wrap, pages are short
      ASSERT_TRUE(mirrors());
      for (int i = 0; i < 400; ++i) {
        step();
        const ::testing::AssertionResult same = mirrors();
        ASSERT_TRUE(same) << "after step " << i << ":" << last_steps();
      }
      // Loading a new text is mirrored too, and so is everything after it.
      load(u"fresh\ntext");
      ASSERT_TRUE(mirrors());
      for (int i = 0; i < 40; ++i) {
        step();
        ASSERT_TRUE(mirrors()) << "after reload step " << i << ":" << last_steps();
      }
      // The widget goes before the popups, and the loop then empties the list, so no result is
      // left over for the next seed.
      view.reset();
      while (!doc.popups().empty())
        doc.remove_popup(doc.popups().front().get());
    }
  }
};

TEST_F(mirror_property, the_widget_always_shows_the_document) {
  run_seeds(24);
  // The run covered every kind of step.
  for (const char* kind : {"insert", "erase", "paste", "overwrite", "type", "key", "standard",
                           "click", "document", "select", "input", "rewrite", "accept", "reject"})
    EXPECT_GT(seen[kind], 20) << kind;
}

// The same with a line index of one line a chunk, so that every edit crosses chunk boundaries.
class mirror_property_small_chunks : public mirror_property {
 protected:
  // googletest calls this before it builds the first fixture object of the suite, so the value is
  // set by then. It is shared static state, so the teardown puts the default back for the suites
  // that follow.
  static void SetUpTestSuite() { chunk_lines = 1; }
  static void TearDownTestSuite() { chunk_lines = text_document::model_type::default_chunk_lines; }
};

TEST_F(mirror_property_small_chunks, the_widget_always_shows_the_document) {
  run_seeds(12);
}

}  // namespace
}  // namespace penlark_test
