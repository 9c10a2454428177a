#pragma once

#include <QPointer>
#include <QWidget>

#include "files/save_load.h"

namespace quorvel::ui {

// The core's questions and messages as modal message boxes without an icon, in
// the sheet windows' font, wide enough for their title; when a box closes, the
// sheet that asked is the active window again, its focus where it was.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent) : parent_(parent) {}
    bool ask_ok_cancel(std::string_view title, std::string_view text) override;
    void tell(std::string_view title, std::string_view text) override;

private:
    QPointer<QWidget> parent_;
};

// How wide a box must be for the window manager to show its whole title.
int box_width_for_title(const QString& title);

}  // namespace quorvel::ui
