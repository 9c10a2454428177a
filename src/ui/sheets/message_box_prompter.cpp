#include "ui/sheets/message_box_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

#include "ui/sheets/layout.h"

namespace quorvel::ui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int show_box(QWidget* parent, std::string_view title, std::string_view text, QMessageBox::StandardButtons buttons) {
    QWidget* window = parent ? parent->window() : nullptr;
    const QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;

    QMessageBox box(QMessageBox::NoIcon, qs(title), qs(text), buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setFont(window_font());
    // Some styles put a picture on OK and Cancel; these boxes show none at all.
    for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
    // The box sizes itself by its text; a short text leaves the window manager
    // too little room for the title, and it cuts it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box_width_for_title(box.windowTitle()), 0, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    const int answer = box.exec();

    // Some window managers (openbox) hand the focus to the main window when the
    // box goes: give it back to the sheet, to the control that had it.
    if (window && window->isVisible()) {
        if (focus && focus->window() == window) focus->setFocus(Qt::OtherFocusReason);
        window->raise();
        window->activateWindow();
    }
    return answer;
}

}  // namespace

int box_width_for_title(const QString& title) {
    // Title bars use a font of the window manager's own, usually bold and often
    // larger than the program's, beside up to four buttons (menu, minimise,
    // maximise, close) about as wide as the bar is tall. Bound both generously.
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPointSizeF(std::max(f.pointSizeF(), 12.0));
    const QFontMetrics fm(f);
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(title) + 4 * button + 2 * fm.height();
}

bool MessageBoxPrompter::ask_ok_cancel(std::string_view title, std::string_view text) {
    return show_box(parent_, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void MessageBoxPrompter::tell(std::string_view title, std::string_view text) {
    show_box(parent_, title, text, QMessageBox::Ok);
}

}  // namespace quorvel::ui
