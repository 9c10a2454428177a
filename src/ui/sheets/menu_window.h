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
    // Opens a build code, a link or a character file in the sheet of its
    // class, shown, as that sheet's Load would; false, and a message box saying
    // why, when it does not read.
    bool open_build(const QString& source);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SheetWindow* shown_sheet(ClassId id);

    std::array<QPointer<SheetWindow>, 3> sheets_;
};

}  // namespace quorvel::ui
