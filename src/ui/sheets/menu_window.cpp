#include "ui/sheets/menu_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "ui/sheets/icons.h"
#include "ui/sheets/layout.h"
#include "ui/sheets/message_box_prompter.h"
#include "ui/sheets/sharing.h"

namespace quorvel::ui {
namespace {

std::size_t slot(ClassId id) { return static_cast<std::size_t>(id); }

}  // namespace

MenuWindow::MenuWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("menu"));
    setWindowTitle(QStringLiteral("Quorvel by Tobrek"));
    setWindowIcon(menu_icon());
    setFont(window_font());
    setFixedSize(px(4530), px(1650));
    // At the top left, out of the way of the sheets, which are centred. Before
    // the native window exists a move places the frame, which stays on screen.
    move(screen()->availableGeometry().topLeft());
    take_dropped_builds(this, [this](const QString& source) { open_build(source); });

    struct Button {
        const char* name;
        const char* caption;
        int left;
        int width;
        int top;
        std::optional<ClassId> opens;
    };
    const Button buttons[] = {
        {"Command3", "Warrior", 240, 1095, 360, ClassId::warr},
        {"Command4", "Mage", 1680, 1095, 360, ClassId::mage},
        {"Command1", "Seyan'Du", 3120, 1095, 360, ClassId::seyan},
        {"Command2", "Quit", 1800, 855, 1080, std::nullopt},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(twips_rect(b.left, b.top, b.width, 375));
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(b.opens ? QStringLiteral("Shows or hides the %1 sheet").arg(button->text())
                                                 : QStringLiteral("Ends the program"));
        if (b.opens) {
            const ClassId id = *b.opens;
            connect(button, &QPushButton::clicked, this, [this, id] { toggle(id); });
        } else {
            connect(button, &QPushButton::clicked, this, [] { QApplication::quit(); });
        }
    }
}

MenuWindow::~MenuWindow() {
    // Sheet windows have no parent (each is a window of its own): end them here.
    for (auto& sheet : sheets_) delete sheet.data();
}

SheetWindow* MenuWindow::sheet_window(ClassId id) const { return sheets_[slot(id)].data(); }

void MenuWindow::toggle(ClassId id) {
    QPointer<SheetWindow>& sheet = sheets_[slot(id)];
    if (!sheet) {
        sheet = new SheetWindow(id);
        // It centres itself on the screen of the menu when first shown.
        sheet->setScreen(screen());
        connect(sheet, &SheetWindow::open_requested, this, &MenuWindow::open_build);
    }
    // A window manager may minimise a sheet although it asks for no such button:
    // minimised it is still "visible", yet the player sees it nowhere.
    if (sheet->isVisible() && !sheet->isMinimized()) {
        sheet->hide();
        return;
    }
    sheet->showNormal();
    sheet->raise();
    sheet->activateWindow();
}

SheetWindow* MenuWindow::shown_sheet(ClassId id) {
    SheetWindow* sheet = sheet_window(id);
    if (!sheet || !sheet->isVisible() || sheet->isMinimized()) toggle(id);
    return sheet_window(id);
}

bool MenuWindow::open_build(const QString& source) {
    const Opened opened = open_source(source);
    if (!opened.sheet) {
        MessageBoxPrompter(this).tell(kOpenTitle, opened.problem.toStdString());
        return false;
    }
    SheetWindow* sheet = shown_sheet(opened.sheet->id());
    sheet->load_bytes(opened.bytes, opened.file);
    sheet->raise();
    sheet->activateWindow();
    return true;
}

void MenuWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (const auto code = pasted_code()) open_build(*code);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::quit();
}

}  // namespace quorvel::ui
