#pragma once

#include <QString>
#include <QToolBar>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/app_icon.h"

class QToolButton;

namespace varnex::ui {

// The icon field of the action form: a preview of the action's icon, an upload button that
// reads an image file and a clear button. Small files are kept byte for byte; larger ones
// are shrunk to 16 x 16 and kept as PNG.
class icon_select_widget : public QToolBar {
 public:
  // Asks for the file to read; an empty answer cancels. Replaceable, so that tests never
  // block in a modal file dialog.
  using file_picker =
      std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

  // Files up to this size are kept as they are; larger ones are converted.
  static constexpr std::int64_t max_kept_size = 65536;
  // Files above this size are refused before anything is read.
  static constexpr std::int64_t max_file_size = 4 * 1024 * 1024;

  explicit icon_select_widget(QWidget* parent = nullptr);
  ~icon_select_widget() override;

  const std::optional<app_icon>& icon() const { return icon_; }
  // Shows the icon without emitting changed.
  void set_icon(std::optional<app_icon> icon);
  void set_file_picker(file_picker picker) { pick_file_ = std::move(picker); }

  // The user uploaded or cleared an icon.
  boost::signals2::signal<void()> changed;

 private:
  void on_upload_clicked();
  void on_clear_clicked();
  void on_icon_selected(std::optional<app_icon> icon);
  void update_preview();
  std::optional<app_icon> read_icon_file(const QString& path);
  void show_error(const QString& text);

  std::optional<app_icon> icon_;
  QToolButton* preview_;
  QToolButton* upload_button_;
  QToolButton* clear_button_;
  file_picker pick_file_;
};

}  // namespace varnex::ui
