/*
 * Supplies the expected canvas and colour for a list of icon names, as data for tests to loop
 * over. Names that share a square canvas and a colour are added in groups, and an icon that fits
 * no group is appended by itself. The table is built anew on each call and returned by value, so
 * callers share no state.
 */
#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <vector>

namespace varnex::test {

// The icons the program names, with the canvas and colour each is drawn on.
struct icon_entry {
  QString name;
  QSizeF canvas;
  QColor color;  // invalid for the multi-colour mark
};

inline std::vector<icon_entry> icon_table() {
  const QColor grey("#666666");
  const QColor blue("#007ACC");
  std::vector<icon_entry> table;
  const auto add = [&](std::initializer_list<const char*> names, qreal side, QColor color) {
    for (const char* name : names)
      table.push_back({name, QSizeF(side, side), color});
  };
  add({"add",
       "remove",
       "up",
       "down",
       "account-settings",
       "logout",
       "close",
       "undo",
       "redo",
       "cut",
       "copy",
       "paste",
       "delete",
       "select-all",
       "search",
       "find-replace",
       "swap-vert",
       "action-add",
       "actions",
       "done-all",
       "remove-done",
       "delete-trash",
       "document-off",
       "send",
       "visibility",
       "visibility-off",
       "check",
       "match-case",
       "match-word",
       "published-with-changes"},
      24, grey);
  // The "-16" is part of the name and not the canvas, which is 20 units wide.
  add({"document-add-16", "upload-16", "document-edit-16", "document-download-16",
       "document-delete-16", "edit-16", "hide-16", "delete-trash-16", "delete-16", "document-16",
       "login-16", "person-add-16", "copy-16", "cut-16", "paste-16", "undo-16", "redo-16",
       "select-all-16"},
      20, grey);
  add({"playlist-remove", "dot-filled"}, 48, grey);
  add({"library-add-blue", "reset-settings-blue", "spell-check-blue", "edit-arrow-up-blue",
       "auto-awesome-blue"},
      24, blue);
  add({"action-filled-blue-16"}, 20, blue);
  // Not square, so it bypasses add. The default QColor is invalid, which tells users of the table
  // to skip the colour check.
  table.push_back({"google", QSizeF(19.6, 20), QColor()});
  return table;
}

}  // namespace varnex::test
