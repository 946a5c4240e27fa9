/*
 * Connects Qt's item painting and sizing with the program's handlers. The delegate asks its
 * callbacks first and falls back to Qt's own result; DrawItem and MeasureItem run the handlers for
 * them.
 */
#include "engine/objects/qt/owner_draw.h"

#include "engine/objects/events.h"
#include "engine/objects/object_layer.h"

#include <QPainter>

#include <cmath>

namespace tarn {

void OwnerDrawSurface::DrawItem(Runtime& rt, QPainter* painter, const QRect& rect, const QSize& area,
                                const QColor& back, const std::function<void()>& handler) {
    if (image_.size() != area) image_ = QImage(area.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends this painter before the handler starts, as an image takes one
        // painter at a time.
        QPainter clear(&image_);
        // Source mode replaces the old pixels, transparency included, instead of blending over
        // them.
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(rect, back);
    }
    // QRect's right and bottom lie inside the rectangle; the handler gets the edges one past them.
    Objects(rt).SetRect(50, rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    drawing_ = true;
    handler();
    drawing_ = false;
    painter->drawImage(rect, image_, rect);
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (!draw || !draw(painter, o, index.row())) QStyledItemDelegate::paint(painter, option, index);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize base = QStyledItemDelegate::sizeHint(option, index);
    int h = height ? height(index.row()) : -1;
    if (h > 0) base.setHeight(h);
    return base;
}

int MeasureItem(Runtime& rt, Component& sender, int index, int height) {
    int32_t address = sender.HandlerOf(Event::MeasureItem);
    if (address <= 0) return height;
    HandlerCall call(rt);
    call.Number(0, index).Number(1, height).Sender(2, sender);
    if (!call.Run(address)) return height;
    double h = call.Result(1);
    if (!std::isfinite(h)) return height;
    // Infinite and NaN results are gone by now, so the conversion to int is well defined.
    return int(std::clamp(h, 1.0, 10000.0));
}

} // namespace tarn
