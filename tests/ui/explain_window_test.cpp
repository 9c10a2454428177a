// The explain window beside its sheet: when it says that its figures wait for
// Update, that its table keeps its place, and its keys.

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "ui/planner/explain_window.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::test::type_into;
using quorvel::ui::ExplainWindow;
using quorvel::ui::SheetWindow;

class ExplainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        sheet_ = std::make_unique<SheetWindow>(ClassId::warr);
        sheet_->show();
        explain_ = sheet_->open_explain(9);
        // Its own activation first, or it may come after the sheet's.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), explain_, 20000);
        QVERIFY(!explain_->pending_shown());
        activate_sheet();
    }
    void cleanup() { sheet_.reset(); }

    void pending_only_for_texts_update_has_not_taken_in_data();
    void pending_only_for_texts_update_has_not_taken_in();
    void the_table_stays_put();
    void escape_closes_the_window_data();
    void escape_closes_the_window();

private:
    void activate_sheet() {
        // A window counts as active while a window of its own is: wait for the
        // sheet itself, asking again, since a busy window manager may carry out
        // an earlier request after this one.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                sheet_->activateWindow();
                return QApplication::activeWindow() == sheet_.get();
            }(),
            20000);
    }
    QWidget* terms() { return explain_->findChild<QTreeWidget*>(QStringLiteral("terms")); }
    int terms_top() {
        explain_->layout()->activate();
        return terms()->geometry().top();
    }

    std::unique_ptr<SheetWindow> sheet_;
    ExplainWindow* explain_ = nullptr;
};

void ExplainWindowTest::pending_only_for_texts_update_has_not_taken_in_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");  // null: only a click into the box
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("pending");
    QTest::newRow("a click into a base box") << "base_5" << QString() << false << false;
    QTest::newRow("a click into a gear box") << "gear_5" << QString() << false << false;
    QTest::newRow("a base typed") << "base_5"
                                  << "40" << false << true;
    QTest::newRow("a gear typed") << "gear_5"
                                  << "20" << false << true;
    QTest::newRow("a base Update would repair") << "base_5"
                                                << "abc" << false << true;
    // Enter presses Update and leaves the caret, and its row's lock, in the box.
    QTest::newRow("a base typed, then Enter") << "base_5"
                                              << "40" << true << false;
    QTest::newRow("a gear typed, then Enter") << "gear_5"
                                              << "20" << true << false;
}

void ExplainWindowTest::pending_only_for_texts_update_has_not_taken_in() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(bool, pending);
    auto* edit = control<QLineEdit>(sheet_.get(), box);
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    if (!typed.isNull()) type_into(edit, typed);
    if (enter) QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(explain_->pending_shown(), pending);
}

void ExplainWindowTest::the_table_stays_put() {
    const int top = terms_top();
    auto* base = control<QLineEdit>(sheet_.get(), "base", 5);
    QTest::mouseClick(base, Qt::LeftButton);
    type_into(base, QStringLiteral("40"));
    QVERIFY(explain_->pending_shown());
    QCOMPARE(terms_top(), top);
    QTest::keyClick(base, Qt::Key_Return);
    QVERIFY(!explain_->pending_shown());
    QCOMPARE(terms_top(), top);
}

void ExplainWindowTest::escape_closes_the_window_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the terms table") << "terms";
    QTest::newRow("in the waste list") << "waste";
    QTest::newRow("on Copy") << "copy";
}

void ExplainWindowTest::escape_closes_the_window() {
    QFETCH(QString, focus);
    explain_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), explain_);
    auto* widget = explain_->findChild<QWidget*>(focus);
    widget->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Escape);
    QVERIFY(!explain_->isVisible());
    // Gone from the screen only: asked again, the same window.
    QCOMPARE(sheet_->open_explain(std::nullopt), explain_);
    QVERIFY(explain_->isVisible());
}

int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    ExplainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "explain_window_test.moc"
