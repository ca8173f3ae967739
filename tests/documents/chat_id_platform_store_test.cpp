// The chat-id keys of local files in the platform's own settings store, which folds repeated
// slashes and treats a backslash as a separator: paths that differ only there must still
// keep chats of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/loadable_file_ai_text_document.h"
#include "ui/qt_settings_storage.h"

namespace {

class platform_store_test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QCoreApplication::setOrganizationName("Quorlan Labs");
    QCoreApplication::setApplicationName("penlark-documents-tests");
  }
  QTemporaryDir dir;
};

TEST_F(platform_store_test, paths_differing_in_separators_keep_their_own_chats) {
  const std::vector<std::filesystem::path> paths = {"/tmp/a.txt", "/tmp//a.txt", "//tmp/a.txt",
                                                    "/tmp\\a.txt", "/tmp/a.txt/"};
  {
    varnex::ui::qt_settings_storage store;
    for (std::size_t i = 0; i < paths.size(); ++i)
      store.write_string(varnex::chat_id_settings_key(paths[i]), "chat-" + std::to_string(i));
  }
  varnex::ui::qt_settings_storage again;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(again.read(varnex::chat_id_settings_key(paths[i]), std::string()),
              "chat-" + std::to_string(i))
        << paths[i];
  }
}

// What the keys guard against: the store itself maps these two raw keys to one entry.
TEST_F(platform_store_test, the_store_folds_raw_slashes) {
  varnex::ui::qt_settings_storage store;
  store.write_string("file_documents//tmp//a.txt/chat_id", "one");
  EXPECT_EQ(store.read("file_documents//tmp/a.txt/chat_id", std::string()), "one");
}

}  // namespace
