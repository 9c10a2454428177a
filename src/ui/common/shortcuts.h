#pragma once
// The keys a window claims over the boxes in it.

class QKeyEvent;
class QWidget;

namespace quorvel::ui {

// Whether the key is a shortcut of one of the window's own actions. A text box
// or a table asks for the keys it binds (on X11 a line edit binds Ctrl+E to the
// end of the line); a window refuses it those that it claims itself, in an
// event filter on the box: the ShortcutOverride is then ignored and eaten.
bool claims_shortcut(const QWidget* window, const QKeyEvent* key);

}  // namespace quorvel::ui
