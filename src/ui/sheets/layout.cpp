/*
 * Picks the fonts and works out where each row of a sheet sits. row_top() restacks the rows from 0
 * on every call, so a hidden row leaves no gap.
 */
#include "ui/sheets/layout.h"

#include <QStringList>

namespace quorvel::ui {
namespace {

bool opens_group(int row) {
    return row == 0 || row == 3 || row == 7 || row == 13 || row == 21 || row == 29 || row == 35;
}

}  // namespace

QFont window_font() {
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    return f;
}

QFont level_font() {
    QFont f;
    f.setFamilies(QStringList{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                              QStringLiteral("DejaVu Serif")});
    f.setStyleHint(QFont::Serif);
    f.setPointSize(18);
    return f;
}

int row_top(ClassId id, int row) {
    if (is_hidden_row(id, row)) return class_rules(id).layout.hidden_row_top;
    int top = 0;
    bool first = true;
    bool group_opened = false;
    for (int i = 0; i <= row; ++i) {
        // The flag outlasts hidden rows: with row 3 hidden, row 4 takes the wider step instead.
        // With rows 0 to 3 all usable the tops are 120, 360, 600 and 960.
        if (opens_group(i)) group_opened = true;
        if (is_hidden_row(id, i)) continue;
        if (first) {
            top = 120;
            first = false;
        } else {
            top += group_opened ? 360 : 240;
        }
        group_opened = false;
    }
    return top;
}

}  // namespace quorvel::ui
