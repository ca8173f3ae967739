/*
 * Paints a document row: a coloured band, the name cut to fit and, on the hovered row, three
 * buttons at the right end. It handles no mouse input itself: the view writes the hovered and
 * pressed rows into this object, and paint compares them with the row it draws. The button squares
 * come from one function that the view also uses for hit testing, so a button answers where it is
 * drawn.
 */
#include "ui/editor/document_list_delegate.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <utility>

#include "ui/editor/cloud_document_list_view.h"

namespace varnex::ui {

namespace {

constexpr int text_indent = 12;
constexpr int right_margin = 8;
// The name's right end on the hovered row, clear of the three buttons.
constexpr int hovered_text_right = 80;
// Size, step and margin must fit hovered_text_right: the leftmost square starts 8 + 2 * 24 + 19 =
// 75 pixels in from the row's right edge, which 80 clears.
constexpr int button_size = 20;
constexpr int button_step = 24;
constexpr int icon_size = 16;
constexpr int strip_width = 3;
const QColor hovered_row_color = QColor::fromString("#f3f7ff");
const QColor strip_color = QColor::fromString("#4a90e2");

// In a row from x 0 to 199 the name runs from 12 to 191, or only to 119 when hovered.
QRect name_rect(const QRect& r, bool hovered) {
  return QRect(QPoint(r.left() + text_indent, r.top()),
               QPoint(r.right() - (hovered ? hovered_text_right : right_margin), r.bottom()));
}

}  // namespace

// Places the delete square at the right and shifts copies of it left. With the row's right edge at
// 199 the squares start at 124, 148 and 172. The order of the result is the button number used by
// the hover and press arrays.
std::array<QRect, 3> document_list_delegate::button_rects(const QRect& row) {
  const QRect area(QPoint(row.left() + text_indent, row.top()),
                   QPoint(row.right() - right_margin, row.bottom()));
  const QRect remove = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignVCenter,
                                           QSize(button_size, button_size), area);
  return {remove.translated(-2 * button_step, 0), remove.translated(-button_step, 0), remove};
}

document_list_delegate::document_list_delegate(cloud_document_list_view* view, QIcon edit,
                                               QIcon download, QIcon remove)
    : view(view),
      edit_icon(std::move(edit)),
      download_icon(std::move(download)),
      delete_icon(std::move(remove)) {}

document_list_delegate::~document_list_delegate() = default;

void document_list_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // Copied because initStyleOption fills in the item's data and the option passed in is const.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The painter is shared between rows, so the pen and font set below are undone at the end.
  painter->save();
  const int row = index.row();
  const bool hovered = hovered_row == row;
  const QRect& r = opt.rect;

  // Selection wins over hover: a selected row keeps its colour under the pointer and still gets
  // its buttons.
  if (opt.state & QStyle::State_Selected) {
    painter->fillRect(r, selected_row_color);
    painter->fillRect(QRect(r.left(), r.top(), strip_width, r.height()), strip_color);
  } else {
    painter->fillRect(r, hovered ? hovered_row_color : row_color);
  }

  painter->setPen(opt.palette.color(QPalette::Current, QPalette::Text));
  painter->setFont(opt.font);
  const QRect text_rect = name_rect(r, hovered);
  const QString name = index.model() ? index.data(Qt::DisplayRole).toString() : QString();
  // Cut to the same rectangle it is drawn in, so a long name shortens when the pointer enters its
  // row.
  const QString shown = QFontMetrics(opt.font).elidedText(name, Qt::ElideRight, text_rect.width());
  painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

  if (hovered) {
    const auto rects = button_rects(r);
    const QIcon* icons[] = {&edit_icon, &download_icon, &delete_icon};
    for (std::size_t b = 0; b < rects.size(); ++b) {
      // The arrays hold row numbers, so one comparison tells both that the button is active and
      // that it is on this row.
      const bool over = hovered_button_rows[b] == row;
      const bool down = pressed_button_rows[b] == row;
      if (over || down) {
        QStyleOptionToolButton panel;
        panel.rect = rects[b];
        panel.features = QStyleOptionToolButton::None;
        panel.state = QStyle::State_Enabled;
        // The two states are separate: a pressed button stays sunken when the pointer slides off
        // it but remains on the row.
        if (over) panel.state |= QStyle::State_MouseOver;
        if (down) panel.state |= QStyle::State_Sunken;
        QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, painter, nullptr);
      }
      if (icons[b]->isNull()) continue;
      const QRect icon_rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                  QSize(icon_size, icon_size), rects[b]);
      icons[b]->paint(painter, icon_rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
  }
  painter->restore();
}

QSize document_list_delegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Keeps at least 16 pixels beyond the font's height: a font 15 high gives a row of 31 or more.
  size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 16));
  return size;
}

QWidget* document_list_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // Only a line edit is restyled; another kind of editor is returned as the base made it. The
  // editor lies over the painted name, so it takes the row's own background, chosen once when
  // editing starts.
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    const QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    const bool selected = selection && selection->isSelected(index);
    line->setFrame(false);
    line->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; }")
                            .arg((selected ? selected_row_color : row_color).name()));
  }
  return editor;
}

void document_list_delegate::updateEditorGeometry(QWidget* editor,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const {
  // Uses the hovered width whether or not the pointer is on the row, so the editor does not cover
  // the buttons when they appear.
  editor->setGeometry(name_rect(option.rect, true));
}

}  // namespace varnex::ui
