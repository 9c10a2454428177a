#pragma once
// The main window: opens, hides and shows the three sheet windows and ends the
// program. A sheet window closed by its close box is gone; the next click on
// its button makes a fresh one.

#include <QPointer>
#include <QWidget>
#include <array>

#include "sheet/rules.h"
#include "ui/sheets/sheet_window.h"

class QPushButton;

namespace quorvel::ui {

class MenuWindow : public QWidget {
    Q_OBJECT
public:
    MenuWindow();
    ~MenuWindow() override;

    // The class's sheet window, or nothing when it is absent.
    SheetWindow* sheet_window(ClassId id) const;
    // Shows an absent, hidden or minimised sheet window; hides a shown one.
    void toggle(ClassId id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QPointer<SheetWindow>, 3> sheets_;
};

}  // namespace quorvel::ui
