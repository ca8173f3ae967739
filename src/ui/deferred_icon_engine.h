#pragma once

#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <memory>

namespace varnex::ui {

// An icon whose images are read the first time it is drawn or asked about: Qt decodes every
// image of a file icon when it is made, and most icons of a window are not drawn at start.
class deferred_icon_engine : public QIconEngine {
 public:
  explicit deferred_icon_engine(std::function<QIcon()> make);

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
    QIcon icon;
    bool made = false;

    QIcon& get();
  };

  explicit deferred_icon_engine(std::shared_ptr<state_data> state);
  QIcon& icon();

  std::shared_ptr<state_data> state_;
};

// The icon `make` returns, made when it is first needed.
QIcon deferred_icon(std::function<QIcon()> make);

}  // namespace varnex::ui
