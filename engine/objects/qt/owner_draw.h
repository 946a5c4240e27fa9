// Owner drawing for list boxes, combo boxes and headers: the program's
// handler draws each item through the control's canvas. While a handler
// runs, the canvas draws on a transparent picture of the item's window; the
// item's rectangle of that picture is then put on screen, and rectangle
// object 50 holds the rectangle for the handler.
#pragma once

#include "engine/objects/qt/canvas.h"

#include <QStyledItemDelegate>

#include <functional>

namespace tarn {

class OwnerDrawSurface : public CanvasSurface {
public:
    // Nothing to draw on outside an owner-draw handler.
    QPaintDevice* CanvasDevice() override { return drawing_ ? &image_ : nullptr; }

    // Runs `handler` with the canvas on a picture of `area` whose item
    // rectangle starts filled with `back`, then paints that rectangle.
    void DrawItem(Runtime& rt, QPainter* painter, const QRect& rect, const QSize& area, const QColor& back,
                  const std::function<void()>& handler);

private:
    QImage image_;
    bool drawing_ = false;
};

// An item delegate that hands painting and item heights to the component:
// `draw` answers whether it drew the item, `height` gives a height or -1.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    std::function<bool(QPainter*, const QStyleOptionViewItem&, int row)> draw;
    std::function<int(int row)> height;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// OnMeasureItem: item index, the height (in and out), the sender; answers
// the height the handler left (the list's item height without a handler).
int MeasureItem(Runtime& rt, Component& sender, int index, int height);

} // namespace tarn
