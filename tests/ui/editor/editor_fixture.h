/*
 * Runs a text_document_view over a real document, with the view's timers driven by the test. The
 * factory passed to the view makes timers that register with the fake clock, so their callbacks
 * run only inside advance(). A test loads text, calls make_view(), then sends mouse, key, enter
 * and leave events synchronously. The cursor, pointer and key helpers use the view, so make_view()
 * has to come before them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "text/insert_action_result.h"
#include "text/rewrite_action_result.h"
#include "text/text_action.h"
#include "text/text_document.h"
#include "ui/editor/text_document_view.h"
#include "ui/editor/view_timer.h"

namespace penlark_test {

using tmvc::position;
using tmvc::range;
using varnex::text::insert_action_result;
using varnex::text::rewrite_action_result;
using varnex::text::text_action;
using varnex::text::text_document;
using varnex::text::text_rewrite;
using varnex::ui::text_document_view;

// A clock of the test's own for the view's timers: nothing fires until the test moves it.
class fake_clock {
 public:
  // Registers its raw address with the clock and removes it on destruction, so the clock has to
  // outlive its timers.
  class timer : public varnex::ui::view_timer {
   public:
    timer(fake_clock& clock, std::function<void()> on_timeout)
        : clock_(clock), on_timeout_(std::move(on_timeout)) {
      clock_.timers_.push_back(this);
    }
    ~timer() override { std::erase(clock_.timers_, this); }
    // Starting an active timer re-arms it: start(300) at 100 is due at 400, and another start(300)
    // at 250 moves that to 550.
    void start(int ms) override {
      due_ = clock_.now_ + ms;
      active_ = true;
      interval_ = ms;
    }
    void stop() override { active_ = false; }
    bool is_active() const override { return active_; }
    int interval() const { return interval_; }

   private:
    friend class fake_clock;
    fake_clock& clock_;
    std::function<void()> on_timeout_;
    long due_ = 0;
    int interval_ = 0;
    bool active_ = false;
  };

  varnex::ui::view_timer_factory factory() {
    return [this](QObject*, std::function<void()> on_timeout) {
      return std::make_unique<timer>(*this, std::move(on_timeout));
    };
  }

  // Moves the clock on, firing each timer that falls due on the way at its own time.
  void advance(long ms) {
    const long until = now_ + ms;
    // Looks for the earliest due timer afresh after each callback, since a callback may start,
    // stop or destroy timers. From 0, advance(100) fires a timer due at 30, and if that callback
    // starts one for 50 ms, it fires at 80 in the same call. On equal times the one registered
    // first wins.
    for (;;) {
      timer* next = nullptr;
      for (timer* t : timers_)
        if (t->active_ && t->due_ <= until && (!next || t->due_ < next->due_)) next = t;
      if (!next) break;
      now_ = next->due_;
      // Cleared before the callback, so each start fires once and a start() made inside the
      // callback stays in force.
      next->active_ = false;
      next->on_timeout_();
    }
    now_ = until;
  }
  long now() const { return now_; }

 private:
  long now_ = 0;
  std::vector<timer*> timers_;
};

class editor_fixture : public ::testing::Test {
 protected:
  text_document doc;
  fake_clock clock;
  // Declared last so that it is destroyed first, while the document and clock it refers to still
  // exist.
  std::unique_ptr<text_document_view> view;

  void load(std::u16string_view text) {
    doc.set_plain_text(std::u16string(text));
    doc.set_modified(false);
  }

  void make_view(QSize size = {900, 500}) {
    view = std::make_unique<text_document_view>(doc, clock.factory());
    view->resize(size);
    view->show();
    QCoreApplication::processEvents();
  }

  // The viewport point at the centre of the character at p.
  QPoint char_center(position p) const {
    // Averages the left edges of the cursor before and after the character: edges at 10 and 18
    // give 14. The character after p must be on the same visual line, or the second edge belongs
    // to another line.
    QTextCursor c = cursor_at(p);
    const QRect left = view->cursorRect(c);
    c.movePosition(QTextCursor::NextCharacter);
    const QRect right = view->cursorRect(c);
    return {(left.left() + right.left()) / 2, left.center().y()};
  }

  QTextCursor cursor_at(position p) const {
    QTextCursor c(view->document());
    c.setPosition(view->document()->findBlockByNumber(int(p.line)).position() + int(p.column));
    return c;
  }

  // A pointer move over the viewport, with the platform cursor put there too.
  void move_to(QPoint at) {
    QCursor::setPos(view->viewport()->mapToGlobal(at));
    QMouseEvent e(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &e);
  }

  void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
  }
  void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &e);
  }

  bool key(int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(view.get(), &press);
    return press.isAccepted();
  }

  // A rewrite result over the whole first line, with the given fragments.
  struct fragment {
    range r;
    std::u16string old_text;
    std::u16string new_text;
  };
  rewrite_action_result* add_rewrite_result(range whole, std::u16string old_text,
                                            const std::vector<fragment>& fragments) {
    auto result = std::make_unique<rewrite_action_result>(&doc, whole, std::move(old_text));
    for (const fragment& f : fragments)
      result->add_rewrite(f.r, f.old_text, f.new_text);
    // Taken before the move, because the document then owns the result; the caller must not delete
    // it.
    rewrite_action_result* raw = result.get();
    doc.add_popup(std::move(result));
    return raw;
  }
};

}  // namespace penlark_test
