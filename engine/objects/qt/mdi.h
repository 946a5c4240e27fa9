// Where the child windows of an MDI frame go when the frame tiles, cascades
// or lines up its minimised children: rectangles inside the frame's area.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace tarn {

// n windows tiling `area` without gaps: stacked top to bottom, each the full
// width, or with `sideBySide` next to each other, each the full height.
std::vector<QRect> TileRects(QRect area, int n, bool sideBySide);

// n windows of one size, each `step` pixels further right and down than the
// one before, the last ending at the area's bottom right corner. The size
// shrinks no further than two thirds of the area; windows that would then
// leave the area start again at its top left corner.
std::vector<QRect> CascadeRects(QRect area, int n, int step);

// Minimised windows of the given sizes along the bottom edge, left to right;
// a window that does not fit into the row starts a new row above it.
std::vector<QRect> IconRects(QRect area, const std::vector<QSize>& sizes);

} // namespace tarn
