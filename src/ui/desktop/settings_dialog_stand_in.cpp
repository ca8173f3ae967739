/*
 * Edits a private copy of the editor font: the constructor takes it from the current settings, the
 * font dialog replaces it, and only Ok writes it back, so Cancel leaves the settings as they were.
 */
#include "ui/desktop/settings_dialog_stand_in.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/desktop/desktop_application.h"
#include "ui/ui_theme.h"

namespace varnex::ui::desktop {

settings_dialog_stand_in::settings_dialog_stand_in(QWidget* parent, desktop_application& app)
    : dialog(buttons::ok_cancel, parent, true),
      app_(app),
      font_(app.sett().font),
      font_label_(new QLabel) {
  set_title(QObject::tr("Settings"));
  auto* body = new QWidget;
  auto* layout = new QHBoxLayout(body);
  layout->addWidget(new QLabel(QObject::tr("Editor font:")));
  font_label_->setTextFormat(Qt::PlainText);
  // A family Courier at 10 points reads "Courier, 10 pt".
  font_label_->setText(font_.family() + QStringLiteral(", %1 pt").arg(font_.pointSize()));
  layout->addWidget(font_label_, 1);
  auto* choose = new QPushButton(QObject::tr("Choose..."));
  layout->addWidget(choose);
  QObject::connect(choose, &QPushButton::clicked, choose, [this, body] {
    ui_theme::theme_->show_font_dialog(font_, body, [this](const QFont& font) {
      font_ = font;
      font_label_->setText(font_.family() + QStringLiteral(", %1 pt").arg(font_.pointSize()));
    });
  });
  set_body_widget(body);
}

bool settings_dialog_stand_in::on_accept_clicked() {
  // Copied at Ok rather than when the dialog opened, so other settings changed in between are kept
  // and only the font is replaced.
  desktop_app_settings settings = app_.sett();
  settings.font = font_;
  app_.save_and_apply_settings(settings);
  return true;
}

}  // namespace varnex::ui::desktop
