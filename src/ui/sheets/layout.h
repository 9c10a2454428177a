#pragma once
// Where each control of a window stands. Positions are designed in twips
// (1/1440 inch); Qt places widgets in device-independent pixels, and at 15 twips
// a pixel the layout is exact at 96 dpi while Qt scales it on high-dpi screens.

#include <QFont>
#include <QRect>

#include "sheet/rules.h"

namespace quorvel::ui {

constexpr int px(int twips) { return twips / 15; }
constexpr QRect twips_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// The windows are laid out for a narrow 8-point face (Arial, or its metric twin
// Liberation Sans); the fallbacks keep them readable where neither is installed.
QFont window_font();
// "Times New Roman" 18 point, or its metric twin, for the level.
QFont level_font();

// The top of a row in the window of a class, in twips: the usable rows stacked
// in index order, a little apart where a group opens; the others below sight.
int row_top(ClassId id, int row);

}  // namespace quorvel::ui
