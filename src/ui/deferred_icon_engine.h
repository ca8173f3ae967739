#pragma once

#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <memory>
#include <optional>

namespace varnex::ui {

// An icon whose images are read the first time it is drawn or asked about: Qt decodes every
// image of a file icon when it is made, and most icons of a window are not drawn at start.
class deferred_icon_engine : public QIconEngine {
 public:
  explicit deferred_icon_engine(std::function<QIcon()> make,
                                std::function<bool()> draws_for_sure = {});

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override;
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
  void addFile(const QString& file_name, const QSize& size, QIcon::Mode mode,
               QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString iconName() override;
  bool isNull() override;
  QIconEngine* clone() const override;

 private:
  struct state_data {
    std::function<QIcon()> make;
    std::function<bool()> draws_for_sure;
    std::optional<bool> sure;
    QIcon icon;
    bool made = false;

    QIcon& get();
    bool is_null();
  };

  explicit deferred_icon_engine(std::shared_ptr<state_data> state);
  QIcon& icon();

  std::shared_ptr<state_data> state_;
};

// The icon `make` returns, made when it is first needed. A widget asks whether an icon is null as
// soon as it gets it: `draws_for_sure`, when given, answers true when the icon will draw without
// making it (false leaves the question to the made icon).
QIcon deferred_icon(std::function<QIcon()> make, std::function<bool()> draws_for_sure = {});

}  // namespace varnex::ui
