#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "documents/document_manager.h"

namespace varnex::test {

// The document managers' user interface for tests: every question and message goes into
// `log` as one line; a question takes the next scripted answer at once, or, when none is
// scripted, is held until the test answers it with one of the `answer_*` calls.
class scripted_document_manager_ui : public document_manager_ui {
 public:
  std::vector<std::string> log;

  std::deque<bool> remove_answers;
  std::deque<std::pair<wstring, bytes>> upload_answers;
  std::deque<close_action> close_answers;
  std::deque<std::filesystem::path> save_as_answers;
  std::deque<close_action> exit_answers;

  std::deque<std::function<void(bool)>> held_removes;
  std::deque<std::function<void(wstring, bytes)>> held_uploads;
  std::deque<std::function<void(close_action)>> held_closes;
  std::deque<std::function<void(std::filesystem::path)>> held_save_as;
  std::deque<std::function<void(close_action)>> held_exits;

  void show_create_document_error(const wstring& message) override {
    log.push_back("create error: " + to_utf8(message));
  }
  void show_open_file_error(const wstring& message) override {
    log.push_back("open error: " + to_utf8(message));
  }
  void show_load_document_error(const wstring& message) override {
    log.push_back("load error: " + to_utf8(message));
  }
  void confirm_remove_document(const wstring& name,
                               const std::function<void(bool)>& answer) override {
    log.push_back("remove? " + to_utf8(name));
    ask(remove_answers, held_removes, answer);
  }
  void select_upload_document(const std::function<void(wstring, bytes)>& answer) override {
    log.push_back("upload?");
    if (upload_answers.empty()) return held_uploads.push_back(answer);
    auto [name, content] = std::move(upload_answers.front());
    upload_answers.pop_front();
    answer(std::move(name), std::move(content));
  }
  void save_document_content(const wstring& name, const bytes& content) override {
    log.push_back("store " + to_utf8(name) + ": " +
                  std::string(reinterpret_cast<const char*>(content.data()), content.size()));
  }
  void confirm_close_document(const wstring& name,
                              const std::function<void(close_action)>& answer) override {
    log.push_back("close? " + to_utf8(name));
    ask(close_answers, held_closes, answer);
  }
  void pick_save_as_path(const wstring& name,
                         const std::function<void(std::filesystem::path)>& answer) override {
    log.push_back("save as? " + to_utf8(name));
    ask(save_as_answers, held_save_as, answer);
  }
  void show_save_error(const wstring& message) override {
    log.push_back("save error: " + to_utf8(message));
  }
  void confirm_save_all_on_exit(int unsaved,
                                const std::function<void(close_action)>& answer) override {
    log.push_back("save all? " + std::to_string(unsaved));
    ask(exit_answers, held_exits, answer);
  }

  // Answers the oldest held question of its kind.
  template <typename Callback, typename Answer>
  static void answer_held(std::deque<Callback>& held, Answer value) {
    Callback cb = std::move(held.front());
    held.pop_front();
    cb(std::move(value));
  }

 private:
  template <typename Answer, typename Callback>
  static void ask(std::deque<Answer>& answers, std::deque<Callback>& held, const Callback& cb) {
    if (answers.empty()) return held.push_back(cb);
    Answer a = std::move(answers.front());
    answers.pop_front();
    cb(std::move(a));
  }
};

}  // namespace varnex::test
