#pragma once
// Top-level windows sized to what they want, but never beyond the screen.

class QSize;
class QWidget;

namespace quorvel::ui {

// The window's `wanted` size, held to the room its screen leaves free of
// panels, with room for the frame the window manager adds (unknown before
// the window is mapped).
QSize fitted_size(const QWidget* window, const QSize& wanted);

// Grows the window down by `more` pixels, as far as its screen allows; moves
// it up when its bottom would fall off the screen. Returns how much it grew.
int grow_down(QWidget* window, int more);

}  // namespace quorvel::ui
