#pragma once
// Builds typed into a sheet window as a player types them, and saved as the
// command line reads them: for the tests that hold a window to quorvel-cli.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "cli/cli_support.h"
#include "derived/build.h"
#include "files/save_load.h"
#include "recalc/recalc.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

namespace quorvel::test {

// The worked Mage: Bless base 50 with gear 10.
inline Build worked_mage() {
    return {ClassId::mage, {{21, "50", "10"}, {3, "60", "10"}, {4, "70", "40"}, {5, "20"}, {6, "15"}}};
}

// Types the build into the boxes, Update not yet pressed.
inline void type_build(ui::SheetWindow* w, const Build& b) {
    for (const Typed& t : b.rows) {
        type_into(control<QLineEdit>(w, "base", t.row), QString::fromStdString(t.base));
        type_into(control<QLineEdit>(w, "gear", t.row), QString::fromStdString(t.gear));
    }
    type_into(control<QLineEdit>(w, "gear", kProfession), QString::fromStdString(b.gear35));
    if (b.max_bless) control<QCheckBox>(w, QStringLiteral("maxbless"))->click();
}

inline void press_update(ui::SheetWindow* w) {
    QTest::mouseClick(control(w, QStringLiteral("calculate")), Qt::LeftButton);
}

// The build as Update would leave it, saved as the command line reads it.
inline void save_updated(const ui::SheetWindow* w, const std::string& file) {
    Sheet s = w->sheet();
    calculate_Click(s);
    s.model = file;
    cli::FirstMessage yes(true);
    DiskFiles disk;
    save_Click(s, yes, disk);
    QVERIFY2(yes.message.empty(), yes.message.c_str());
}

}  // namespace quorvel::test
