/*
 * Sets up a cloud document list and its Qt model over a scripted cloud client, with Qt's model
 * tester watching for wrong signals. A test calls load() first, which fills the list and builds
 * the model and the tester; the other helpers use what it made. Requests and the service's answers
 * are separate steps on a virtual loop, so a test can look at the state in between.
 */
#pragma once

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "documents/cloud_document_list.h"
#include "documents/cloud_document_storage.h"
#include "scripted_cloud_client.h"
#include "ui/editor/cloud_document_list_model.h"
#include "virtual_event_queue.h"

namespace varnex::test {

// Counts what QAbstractItemModelTester reports, so that a broken signal fails the test
// that caused it instead of aborting the run.
class model_tester_log {
 public:
  // The handler Qt takes is a plain function without context, so the count is static and is reset
  // here for each new log. The previous handler is kept, to be put back by the destructor.
  model_tester_log() {
    failures_ = 0;
    previous_ = qInstallMessageHandler(&model_tester_log::handle);
  }
  ~model_tester_log() { qInstallMessageHandler(previous_); }
  static int failures() { return failures_; }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // The tester's reports carry "FAIL" in their text; other messages are dropped while this
    // handler is installed.
    if (type != QtDebugMsg && type != QtInfoMsg && text.contains("FAIL")) {
      ++failures_;
      ADD_FAILURE() << text.toStdString();
    }
  }
  static inline int failures_ = 0;
  QtMessageHandler previous_ = nullptr;
};

// A cloud document list over the scripted cloud client on virtual time, and the model over
// it under Qt's model tester.
class document_list_fixture : public testing::Test {
 protected:
  using item = cloud_document_list_item;
  using model_type = ui::cloud_document_list_model;
  using mode = model_type::sort_mode;

  void load(const std::vector<wstring>& names) {
    std::vector<net::cloud_client::document> docs;
    for (std::size_t i = 0; i < names.size(); ++i)
      docs.push_back(cloud_record(static_cast<std::int32_t>(i + 1), names[i]));
    list = std::make_unique<cloud_document_list>(
        loop.queue, std::make_unique<cloud_document_storage>(cloud, loop.queue), [] {});
    cloud.script("get_documents", scripted_cloud_client::ok(std::move(docs)));
    // Delivers the documents before the model is built, so the model starts with its rows in
    // place.
    loop.run_pending();
    model = std::make_unique<model_type>(*list);
    tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
  }

  // Takes things down against the order of use: the tester watches the model, and the model refers
  // to the list.
  void TearDown() override {
    tester.reset();
    model.reset();
    list.reset();
  }

  item* at(std::size_t i) const { return list->items()[i].get(); }

  std::vector<std::string> rows() const {
    std::vector<std::string> names;
    for (int r = 0; r < model->rowCount(); ++r)
      names.push_back(model->index(r, 0).data().toString().toStdString());
    return names;
  }

  // A document created through the list, answered by the service with this name.
  item* create(std::int32_t id, const wstring& name) {
    item* made = nullptr;
    // The callback fills made when the loop runs, so h and made have to stay in scope until then.
    auto h = list->create(name, {}, [&](const async::async_result<item*>& r) { made = r.value(); });
    cloud.script("create_document", scripted_cloud_client::ok(cloud_record(id, name)));
    loop.run_pending();
    return made;
  }

  bool rename_row(int row, const QString& name) {
    return model->setData(model->index(row, 0), name, Qt::EditRole);
  }

  // The name is the service's answer and may differ from the one rename_row() asked for.
  void answer_rename(std::int32_t id, const wstring& name) {
    cloud.script("update_document", scripted_cloud_client::ok(cloud_record(id, name)));
    loop.run_pending();
  }

  model_tester_log tester_log;
  virtual_event_loop loop;
  scripted_cloud_client cloud{loop.queue};
  std::unique_ptr<cloud_document_list> list;
  std::unique_ptr<model_type> model;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace varnex::test
