#pragma once

#include <QPlainTextEdit>

class QMimeData;

namespace varnex::ui {

// A QPlainTextEdit for what the user types into a form or a panel. A paste or a middle click
// whose data has no format at all (an empty clipboard, an X selection whose owner has gone)
// inserts nothing: Qt 6.4 reads the first format of such data without looking for one.
class plain_text_edit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace varnex::ui
