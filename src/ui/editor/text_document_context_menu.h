#pragma once

#include <QMenu>

class QStyleOptionMenuItem;

namespace varnex::ui {

// The editor's context menu. Its own meta-object is how the text-action set tells it from
// other menus; its action rows paint themselves with the menu's item style option.
class text_document_context_menu : public QMenu {
  Q_OBJECT

 public:
  explicit text_document_context_menu(QWidget* parent);
  ~text_document_context_menu() override;

  using QMenu::initStyleOption;
};

}  // namespace varnex::ui
