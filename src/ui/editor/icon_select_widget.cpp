#include "ui/editor/icon_select_widget.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QToolButton>

#include "ui/icon_loader.h"
#include "ui/ui_theme.h"

namespace varnex::ui {
namespace {

constexpr int icon_size = 16;

// The image kinds an action icon may hold, by the names QImageReader gives them.
bool is_accepted_format(const QByteArray& format) {
  return format == "svg" || format == "png" || format == "jpg" || format == "jpeg" ||
         format == "ico";
}

// Decodes the data as an image of an accepted kind, recognised from the data itself; Qt's
// allocation limit guards the decoding. A null image when that fails. A drawing is rendered
// to fit the icon's size rather than at the size it declares, which may be vast.
QImage decode_image(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!reader.canRead() || !is_accepted_format(reader.format())) return QImage();
  const QSize declared = reader.size();
  if (reader.format() == "svg" && declared.isValid())
    reader.setScaledSize(declared.scaled(QSize(icon_size, icon_size), Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

icon_select_widget::icon_select_widget(QWidget* parent)
    : QToolBar(parent),
      preview_(new QToolButton),
      upload_button_(new QToolButton),
      clear_button_(new QToolButton),
      pick_file_([](QWidget* parent, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
      }) {
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(icon_size, icon_size));
  setStyleSheet(QStringLiteral(
      "QToolBar { border: 1px solid palette(mid); background-color: palette(base); }"));

  preview_->setFixedSize(24, 24);
  preview_->setEnabled(false);
  addWidget(preview_);

  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(spacer);

  upload_button_->setIcon(load_icon(QStringLiteral("upload-16")));
  upload_button_->setToolTip(tr("Upload icon\u2026"));
  addWidget(upload_button_);

  clear_button_->setIcon(load_icon(QStringLiteral("delete-16")));
  clear_button_->setToolTip(tr("Clear icon"));
  addWidget(clear_button_);

  connect(upload_button_, &QToolButton::clicked, upload_button_, [this] { on_upload_clicked(); });
  connect(clear_button_, &QToolButton::clicked, clear_button_, [this] { on_clear_clicked(); });

  update_preview();
}

icon_select_widget::~icon_select_widget() = default;

void icon_select_widget::set_icon(std::optional<app_icon> icon) {
  icon_ = std::move(icon);
  update_preview();
}

void icon_select_widget::on_icon_selected(std::optional<app_icon> icon) {
  set_icon(std::move(icon));
  changed();
}

void icon_select_widget::on_clear_clicked() {
  on_icon_selected(std::nullopt);
}

void icon_select_widget::update_preview() {
  if (icon_) {
    const QPixmap pixmap =
        load_icon(*icon_).pixmap(QSize(icon_size, icon_size), QIcon::Normal, QIcon::Off);
    // The preview button is disabled; it still shows the icon in full colour.
    QIcon shown;
    shown.addPixmap(pixmap, QIcon::Normal);
    shown.addPixmap(pixmap, QIcon::Disabled);
    preview_->setIcon(shown);
  } else {
    preview_->setIcon(QIcon());
  }
  clear_button_->setEnabled(icon_.has_value());
}

void icon_select_widget::on_upload_clicked() {
  const QString path = pick_file_(this, tr("Select Icon"), tr("Images (*.svg *.png *.jpg *.ico)"));
  if (path.isEmpty()) return;
  if (std::optional<app_icon> icon = read_icon_file(path)) on_icon_selected(std::move(icon));
}

std::optional<app_icon> icon_select_widget::read_icon_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    show_error(tr("Failed to read icon file: %1").arg(file.errorString()));
    return std::nullopt;
  }
  // Measured before reading, so that a huge file is never loaded into memory; the read is
  // bounded too, for a file that grows meanwhile.
  QByteArray data;
  if (file.size() <= max_file_size) data = file.read(max_file_size + 1);
  if (file.size() > max_file_size || data.size() > max_file_size) {
    show_error(tr("Failed to read icon file: %1")
                   .arg(tr("the file is larger than %1 MB.").arg(max_file_size / (1024 * 1024))));
    return std::nullopt;
  }

  const QImage image = decode_image(data);
  if (image.isNull()) {
    show_error(tr("Failed to load icon image data."));
    return std::nullopt;
  }
  if (data.size() <= max_kept_size)
    return app_icon(data.toBase64().toStdString(),
                    QFileInfo(path).suffix().toLower().toStdString());

  const QImage scaled =
      image.scaled(QSize(icon_size, icon_size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (scaled.isNull() || !scaled.save(&buffer, "PNG")) {
    show_error(tr("Failed to convert icon to PNG."));
    return std::nullopt;
  }
  return app_icon(png.toBase64().toStdString(), "png");
}

void icon_select_widget::show_error(const QString& text) {
  ui_theme::theme_->show_critical(this, tr("Icon Error"), text);
}

}  // namespace varnex::ui
