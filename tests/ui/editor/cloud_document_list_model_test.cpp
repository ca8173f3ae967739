#include "ui/editor/cloud_document_list_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "document_list_fixture.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using varnex::wstring;
using varnex::test::scripted_cloud_client;

class cloud_document_list_model_test : public varnex::test::document_list_fixture {};

TEST_F(cloud_document_list_model_test, an_empty_list_has_no_rows_and_no_valid_index) {
  load({});
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(model->columnCount(), 1);
  EXPECT_FALSE(model->index(0, 0).isValid());
  EXPECT_FALSE(model->index(-1, 0).isValid());
}

TEST_F(cloud_document_list_model_test, rows_follow_the_mode_by_utf16_code_unit) {
  // Two of "Same" (ids 4 and 5) show that equal names keep their order. U+1D49C is the pair
  // D835 DC9C, so it comes before U+FB01 by code unit, though not by code point.
  load({u"Banana", u"apple", u"Apple", u"Same", u"Same", u"\U0001D49C", u"\uFB01", u"App"});
  const auto id_order = [&] {
    std::string ids;
    for (int r = 0; r < model->rowCount(); ++r)
      ids += varnex::to_utf8(model->document_at_row(r)->id);
    return ids;
  };
  const struct {
    mode m;
    std::vector<std::string> names;
    std::string ids;
  } cases[] = {
      {mode::name_ascending,
       {"App", "Apple", "Banana", "Same", "Same", "apple", "\U0001D49C", "\uFB01"},
       "83145267"},
      {mode::name_descending,
       {"\uFB01", "\U0001D49C", "apple", "Same", "Same", "Banana", "Apple", "App"},
       "76245138"},
      {mode::none,
       {"Banana", "apple", "Apple", "Same", "Same", "\U0001D49C", "\uFB01", "App"},
       "12345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.m));
    model->set_sort_mode(c.m);
    EXPECT_EQ(model->current_sort_mode(), c.m);
    EXPECT_THAT(rows(), ElementsAreArray(c.names));
    EXPECT_EQ(id_order(), c.ids);
  }
}

// Many names with long common prefixes, duplicates and high code units, against a plain
// stable sort by code unit; then renames moved by name against the same order.
TEST_F(cloud_document_list_model_test, a_large_list_sorts_like_a_stable_sort_by_code_unit) {
  const char16_t alphabet[] = {u'a', u'A', u'b', u'\xe9', u'\xd835', u'\xfb01'};
  std::vector<wstring> names;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 600; ++i) {
    wstring name = i % 3 ? u"Document " : u"";
    for (std::uint32_t n = next() % 5; n > 0; --n)
      name += alphabet[next() % 6];
    names.push_back(name);
  }
  load(names);
  for (mode m : {mode::name_ascending, mode::name_descending}) {
    SCOPED_TRACE(static_cast<int>(m));
    std::vector<const item*> expected;
    for (const auto& it : list->items())
      expected.push_back(it.get());
    std::stable_sort(expected.begin(), expected.end(), [m](const item* a, const item* b) {
      return m == mode::name_ascending ? a->name < b->name : b->name < a->name;
    });
    model->set_sort_mode(m);
    for (int r = 0; r < model->rowCount(); ++r)
      ASSERT_EQ(model->document_at_row(r), expected[static_cast<std::size_t>(r)]) << r;
  }
  // A rename among equal names goes where counting the rows says: before the rows that
  // sort after it and after the ties above its old row.
  model->set_sort_mode(mode::name_ascending);
  for (int round = 0; round < 20; ++round) {
    const int row = static_cast<int>(next() % 600);
    item* it = model->document_at_row(row);
    const wstring name = model->document_at_row(static_cast<int>(next() % 600))->name;
    int expected = 0;
    for (int i = 0; i < 600; ++i) {
      const wstring& other = model->document_at_row(i)->name;
      if (i != row && (other < name || (i < row && other == name))) ++expected;
    }
    const wstring old = std::exchange(it->name, name);
    EXPECT_EQ(model->sorted_insert_row(it, row), expected) << round;
    it->name = old;
  }
}

TEST_F(cloud_document_list_model_test, the_next_mode_cycles_and_the_current_row_stays_on_its_item) {
  load({u"b", u"c", u"a"});
  const QPersistentModelIndex current = model->index(0, 0);  // "b"
  const std::vector<std::vector<std::string>> expected = {
      {"a", "b", "c"}, {"c", "b", "a"}, {"b", "c", "a"}};
  const mode modes[] = {mode::name_ascending, mode::name_descending, mode::none};
  QSignalSpy about(model.get(), &QAbstractItemModel::layoutAboutToBeChanged);
  QSignalSpy done(model.get(), &QAbstractItemModel::layoutChanged);
  for (std::size_t i = 0; i < 3; ++i) {
    model->set_next_sort_mode();
    EXPECT_EQ(model->current_sort_mode(), modes[i]);
    EXPECT_EQ(rows(), expected[i]);
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.data().toString(), "b");
  }
  EXPECT_EQ(about.count(), 3);
  EXPECT_EQ(done.count(), 3);
}

TEST_F(cloud_document_list_model_test, a_new_document_is_placed_by_the_mode) {
  load({u"B", u"D"});
  // Newest first: at the top, and still there after the name modes and back.
  create(3, u"New");
  EXPECT_THAT(rows(), ElementsAre("New", "B", "D"));
  model->set_next_sort_mode();
  model->set_next_sort_mode();
  model->set_next_sort_mode();
  EXPECT_THAT(rows(), ElementsAre("New", "B", "D"));

  // By name, before the documents of an equal name.
  model->set_sort_mode(mode::name_ascending);
  item* c = create(4, u"C");
  item* b2 = create(5, u"B");
  EXPECT_THAT(rows(), ElementsAre("B", "B", "C", "D", "New"));
  EXPECT_EQ(model->document_at_row(0), b2);
  EXPECT_EQ(model->document_at_row(2), c);
  model->set_sort_mode(mode::name_descending);
  item* d2 = create(6, u"D");
  EXPECT_THAT(rows(), ElementsAre("New", "D", "D", "C", "B", "B"));
  EXPECT_EQ(model->document_at_row(1), d2);
}

// The service's order is one: what the name modes showed meanwhile changes nothing in it.
TEST_F(cloud_document_list_model_test, the_service_order_outlasts_the_name_modes) {
  load({u"B", u"D"});
  create(3, u"New");
  // Made, or saved, while sorted by name: the service's order has it at the top all the same.
  model->set_sort_mode(mode::name_ascending);
  create(7, u"A");
  auto save = list->save(at(1), {}, [](const auto&) {});
  cloud.script("save_document", scripted_cloud_client::ok(varnex::test::cloud_record(2, u"D")));
  loop.run_pending();
  EXPECT_THAT(rows(), ElementsAre("A", "B", "D", "New"));
  // One deleted meanwhile is gone from that order too.
  auto del = list->delete_document(at(0), [](const auto&) {});
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  model->set_sort_mode(mode::none);
  EXPECT_THAT(rows(), ElementsAre("D", "A", "New"));
}

TEST_F(cloud_document_list_model_test, a_changed_document_moves_to_its_place) {
  // The rows C (time 1), D (time 9), A (time 5) in mode none; a rename keeps A's time, and
  // one document (D) is newer, so A goes to row 1.
  load({u"C", u"D", u"A"});
  at(0)->time = 1;
  at(1)->time = 9;
  at(2)->time = 5;
  QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);
  QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
  const QPersistentModelIndex a = model->index(2, 0);
  ASSERT_TRUE(rename_row(2, "A2"));
  answer_rename(3, u"A2");
  EXPECT_THAT(rows(), ElementsAre("C", "A2", "D"));
  EXPECT_EQ(a.row(), 1);
  EXPECT_EQ(moved.count(), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);

  // A saved document is the newest: row 0.
  auto save = list->save(at(1), {}, [](const auto&) {});
  cloud.script("save_document", scripted_cloud_client::ok(varnex::test::cloud_record(2, u"D")));
  loop.run_pending();
  EXPECT_THAT(rows(), ElementsAre("D", "C", "A2"));

  // By name, a renamed document moves to its new place; one already there does not move.
  model->set_sort_mode(mode::name_ascending);
  EXPECT_THAT(rows(), ElementsAre("A2", "C", "D"));
  ASSERT_TRUE(rename_row(0, "E"));
  answer_rename(3, u"E");
  EXPECT_THAT(rows(), ElementsAre("C", "D", "E"));
  moved.clear();
  ASSERT_TRUE(rename_row(0, "Ca"));
  answer_rename(1, u"Ca");
  EXPECT_THAT(rows(), ElementsAre("Ca", "D", "E"));
  EXPECT_EQ(moved.count(), 0);
}

TEST_F(cloud_document_list_model_test, a_removed_document_leaves_its_row) {
  load({u"A", u"B", u"C"});
  const QPersistentModelIndex c = model->index(2, 0);
  auto del = list->delete_document(at(1), [](const auto&) {});
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  EXPECT_THAT(rows(), ElementsAre("A", "C"));
  EXPECT_EQ(c.row(), 1);
}

TEST_F(cloud_document_list_model_test, a_rename_sends_the_trimmed_new_name_only) {
  load({u"Doc"});
  const struct {
    QString typed;
    bool sent;
  } cases[] = {{"", false}, {"   ", false}, {"Doc", false}, {" Doc\t", false}, {"  X  ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_EQ(rename_row(0, c.typed), c.sent);
  }
  EXPECT_FALSE(model->setData(model->index(0, 0), "Y", Qt::DisplayRole));
  const auto calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args["name"], "X");
  // The row changes once the service has stored the name.
  EXPECT_THAT(rows(), ElementsAre("Doc"));
  answer_rename(1, u"X");
  EXPECT_THAT(rows(), ElementsAre("X"));
}

// The service may store the first name before a second rename is asked for, so the first is
// never abandoned: the second waits for it and goes with the latest name.
TEST_F(cloud_document_list_model_test,
       a_second_rename_waits_for_the_first_and_takes_the_latest_name) {
  load({u"Doc", u"Other"});
  cloud.script("update_document", scripted_cloud_client::held(scripted_cloud_client::ok(
                                      varnex::test::cloud_record(1, u"First"))));
  ASSERT_TRUE(rename_row(0, "First"));
  loop.run_pending();
  ASSERT_TRUE(rename_row(0, "Second"));
  ASSERT_TRUE(rename_row(0, "Third"));
  // Another document's rename goes at once.
  ASSERT_TRUE(rename_row(1, "Other 2"));
  loop.run_pending();
  auto calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args["name"], "Other 2");

  EXPECT_TRUE(cloud.release("update_document"));
  loop.run_pending();
  EXPECT_EQ(model->index(0, 0).data().toString(), "First");
  calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].args["name"], "Third");
  answer_rename(2, u"Other 2");
  answer_rename(1, u"Third");
  EXPECT_THAT(rows(), ElementsAre("Third", "Other 2"));
  EXPECT_EQ(cloud.calls_of("update_document").size(), 3u);

  // Back to the stored name while a rename is on its way: the stored name wins again.
  cloud.script("update_document", scripted_cloud_client::held(scripted_cloud_client::ok(
                                      varnex::test::cloud_record(1, u"Fourth"))));
  ASSERT_TRUE(rename_row(0, "Fourth"));
  loop.run_pending();
  ASSERT_TRUE(rename_row(0, "Third"));
  EXPECT_TRUE(cloud.release("update_document"));
  loop.run_pending();
  calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].args["name"], "Third");
}

TEST_F(cloud_document_list_model_test, a_refused_rename_is_reported_and_the_row_keeps_its_name) {
  load({u"Doc"});
  std::vector<std::string> reported;
  model->rename_failed.connect(
      [&](const wstring& error) { reported.push_back(varnex::to_utf8(error)); });
  cloud.script("update_document",
               scripted_cloud_client::held(scripted_cloud_client::failure(u"Name <b>taken</b>")));
  ASSERT_TRUE(rename_row(0, "Mine"));
  loop.run_pending();
  ASSERT_TRUE(rename_row(0, "Later"));
  EXPECT_TRUE(cloud.release("update_document"));
  loop.run_pending();
  EXPECT_THAT(reported, ElementsAre("Name <b>taken</b>"));
  EXPECT_THAT(rows(), ElementsAre("Doc"));
  // The later name still goes.
  const auto calls = cloud.calls_of("update_document");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args["name"], "Later");
  answer_rename(1, u"Later");
  EXPECT_THAT(rows(), ElementsAre("Later"));
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(cloud_document_list_model_test, a_document_deleted_during_its_rename_is_left_alone) {
  load({u"Doc", u"Other"});
  std::vector<std::string> reported;
  model->rename_failed.connect(
      [&](const wstring& error) { reported.push_back(varnex::to_utf8(error)); });
  cloud.script("update_document",
               scripted_cloud_client::held(scripted_cloud_client::failure(u"Gone")));
  ASSERT_TRUE(rename_row(0, "Mine"));
  loop.run_pending();
  ASSERT_TRUE(rename_row(0, "Later"));
  auto del = list->delete_document(at(0), [](const auto&) {});
  cloud.script("delete_document", scripted_cloud_client::ok(true));
  loop.run_pending();
  EXPECT_THAT(rows(), ElementsAre("Other"));
  EXPECT_TRUE(cloud.release("update_document"));
  loop.run_pending();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(cloud.calls_of("update_document").size(), 1u);
}

TEST_F(cloud_document_list_model_test, flags_and_roles) {
  load({u"<b>Doc</b>"});
  const QModelIndex i = model->index(0, 0);
  EXPECT_EQ(model->flags(i), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
  EXPECT_EQ(i.data(Qt::DisplayRole).toString(), "<b>Doc</b>");
  EXPECT_EQ(i.data(Qt::EditRole).toString(), "<b>Doc</b>");
  EXPECT_FALSE(i.data(Qt::ToolTipRole).isValid());
  EXPECT_FALSE(model->parent(i).isValid());
  EXPECT_EQ(model->rowCount(i), 0);
  EXPECT_EQ(model->columnCount(i), 0);
  EXPECT_FALSE(model->index(0, 1).isValid());
}

}  // namespace
