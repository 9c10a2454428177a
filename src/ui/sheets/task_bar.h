#pragma once

class QWidget;

namespace quorvel::ui {

// Asks the desktop to show no task-bar (and no pager) button for the window.
// Call it on every show: a window manager drops the request when the window is
// hidden.
void keep_off_task_bar(QWidget* window);

}  // namespace quorvel::ui
