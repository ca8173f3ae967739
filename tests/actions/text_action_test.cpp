/*
 * Checks the text action as a plain value holder: the defaults of a new record, the passage of
 * every field through constructor, getters and set, and the two mappings from an action's access
 * mode to document access and chat context. No event loop or agent is involved.
 */
#include "actions/text_action.h"

#include <gtest/gtest.h>

#include <tuple>

using varnex::action_type;
using varnex::app_icon;
using varnex::text_action;
using varnex::text_action_access_mode;
using varnex::text_action_info;
using varnex::text::doc_access_mode;

TEST(text_action_test, default_record_is_an_empty_rewrite_shown_in_the_toolbar) {
  // Other tests build on these defaults by setting just a name and a prompt, so changing one here
  // shifts what they compare against.
  const text_action_info info;
  EXPECT_TRUE(info.name.empty());
  EXPECT_TRUE(info.prompt.empty());
  EXPECT_FALSE(info.icon.has_value());
  EXPECT_TRUE(info.shortcut.empty());
  EXPECT_TRUE(info.display_in_toolbar);
  EXPECT_EQ(info.type, action_type::rewrite);
  EXPECT_EQ(info.access_mode, text_action_access_mode::none);
}

TEST(text_action_test, holds_every_field_and_set_replaces_them_in_place) {
  // Each value differs from its default, so a field the constructor forgot to store would show.
  text_action action(u"Fix", u"Fix it", app_icon("aGk=", "png"), u"Ctrl+G", false,
                     action_type::insert_after, text_action_access_mode::document_write);
  // A copy, so it still describes the original state after the calls to set below.
  const text_action_info before = action.info();
  EXPECT_EQ(before.name, u"Fix");
  EXPECT_EQ(before.prompt, u"Fix it");
  ASSERT_TRUE(before.icon.has_value());
  EXPECT_EQ(before.icon->base64(), "aGk=");
  EXPECT_EQ(before.icon->format(), "png");
  EXPECT_EQ(action.shortcut(), u"Ctrl+G");
  EXPECT_FALSE(action.display_in_toolbar());
  EXPECT_EQ(action.type(), action_type::insert_after);
  EXPECT_EQ(action.access_mode(), text_action_access_mode::document_write);

  // Its own record leaves it unchanged.
  const text_action* address = &action;
  action.set(action.info());
  EXPECT_EQ(action.info(), before);
  EXPECT_EQ(&action, address);

  // A record without an icon removes the icon.
  text_action_info changed = before;
  changed.icon.reset();
  changed.name = u"";
  action.set(changed);
  EXPECT_FALSE(action.icon().has_value());
  EXPECT_FALSE(action.info().icon.has_value());
  EXPECT_TRUE(action.name().empty());

  // The copy still has its icon and name, so this also shows that a record survives a round trip
  // through a new action.
  const text_action from_record(before);
  EXPECT_EQ(from_record.info(), before);
}

// Chat context and document access are separate grants: context alone opens no document tool,
// while both document modes bring the context along.
TEST(text_action_test, access_mode_maps_to_document_access_and_chat_context) {
  const std::tuple<text_action_access_mode, doc_access_mode, bool> table[] = {
      {text_action_access_mode::none, doc_access_mode::none, false},
      {text_action_access_mode::context, doc_access_mode::none, true},
      {text_action_access_mode::document_read, doc_access_mode::read, true},
      {text_action_access_mode::document_write, doc_access_mode::edit, true},
  };
  for (const auto& [mode, access, context] : table) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(varnex::text_action_doc_access(mode), access);
    EXPECT_EQ(varnex::text_action_uses_chat_context(mode), context);
  }
}
