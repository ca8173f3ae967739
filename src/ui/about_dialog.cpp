/*
 * Fills the dialog with a body in two parts: the icon beside a column of name, version and contact
 * link, and below them a row of legal links. The constructor builds it all once and hands it to
 * set_body_widget at the end. The links share one base address, and link_label lets Qt open them
 * outside the program, so no click handling is needed here.
 */
#include "ui/about_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/product.h"
#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

// Looks the text up in the same context as QObject::tr does; a text without a translation comes
// back unchanged.
QString tr(const char* text) {
  return QCoreApplication::translate("QObject", text);
}

QLabel* link_label(const QString& html) {
  auto* label = new QLabel(html);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  label->setOpenExternalLinks(true);
  return label;
}

}  // namespace

about_dialog::about_dialog(QWidget* parent) : dialog(buttons::ok, parent, true) {
  const QString name = QString::fromStdU16String(product_name());
  const QString site = QString::fromStdU16String(website_url());
  set_title(tr("About ") + name);

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(20);
  layout->addLayout(top, 0);
  auto* icon = new QLabel;
  // Fits the image into a box of 150 by 150 without distortion: one of 300 by 200 becomes 150 by
  // 100.
  icon->setPixmap(load_png(QStringLiteral(":/images/icon-colored.png"))
                      .scaled(150, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  top->addLayout(column, 1);
  auto* title = new QLabel(name);
  title->setTextFormat(Qt::PlainText);
  title->setFont(ui_theme::theme_->large_header_text_font());
  column->addWidget(title);
  auto* version = new QLabel(tr("Version ") + QString::fromStdU16String(full_product_version()));
  version->setTextFormat(Qt::PlainText);
  version->setTextInteractionFlags(Qt::TextBrowserInteraction);
  column->addWidget(version);
  column->addWidget(
      link_label(QStringLiteral("<a href=\"%1/contact\">%2</a>").arg(site, tr("Contact Us"))));
  column->addStretch();

  layout->addSpacing(20);
  auto* links = new QHBoxLayout;
  links->setContentsMargins(0, 0, 0, 0);
  links->setSpacing(20);
  layout->addLayout(links, 0);
  const std::pair<const char*, const char*> targets[] = {
      {"Licensing information", "/legal/license"},
      {"Terms of service", "/legal/terms"},
      {"Privacy policy", "/legal/privacy"},
  };
  for (const auto& [caption, path] : targets) {
    // A stretch goes before each link but the first, so three links get two gaps that share the
    // spare width, and the outer links sit at the row's ends.
    if (links->count() > 0) links->addStretch();
    links->addWidget(link_label(
        QStringLiteral("<a href=\"%1%2\">%3</a>").arg(site, QLatin1String(path), tr(caption))));
  }
  set_body_widget(body);
}

about_dialog::~about_dialog() = default;

}  // namespace varnex::ui
