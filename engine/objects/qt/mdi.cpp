/*
 * Works out rectangles for a frame's child windows by arithmetic alone: no window is touched and
 * no state is kept, and the results come in the order of the windows.
 */
#include "engine/objects/qt/mdi.h"

#include <algorithm>

namespace tarn {

// With an extent of 10 and 3 windows the edges are 0, 3, 6 and 10, giving parts of 3, 3 and 4. The
// product is taken in 64 bits so that it cannot overflow.
std::vector<QRect> TileRects(QRect area, int n, bool sideBySide) {
    std::vector<QRect> rects;
    const int extent = sideBySide ? area.width() : area.height();
    for (int i = 0; i < n; ++i) {
        // Edges at i * extent / n: the parts differ by one pixel at most and
        // fill the area exactly.
        int from = int(int64_t(i) * extent / n), to = int(int64_t(i + 1) * extent / n);
        if (sideBySide) rects.emplace_back(area.left() + from, area.top(), to - from, area.height());
        else rects.emplace_back(area.left(), area.top() + from, area.width(), to - from);
    }
    return rects;
}

std::vector<QRect> CascadeRects(QRect area, int n, int step) {
    std::vector<QRect> rects;
    if (n <= 0) return rects;
    step = std::max(step, 1);
    // In an area of 600 by 300, 4 windows with step 20 measure 540 by 240 and start at offsets 0,
    // 20, 40 and 60.
    int width = std::max(area.width() - (n - 1) * step, area.width() * 2 / 3);
    int height = std::max(area.height() - (n - 1) * step, area.height() * 2 / 3);
    width = std::max(width, 1);
    height = std::max(height, 1);
    // How many offsets fit before a window would leave the area.
    int room = std::min(area.width() - width, area.height() - height);
    int places = std::max(room / step + 1, 1);
    for (int i = 0; i < n; ++i) {
        int offset = (i % places) * step;
        rects.emplace_back(area.left() + offset, area.top() + offset, width, height);
    }
    return rects;
}

std::vector<QRect> IconRects(QRect area, const std::vector<QSize>& sizes) {
    std::vector<QRect> rects;
    int x = area.left();
    // QRect::bottom() is the last row inside, so the edge lies one further.
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QSize s : sizes) {
        // The first test keeps a window wider than the area in a row of its own.
        if (x > area.left() && x + s.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        rects.emplace_back(x, bottom - s.height(), s.width(), s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
    return rects;
}

} // namespace tarn
