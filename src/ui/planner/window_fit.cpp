/*
 * Holds a window to the screen area that is left once its frame is taken off. fitted_size()
 * combines room() and frame() into the largest size allowed; grow_down() asks it for the taller
 * size, resizes, then shifts the window up if its bottom edge passes the screen's.
 */
#include "ui/planner/window_fit.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvel::ui {
namespace {

// A title bar and borders, as the usual window managers draw them.
constexpr int kFrameWidth = 12;
constexpr int kFrameHeight = 40;

QRect room(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame as it is once mapped, as it is guessed before.
QMargins frame(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    if (window->isVisible() && outer != inner)
        return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()};
    // No frame is known yet: 6 pixels left, right and below, 34 on top.
    return {kFrameWidth / 2, kFrameHeight - kFrameWidth / 2, kFrameWidth / 2, kFrameWidth / 2};
}

}  // namespace

QSize fitted_size(const QWidget* window, const QSize& wanted) {
    const QRect r = room(window);
    if (r.isEmpty()) return wanted;
    const QMargins m = frame(window);
    // The minimum size is applied last, so it wins over a screen too small for it.
    return wanted.boundedTo(QSize(r.width() - m.left() - m.right(), r.height() - m.top() - m.bottom()))
        .expandedTo(window->minimumSize());
}

int grow_down(QWidget* window, int more) {
    if (more <= 0 || window->isMaximized() || window->isFullScreen()) return 0;
    const QSize before = window->size();
    const QSize after = fitted_size(window, before + QSize(0, more));
    if (after.height() <= before.height()) return 0;
    window->resize(before.width(), after.height());
    const QRect r = room(window);
    const int bottom = window->geometry().top() + after.height() + frame(window).bottom();
    // The shift is capped by the gap above the frame, so the title bar stays on screen.
    if (!r.isEmpty() && bottom > r.bottom())
        window->move(window->pos() - QPoint(0, std::min(bottom - r.bottom(), window->frameGeometry().top() - r.top())));
    return after.height() - before.height();
}

}  // namespace quorvel::ui
