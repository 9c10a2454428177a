/*
 * Drives a window's widgets through synthetic input and reads their state back as JSON for
 * comparison. Controls are looked up by object name among the window's direct children, with rows
 * numbered 0 to 35. The window's dump and the trimmed driver dump carry the same keys, so a key
 * added to one must be added to the other. Message boxes are answered from a timer, because a
 * modal box blocks the code that opened it while its own event loop still fires timers.
 */
#include "ui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QWindow>

namespace quorvel::test {

using Json = nlohmann::json;

void type_into(QLineEdit* box, const QString& text) {
    box->selectAll();
    if (text.isEmpty()) {
        // Typing an empty string sends no keys and would leave the old text, so the selection is
        // deleted instead.
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(box, text);
    }
}

QString hover(QWidget* widget) {
    const QPoint pos = widget->rect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QHelpEvent tip(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    // sendEvent returns after the widget has handled the event, so the tip can be read at once.
    QApplication::sendEvent(widget, &tip);
    return QToolTip::text();
}

namespace {

std::string s(const QString& q) { return q.toStdString(); }
// Asked relative to the window, so a child of a window not yet shown still counts as visible
// unless it was itself hidden.
bool visible(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window); }
bool enabled(const QWidget* w, const QWidget* window) { return w->isEnabledTo(window); }

// Not a plain cast: Qt numbers partially checked 1 and checked 2, while the dump has them the
// other way round.
int check_state(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Unchecked: return 0;
        case Qt::Checked: return 1;
        default: return 2;
    }
}

}  // namespace

Json window_dump(const QWidget* w) {
    Json j;
    j["level"] = s(control<QLabel>(w, "level")->text());
    j["level_tip"] = s(control<QLabel>(w, "level")->toolTip());
    j["hc"] = check_state(control<QCheckBox>(w, "hc"));
    j["maxbless"] = check_state(control<QCheckBox>(w, "maxbless"));
    for (const char* name : {"wv", "arm", "spd", "ath"}) j[name] = s(control<QLabel>(w, name)->text());
    j["model"] = s(control<QLineEdit>(w, "model")->text());
    j["save_enabled"] = enabled(control(w, "save"), w);
    j["load_enabled"] = enabled(control(w, "load"), w);
    j["athup_visible"] = visible(control(w, "athup"), w);
    j["athdown_visible"] = visible(control(w, "athdown"), w);
    Json rows = Json::array();
    for (int i = 0; i < 36; ++i) {
        const auto* names = control<QLabel>(w, "names", i);
        const auto* gear = control<QLineEdit>(w, "gear", i);
        const auto* up = control(w, "up", i);
        const auto* down = control(w, "down", i);
        Json r;
        r["name"] = s(names->text());
        r["tip"] = s(names->toolTip());
        r["base"] = s(control<QLineEdit>(w, "base", i)->text());
        r["gear"] = s(gear->text());
        r["gear_red"] = gear->palette().color(QPalette::Text) == QColor(255, 0, 0);
        const auto* mods = control<QLabel>(w, "mods", i);
        // A row without this label gets null, keeping the key present for a lookup with at().
        r["mods"] = mods ? Json(s(mods->text())) : Json(nullptr);
        r["shown"] = visible(names, w) && enabled(names, w);
        r["gear_shown"] = visible(gear, w) && enabled(gear, w);
        r["up_visible"] = visible(up, w);
        r["up_enabled"] = enabled(up, w);
        r["down_visible"] = visible(down, w);
        r["down_enabled"] = enabled(down, w);
        rows.push_back(r);
    }
    j["rows"] = rows;
    return j;
}

Json visible_part(const Json& dump) {
    Json j;
    for (const char* key : {"level", "level_tip", "hc", "maxbless", "wv", "arm", "spd", "ath", "model", "save_enabled",
                            "load_enabled", "athup_visible", "athdown_visible"})
        j[key] = dump.at(key);
    Json rows = Json::array();
    for (const Json& row : dump.at("rows")) {
        Json r;
        for (const char* key : {"name", "tip", "base", "gear", "gear_red", "mods", "shown", "gear_shown", "up_visible",
                                "up_enabled", "down_visible", "down_enabled"})
            r[key] = row.at(key);
        rows.push_back(r);
    }
    j["rows"] = rows;
    return j;
}

BoxAnswerer::BoxAnswerer(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void BoxAnswerer::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Returning early uses up no answer; the next tick, 5 ms later, tries again.
    if (!box || !box->isVisible() || answers_.empty()) return;
    // On X11 a box is visible before the window manager has placed and sized
    // it; what the player sees, and its width, comes with the first exposure.
    if (!box->windowHandle() || !box->windowHandle()->isExposed()) return;
    bool button_icons = false;
    for (const QAbstractButton* b : box->buttons()) button_icons = button_icons || !b->icon().isNull();
    // Recorded before the click, while the box is still open.
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->width(), box->font(),
                    button_icons});
    QAbstractButton* button = box->button(answers_.front());
    answers_.pop_front();
    if (button) {
        button->click();
    } else {
        // The box lacks the wanted button: close it anyway so the caller isn't left blocked. The
        // answer is spent all the same.
        box->reject();
    }
    if (answers_.empty()) timer_.stop();
}

}  // namespace quorvel::test
