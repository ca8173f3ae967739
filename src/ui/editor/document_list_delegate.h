#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QStyledItemDelegate>
#include <array>

namespace varnex::ui {

class cloud_document_list_view;

inline const QColor row_color = QColor::fromString("#ffffff");
inline const QColor selected_row_color = QColor::fromString("#dcebff");

// Paints the rows of the cloud document list: the name, the selection and hover colours and,
// on the row under the pointer, the rename, download and delete buttons. The view keeps the
// hover and press state here and tests its clicks against the same squares.
class document_list_delegate : public QStyledItemDelegate {
 public:
  enum button { edit_button = 0, download_button = 1, delete_button = 2 };

  // A row's three button squares, by `button`, for the row's rectangle in the viewport.
  static std::array<QRect, 3> button_rects(const QRect& row);

  document_list_delegate(cloud_document_list_view* view, QIcon edit, QIcon download, QIcon remove);
  ~document_list_delegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  cloud_document_list_view* view;
  QIcon edit_icon;
  QIcon download_icon;
  QIcon delete_icon;
  // Each -1 when it names no row.
  int hovered_row = -1;
  std::array<int, 3> hovered_button_rows{-1, -1, -1};
  std::array<int, 3> pressed_button_rows{-1, -1, -1};
};

}  // namespace varnex::ui
