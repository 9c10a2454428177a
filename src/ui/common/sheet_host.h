#pragma once
// What the windows of src/ui/ share, and no more: the sheet window as the
// planner's windows see it, the one worker that runs their long jobs, and the
// keys a window claims over its boxes.
//
// This header: a sheet's window seen from a window that works on its build
// (explain, plan, route). The sheet window is one; the planner's windows need
// nothing else of it, so they stand below it.

#include <QWidget>

#include "sheet/sheet.h"

namespace quorvel::ui {

class SheetHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual const Sheet& sheet() const = 0;
    // Types the bases of `planned` into the base boxes where they differ and
    // presses Update, as a player would.
    virtual void apply_bases(const Sheet& planned) = 0;

signals:
    // After every command and every text typed.
    void sheet_changed();
};

}  // namespace quorvel::ui
