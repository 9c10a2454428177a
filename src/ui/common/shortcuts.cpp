/*
 * Compares a key press, modifiers included, with the shortcuts of the window's own actions; a
 * disabled action claims nothing.
 */
#include "ui/common/shortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace quorvel::ui {

bool claims_shortcut(const QWidget* window, const QKeyEvent* key) {
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : window->actions())
        if (action->isEnabled() && action->shortcuts().contains(pressed)) return true;
    return false;
}

}  // namespace quorvel::ui
