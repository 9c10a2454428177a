/*
 * Shows questions and messages as message boxes that block the caller: both methods go through
 * show_box, which runs the box in an event loop of its own until it is closed.
 */
#include "message_box_prompter.h"

#include <QMessageBox>

namespace quorvel::ui {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

int show_box(QWidget* parent, std::string_view title, std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, qs(title), qs(text), buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}

}  // namespace

bool MessageBoxPrompter::ask_ok_cancel(std::string_view title, std::string_view text) {
    // Escape or the title bar's close button counts as Cancel, so either gives false.
    return show_box(parent_, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void MessageBoxPrompter::tell(std::string_view title, std::string_view text) {
    show_box(parent_, title, text, QMessageBox::Ok);
}

}  // namespace quorvel::ui
