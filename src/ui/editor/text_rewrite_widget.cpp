/*
 * Builds a small window for one rewrite: it picks the text to show, inserts it with a single
 * character format, sizes the text area to the wrapped result and puts a two-button toolbar below.
 * The buttons pass the choice straight to the rewrite; nothing here closes the window. The rewrite
 * is held as a plain pointer, so it has to outlive any click.
 */
#include "ui/editor/text_rewrite_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "text/rewrite_action_result.h"
#include "ui/editor/editor_colors.h"
#include "ui/icon_loader.h"

namespace varnex::ui {

namespace {

constexpr int max_text_height = 200;

}  // namespace

text_rewrite_widget::text_rewrite_widget(QWidget* parent, text::text_rewrite* rewrite,
                                         const QFont& font, int max_text_width)
    : QFrame(parent), rewrite_(rewrite), text_edit_(new QTextEdit()), toolbar_(nullptr) {
  // A window of its own that stays in its parent's object tree.
  setWindowFlags(Qt::ToolTip);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setObjectName("text_rewrite_widget");
  // By name, so that the border does not reach the text area.
  setStyleSheet(
      "#text_rewrite_widget { background-color: palette(window); border: 1px solid "
      "#CCCCCC; }");
  setCursor(Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  text_edit_->setFont(font);
  text_edit_->setReadOnly(true);
  text_edit_->setFrameStyle(0);
  text_edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The text wraps at the width given, not at the text area's own width: that is only fixed
  // from the wrapped text, and until then the area would lay the text out at its default size.
  text_edit_->setLineWrapMode(QTextEdit::FixedPixelWidth);
  text_edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  text_edit_->viewport()->setAutoFillBackground(false);

  QTextCharFormat format;
  // Old text wins over new text: replacing "cat" with "dog" shows only "cat", struck out. The new
  // text is shown just when the old text is empty.
  const bool removed = !rewrite_->old_text().empty();
  const QString text =
      QString::fromStdU16String(removed ? rewrite_->old_text() : rewrite_->new_text());
  if (removed) {
    format.setForeground(QBrush(erased_text_color));
    format.setFontStrikeOut(true);
  } else {
    format.setForeground(QBrush(inserted_text_color));
  }

  QTextDocument* document = text_edit_->document();
  document->setDocumentMargin(0);
  // frameFormat() returns a copy, so the margins take effect only once it is set back on the root
  // frame.
  QTextFrameFormat frame = document->rootFrame()->frameFormat();
  const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  frame.setTopMargin(spacing);
  frame.setLeftMargin(spacing);
  frame.setRightMargin(spacing);
  document->rootFrame()->setFrameFormat(frame);
  QTextOption option = document->defaultTextOption();
  option.setFlags(option.flags() | QTextOption::ShowLineAndParagraphSeparators);
  document->setDefaultTextOption(option);

  // Plain text: a model's words never become markup.
  QTextCursor(document).insertText(text, format);
  // Comes after the margins and the text, since both count in the measured size.
  update_text_size(max_text_width);

  layout->addWidget(text_edit_);
  toolbar_ = new QToolBar();
  layout->addWidget(toolbar_);
  QAction* accept = toolbar_->addAction(load_icon("check"), tr("Accept"));
  QObject::connect(accept, &QAction::triggered, this, [this] { rewrite_->accept(); });
  QAction* reject = toolbar_->addAction(load_icon("close"), tr("Reject"));
  QObject::connect(reject, &QAction::triggered, this, [this] { rewrite_->reject(); });
  // Measured once both actions are in, so that a very short text cannot make the window too narrow
  // to show both buttons.
  toolbar_->setMinimumWidth(toolbar_->sizeHint().width());
}

text_rewrite_widget::~text_rewrite_widget() = default;

void text_rewrite_widget::update_text_size(int max_text_width) {
  QTextDocument* document = text_edit_->document();
  text_edit_->setLineWrapColumnOrWidth(max_text_width);
  // Lays the document out at this width, so that the two sizes read below belong to the wrapped
  // text.
  document->setTextWidth(max_text_width);
  const int ideal = static_cast<int>(std::ceil(document->idealWidth()));
  int height = static_cast<int>(std::ceil(document->size().height()));
  int extra = 0;
  if (height > max_text_height) {
    height = max_text_height;
    extra = text_edit_->verticalScrollBar()->sizeHint().width();
  }
  // With a limit of 400, text 120.3 wide and 90 high gives 121 by 90. At 350 high it is cut to
  // 200, and the scroll bar's width is added so that the bar does not cover the text.
  text_edit_->setFixedSize(std::min(max_text_width, ideal) + extra, height);
}

}  // namespace varnex::ui
