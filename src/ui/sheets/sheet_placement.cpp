// Where a sheet window appears, and the windows that go and come with it.

#include <QApplication>
#include <QHideEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <utility>

#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/sheets/sheet_window.h"
#include "ui/sheets/task_bar.h"

namespace quorvel::ui {

namespace {

QMargins frame_margins(const QWidget* w) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The frame that the window manager will draw is known only once it has drawn
// one; until then the frame of a window already on screen is the best guess.
QMargins frame_of_a_shown_window(const QWidget* self) {
    QMargins guess;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible() || w->windowType() == Qt::ToolTip) continue;
        const QMargins m = frame_margins(w);
        if (m.isNull()) continue;
        if (qobject_cast<SheetWindow*>(w)) return m;  // the same kind of window: the same frame
        guess = m;
    }
    return guess;
}

// Centred on one axis, or at the start of the area where the frame is longer
// than the area: the title bar and its close box stay within reach.
int frame_start(int area_start, int area_length, int frame_length) {
    return frame_length > area_length ? area_start : area_start + (area_length - frame_length) / 2;
}

}  // namespace

QPoint SheetWindow::centred_frame_position(const QMargins& frame) const {
    const QRect area = screen()->availableGeometry();
    const QSize outer = size().grownBy(frame);
    return QPoint(frame_start(area.left(), area.width(), outer.width()),
                  frame_start(area.top(), area.height(), outer.height()));
}

void SheetWindow::setVisible(bool visible) {
    // The sheet's own explain and plan windows go and come back with it.
    if (!visible && isVisible()) {
        reopen_explain_ = explain_ && explain_->isVisible();
        reopen_plan_ = plan_ && plan_->isVisible();
        if (reopen_explain_) explain_->hide();
        if (reopen_plan_) plan_->hide();
    }
    if (visible && !shown_before_) {
        shown_before_ = true;
        guessed_frame_ = frame_of_a_shown_window(this);
        awaiting_frame_ = true;
        const QPoint frame_top_left = centred_frame_position(guessed_frame_);
        if (testAttribute(Qt::WA_WState_Created)) {
            // The client area's place: the window manager puts its frame around it.
            move(frame_top_left + QPoint(guessed_frame_.left(), guessed_frame_.top()));
        } else {
            // Before the native window exists a move places the frame's corner,
            // which the window manager keeps where it is when it adds the frame.
            move(frame_top_left);
        }
    }
    QWidget::setVisible(visible);
    if (visible) {
        if (std::exchange(reopen_explain_, false) && explain_) explain_->show();
        if (std::exchange(reopen_plan_, false) && plan_) plan_->show();
    }
}

void SheetWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the window is mapped: the window manager reads the request on mapping.
    if (!event->spontaneous()) keep_off_task_bar(this);
}

void SheetWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!awaiting_frame_) return;
    const QMargins frame = frame_margins(this);
    if (frame.isNull()) return;  // no frame yet, or a window manager that draws none
    awaiting_frame_ = false;
    if (frame != guessed_frame_) move(centred_frame_position(frame));  // the frame is known: move() places it
}

void SheetWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) awaiting_frame_ = false;
}

}  // namespace quorvel::ui
