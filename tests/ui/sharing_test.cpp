// Builds that travel through the windows: a code or link pasted on the main
// window or a sheet, or named to the program, opens in its class's sheet as
// Load would open the file; a sheet copies its own code and link; a text that
// holds no build says so in one box and changes nothing.

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "files/build_code.h"
#include "files/character_file.h"
#include "recalc/recalc.h"
#include "support/temp_folder.h"
#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/sheets/menu_window.h"
#include "ui_support.h"

using namespace quorvel;
using namespace quorvel::ui;
using quorvel::test::BoxAnswerer;
using quorvel::test::control;

namespace {

const std::string kFixtures = QUORVEL_FIXTURES;

// The bytes come back unchanged, and the tests compare them with saved(), so a fixture must
// already hold exactly what a recalculated sheet writes or the round trips fail.
std::string fixture(const char* name) { return test::read_bytes(kFixtures + "/" + name); }

// What the sheet's Save would write now.
std::string saved(const SheetWindow* w) {
    // The recalculation runs on a separate Sheet object, so asking what Save would write does not
    // recalculate the window's own sheet.
    Sheet s = w->sheet();
    calculate_Click(s);
    return character_file_text(s);
}

// Goes through the real clipboard and a Ctrl+V sent to this very widget, so the widget and the
// windows above it decide whether the text is typed or opened as a build. The clipboard keeps the
// text afterwards.
void paste_on(QWidget* widget, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// A drop as the window system delivers it: enter, then drop, at the centre.
// True when the window took the drag.
bool drop_on(QWidget* window, const QMimeData& data) {
    const QPointF at = QRectF(window->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // sendEvent would deliver a drop even to a window that refused the drag, which a window system
    // does not do, so a refused enter ends here.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

}  // namespace

// QTest calls init() and cleanup() around each test function, and around each row of one that has
// a _data partner, so no test sees a sheet another one opened.
class SharingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Made before the window, since the tests write and name files by relative paths such as
        // mine.txt.
        folder_ = std::make_unique<test::TempFolder>();
        menu_ = std::make_unique<MenuWindow>();
        menu_->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu_.get()));
    }
    void cleanup() {
        // The reverse of init(): the windows go while the folder still exists.
        menu_.reset();
        folder_.reset();
    }

    void a_code_or_link_opens_in_its_sheet_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("link");
        QTest::addColumn<ClassId>("id");
        QTest::newRow("Warrior code") << "warrior.txt" << false << ClassId::warr;
        QTest::newRow("Mage link") << "mage.txt" << true << ClassId::mage;
        QTest::newRow("Seyan'Du code") << "seyan.txt" << false << ClassId::seyan;
    }
    void a_code_or_link_opens_in_its_sheet() {
        QFETCH(QString, file);
        QFETCH(bool, link);
        QFETCH(ClassId, id);
        const std::string bytes = fixture(file.toUtf8().constData());
        // Both forms are built from the same bytes, so either one must give a sheet that saves as
        // the fixture.
        const QString code = QString::fromStdString(link ? build_link(bytes) : build_code(bytes));
        QVERIFY(menu_->open_build(code));
        SheetWindow* w = menu_->sheet_window(id);
        QVERIFY(w && w->isVisible());
        QCOMPARE(saved(w), bytes);
        // A code or link carries no file name, so the model box stays empty, unlike after opening
        // a file.
        QCOMPARE(control<QLineEdit>(w, "model")->text(), QString());
    }

    // As Load opens it: the model box names the file, and Save writes it back.
    void a_file_opens_with_its_name() {
        const std::string bytes = fixture("warrior.txt");
        test::write_bytes("mine.txt", bytes);
        QVERIFY(menu_->open_build(QStringLiteral("mine.txt")));
        SheetWindow* w = menu_->sheet_window(ClassId::warr);
        QCOMPARE(control<QLineEdit>(w, "model")->text(), QStringLiteral("mine.txt"));
        QCOMPARE(saved(w), bytes);
    }

    void paste_on_the_main_window_opens_the_build() {
        const std::string bytes = fixture("mage.txt");
        // The link is wrapped in spaces, angle brackets and a line end, all of which the paste
        // must see past.
        paste_on(menu_.get(), QStringLiteral("  <") + QString::fromStdString(build_link(bytes)) + ">\n");
        SheetWindow* w = menu_->sheet_window(ClassId::mage);
        QVERIFY(w && w->isVisible());
        QCOMPARE(saved(w), bytes);
    }

    // In a box a paste is the box's; elsewhere on a sheet it is a build.
    void paste_on_a_sheet() {
        menu_->toggle(ClassId::warr);
        SheetWindow* warr = menu_->sheet_window(ClassId::warr);
        const QString code = QString::fromStdString(build_code(fixture("seyan.txt")));
        // Index 7 picks the same row that rows[7] reads below.
        auto* base = control<QLineEdit>(warr, "base", 7);
        base->setFocus();
        // Emptied first, so that the box must hold exactly the code after the paste.
        base->clear();
        paste_on(base, code);
        QCOMPARE(base->text(), code);
        // The text must land in the box and must not also open as a build.
        QVERIFY(!menu_->sheet_window(ClassId::seyan));
        QCOMPARE(warr->sheet().rows[7].base, code.toStdString());
        paste_on(control(warr, "calculate"), code);
        SheetWindow* seyan = menu_->sheet_window(ClassId::seyan);
        QVERIFY(seyan && seyan->isVisible());
        QCOMPARE(saved(seyan), fixture("seyan.txt"));
    }

    void a_sheet_copies_its_code() {
        menu_->toggle(ClassId::seyan);
        SheetWindow* w = menu_->sheet_window(ClassId::seyan);
        QTest::mouseClick(control(w, "up", 7), Qt::LeftButton);
        w->activateWindow();
        // Qt matches window shortcuts only in the active window, so the key has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Focus leaves the text boxes, which may keep copy keys for themselves.
        control(w, "calculate")->setFocus();
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const DecodedCode d = decode_build_code(QGuiApplication::clipboard()->text().toStdString());
        // The expected text comes from the sheet as it stands after the click, not from a fixture.
        // A code that fails to decode compares as empty text instead of reading an empty optional.
        QCOMPARE(d.bytes.value_or(""), saved(w));
    }

    // Every Quorvel window takes a file, a code or a link, the planner's too.
    void a_drop_on_any_window_opens_the_build_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("carries");
        // Four windows times three forms give twelve rows, from "menu file" to "plan link". newRow
        // copies its tag, so the temporary string may go.
        for (const char* window : {"menu", "sheet", "explain", "plan"})
            for (const char* carries : {"file", "code", "link"})
                QTest::newRow((std::string(window) + " " + carries).c_str()) << window << carries;
    }
    void a_drop_on_any_window_opens_the_build() {
        QFETCH(QString, window);
        QFETCH(QString, carries);
        // A Warrior sheet is opened for every row, as the explain and plan windows come from it.
        // The dropped build is a Mage, so a visible Mage sheet can only come from the drop.
        menu_->toggle(ClassId::warr);
        SheetWindow* warr = menu_->sheet_window(ClassId::warr);
        QWidget* target = menu_.get();
        if (window == "sheet") target = warr;
        if (window == "explain") target = warr->open_explain(std::nullopt);
        if (window == "plan") target = warr->open_plan(false);

        const std::string bytes = fixture("mage.txt");
        QMimeData data;
        if (carries == "file") {
            test::write_bytes("dropped.txt", bytes);
            data.setUrls({QUrl::fromLocalFile(QDir::current().absoluteFilePath("dropped.txt"))});
        } else {
            data.setText(QString::fromStdString(carries == "code" ? build_code(bytes) : build_link(bytes)));
        }
        QVERIFY(drop_on(target, data));
        SheetWindow* mage = menu_->sheet_window(ClassId::mage);
        QVERIFY(mage && mage->isVisible());
        QCOMPARE(saved(mage), bytes);
        // One comparison covers both ways: a dropped file must show its name, a code or link must
        // not. Only the end is checked because the dropped path is absolute.
        QCOMPARE(control<QLineEdit>(mage, "model")->text().endsWith("dropped.txt"), carries == "file");
    }

    // A drag that holds no text and no file is not taken.
    void a_drop_of_nothing_is_refused() {
        QMimeData data;
        data.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
        QVERIFY(!drop_on(menu_.get(), data));
        for (const ClassId id : kAllClasses) QVERIFY(!menu_->sheet_window(id));
    }

    void what_holds_no_build_says_so_once_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("says");
        const std::string code = build_code(fixture("warrior.txt"));
        std::string changed = code;
        // An 'A' becomes 'B' and anything else becomes 'A', so the character always differs while
        // the length stays the same.
        changed[6] = changed[6] == 'A' ? 'B' : 'A';
        QTest::newRow("changed") << QString::fromStdString(changed) << "This build code is damaged.";
        // R takes the place of the code's first character and the rest is kept, which must be
        // reported as newer, not as damaged.
        QTest::newRow("newer") << "quorvel:R" + QString::fromStdString(code.substr(1))
                               << "This build code was made by a newer Quorvel.";
        QTest::newRow("no file") << "missing.txt"
                                 << "Cannot open missing.txt: no such file.";
        QTest::newRow("folder") << "."
                                << "Cannot open .: a folder, not a file.";
        QTest::newRow("too long") << QString(70000, QLatin1Char('Q')) << "This text is too long to be a build code.";
    }
    void what_holds_no_build_says_so_once() {
        QFETCH(QString, given);
        QFETCH(QString, says);
        // Set up before the call, since a box waiting for its button would hold up open_build().
        BoxAnswerer answer({QMessageBox::Ok});
        QVERIFY(!menu_->open_build(given));
        QVERIFY(answer.done());
        // Checked before seen[0] is read: QCOMPARE leaves the function on a mismatch, so an empty
        // list is never indexed.
        QCOMPARE(answer.seen.size(), 1u);
        QCOMPARE(answer.seen[0].title, QStringLiteral("Open"));
        QCOMPARE(answer.seen[0].text, says);
        for (const ClassId id : kAllClasses) QVERIFY(!menu_->sheet_window(id));
    }

private:
    // Declared before menu_ so that, if cleanup() has not run, the window is still destroyed
    // first.
    std::unique_ptr<test::TempFolder> folder_;
    std::unique_ptr<MenuWindow> menu_;
};

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin while being constructed.
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    SharingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sharing_test.moc"
