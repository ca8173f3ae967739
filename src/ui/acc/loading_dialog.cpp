#include "ui/acc/loading_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/product.h"
#include "ui/acc/escape_guard.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui::acc {

loading_dialog::loading_dialog(QWidget* parent) : dialog(buttons::none, parent, false) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(50, 50, 50, 20);
  layout->setSpacing(0);

  auto* icon = new QLabel;
  icon->setAlignment(Qt::AlignHCenter);
  // Drawn at its size by the build: the window opens at every start, before the main window.
  icon->setPixmap(sign_in_image());
  layout->addWidget(icon);
  layout->addSpacing(20);

  auto* name = new QLabel(QString::fromStdU16String(product_name()));
  name->setTextFormat(Qt::PlainText);
  name->setAlignment(Qt::AlignHCenter);
  name->setFont(ui_theme::theme_->x_large_text_font());
  layout->addWidget(name);

  auto* status = new QLabel(QObject::tr("Signing in\u2026"));
  status->setTextFormat(Qt::PlainText);
  status->setAlignment(Qt::AlignHCenter);
  layout->addWidget(status);
  layout->addSpacing(30);

  auto* exit =
      new QLabel(QStringLiteral("<a href='#'>") + QObject::tr("Exit") + QStringLiteral("</a>"));
  exit->setTextFormat(Qt::RichText);
  exit->setAlignment(Qt::AlignHCenter);
  // Ends the program on purpose, even while the request is still running: exit() rather than
  // quit(), which would first ask every window to close, and this one refuses.
  QObject::connect(exit, &QLabel::linkActivated, exit, [] { QCoreApplication::exit(0); });
  layout->addWidget(exit);

  set_body_widget(body);
  set_close_enabled(false);
  keep_open_on_escape(widget());
}

loading_dialog::~loading_dialog() = default;

void loading_dialog::delete_later() {
  dialog::delete_later();
}

}  // namespace varnex::ui::acc
