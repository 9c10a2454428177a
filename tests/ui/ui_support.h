#pragma once
// Helpers for the window tests: find controls by name, type and hover as a
// player does, answer message boxes, and read a window back as the driver's dump.

#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <vector>

namespace quorvel::test {

// Offscreen unless told otherwise, so the tests need no display.
inline void use_offscreen_platform() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

template <class W = QWidget>
W* control(const QWidget* window, const QString& name) {
    return window->findChild<W*>(name, Qt::FindDirectChildrenOnly);
}

template <class W = QWidget>
W* control(const QWidget* window, const char* name, int row) {
    return control<W>(window, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(row));
}

// Replaces the text of a box by typing, keystroke by keystroke.
void type_into(QLineEdit* box, const QString& text);

// The pointer comes to rest over the widget: the tool tip event, as Qt sends it.
QString hover(QWidget* widget);

// The windows' view of a sheet, in the shape of the driver's dump; only what a
// player can see (no xp, bless or rule arrays).
nlohmann::json window_dump(const QWidget* window);
// The same part of a driver dump.
nlohmann::json visible_part(const nlohmann::json& dump);

struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    int width;
    QFont font;
    bool button_icons;  // any of its buttons carries a picture
};

// Answers the next modal message boxes with the given buttons, in order, and
// remembers what each box said.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers);
    std::vector<BoxSeen> seen;
    bool done() const { return answers_.empty(); }

private:
    void poll();
    std::deque<QMessageBox::StandardButton> answers_;
    QTimer timer_;
};

}  // namespace quorvel::test
