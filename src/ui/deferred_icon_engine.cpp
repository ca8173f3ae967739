#include "ui/deferred_icon_engine.h"

#include <QPainter>

namespace varnex::ui {

deferred_icon_engine::deferred_icon_engine(std::function<QIcon()> make,
                                           std::function<bool()> draws_for_sure)
    : state_(std::make_shared<state_data>()) {
  state_->make = std::move(make);
  state_->draws_for_sure = std::move(draws_for_sure);
}

deferred_icon_engine::deferred_icon_engine(std::shared_ptr<state_data> state)
    : state_(std::move(state)) {}

QIcon& deferred_icon_engine::state_data::get() {
  if (!made) {
    made = true;
    icon = make();
    make = nullptr;
  }
  return icon;
}

bool deferred_icon_engine::state_data::is_null() {
  if (!made && draws_for_sure) {
    if (!sure) sure = draws_for_sure();
    if (*sure) return false;
  }
  return get().isNull();
}

QIcon& deferred_icon_engine::icon() {
  return state_->get();
}

void deferred_icon_engine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                 QIcon::State state) {
  icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize deferred_icon_engine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return icon().actualSize(size, mode, state);
}

QPixmap deferred_icon_engine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return icon().pixmap(size, mode, state);
}

QPixmap deferred_icon_engine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                           qreal scale) {
  // Qt asks in device pixels.
  if (scale <= 0) return pixmap(size, mode, state);
  return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
}

void deferred_icon_engine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) {
  icon().addPixmap(pixmap, mode, state);
}

void deferred_icon_engine::addFile(const QString& file_name, const QSize& size, QIcon::Mode mode,
                                   QIcon::State state) {
  icon().addFile(file_name, size, mode, state);
}

QList<QSize> deferred_icon_engine::availableSizes(QIcon::Mode mode, QIcon::State state) {
  return icon().availableSizes(mode, state);
}

QString deferred_icon_engine::iconName() {
  return icon().name();
}

bool deferred_icon_engine::isNull() {
  return state_->is_null();
}

// A copy is changed on its own (an added pixmap), so it holds its own icon, made from the one
// this engine makes: the images are still read once.
QIconEngine* deferred_icon_engine::clone() const {
  auto copy = std::make_shared<state_data>();
  copy->make = [original = state_] { return original->get(); };
  return new deferred_icon_engine(std::move(copy));
}

QIcon deferred_icon(std::function<QIcon()> make, std::function<bool()> draws_for_sure) {
  return QIcon(new deferred_icon_engine(std::move(make), std::move(draws_for_sure)));
}

}  // namespace varnex::ui
