/*
 * Builds one class's sheet window and keeps its controls in step with sheet_, which holds the real
 * state. Buttons, check boxes and Enter pass a core command to run(); typing in a stat box only
 * stores the text and emits sheet_changed. In the other direction refresh() copies sheet_ into the
 * widgets, changing just what differs and with the signals of boxes blocked, so it starts no
 * command itself. The event filter adds what plain signals can't give: tips worked out on demand,
 * the row under a context menu, and the lock on a focused base box. Builds dropped or pasted here
 * leave through open_requested rather than being loaded on the spot.
 */
#include "ui/sheets/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWindow>

#include "commands/commands.h"
#include "experience/experience.h"
#include "files/save_load.h"
#include "recalc/recalc.h"
#include "ui/common/shortcuts.h"
#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/sheets/icons.h"
#include "ui/sheets/layout.h"
#include "ui/sheets/sharing.h"

namespace quorvel::ui {
namespace {

// The dynamic property that ties a widget to its stat row. A row's labels and boxes carry it; its
// + and - buttons do not, so row_of() gives -1 for them.
const char* const kRowProperty = "quorvel_row";

QString qs(const std::string& s) { return QString::fromStdString(s); }

template <class W>
W* place(W* w, const char* name, QRect geometry) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// For example, "base" and 3 give "base_3".
QString indexed(const char* name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

// Plain text is forced because a QLabel otherwise guesses the format, and a caption that looked
// like markup would be rendered as such.
QLabel* make_label(QWidget* parent, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Compares with the widget's own hidden flag. isVisible() would not do: it is false for every
// child while the window itself is not on screen, so each refresh before showing would see a
// difference. isHidden() equal to `visible` means the two disagree.
void sync_visible(QWidget* w, bool visible) {
    if (w->isHidden() == visible) w->setVisible(visible);
}

// Asks for the enabled state relative to the parent, so a disabled window does not make its
// controls look as if they had been disabled one by one.
void sync_enabled(QWidget* w, bool enabled) {
    if (w->isEnabledTo(w->parentWidget()) != enabled) w->setEnabled(enabled);
}

void sync_shown(QWidget* w, bool visible, bool enabled) {
    sync_visible(w, visible);
    sync_enabled(w, enabled);
}

// Equal text is left alone because setText() moves the caret to the end and drops the selection.
// The signals are blocked because textChanged would treat the new text as typing, or in the model
// box run a command in the middle of a refresh.
void sync_text(QLineEdit* e, const std::string& text) {
    const QString t = qs(text);
    if (e->text() != t) {
        const QSignalBlocker block(e);
        e->setText(t);
    }
}

void sync_caption(QLabel* l, const std::string& text) {
    const QString t = qs(text);
    if (l->text() != t) l->setText(t);
}

// A label that shows a figure is named for what it is; the figure itself is
// its description, which a screen reader reads after the name.
void sync_figure(QLabel* l, const std::string& text) {
    sync_caption(l, text);
    if (l->accessibleDescription() != l->text()) l->setAccessibleDescription(l->text());
}

// An empty description is skipped, not written: for the labels that show figures, sync_figure()
// sets the description later.
template <class W>
W* named(W* w, const QString& name, const QString& description = {}) {
    w->setAccessibleName(name);
    if (!description.isEmpty()) w->setAccessibleDescription(description);
    return w;
}

void sync_tip(QWidget* w, const std::string& text) {
    const QString t = qs(text);
    if (w->toolTip() != t) w->setToolTip(t);
}

void sync_text_colour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    if (w->palette().color(role) != colour) {
        QPalette p = w->palette();
        p.setColor(role, colour);
        w->setPalette(p);
    }
}

// Where a colour of a control is fixed, its counterpart is fixed with it: the
// desktop's palette gives every role the program leaves alone, and a light
// theme's partner of a fixed colour is unreadable on a dark one.
void set_colours(QWidget* w, QPalette::ColorRole front, const QColor& front_colour, QPalette::ColorRole back,
                 const QColor& back_colour) {
    QPalette p = w->palette();
    p.setColor(front, front_colour);
    p.setColor(back, back_colour);
    w->setPalette(p);
}

// A label whose text colour is fixed paints its own background.
void set_label_colours(QLabel* l, const QColor& text, const QColor& background) {
    set_colours(l, QPalette::WindowText, text, QPalette::Window, background);
    l->setAutoFillBackground(true);
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
// The classic desktop's colour of dialogs, and of an active window border.
const QColor kDialog(0xF0, 0xF0, 0xF0);
const QColor kActiveBorder(180, 180, 180);

// State 0 is unchecked, 1 is checked and any other value is the grey, partly checked state.
// Tristate is on only while the box is grey; left on, the user's clicks would go through the grey
// state as well.
void sync_check(QCheckBox* box, std::int16_t state) {
    const Qt::CheckState s = state == 0 ? Qt::Unchecked : state == 1 ? Qt::Checked : Qt::PartiallyChecked;
    if (box->checkState() != s) {
        const QSignalBlocker block(box);
        box->setTristate(s == Qt::PartiallyChecked);
        box->setCheckState(s);
    }
}

}  // namespace

QColor gear_colour(TextColor c) { return c == TextColor::red ? QColor(255, 0, 0) : kBlack; }

// The order of the steps matters. build_rows() and build_panel() must have made the widgets before
// refresh() writes to them, and load_initialisation() must have filled sheet_ before refresh()
// reads it. The focus goes to Update after that, when the controls have their first state.
SheetWindow::SheetWindow(ClassId id, QWidget* parent)
    : SheetHost(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      sheet_(id),
      prompter_(this) {
    const ClassRules& rules = sheet_.rules();
    setObjectName(QString::fromLatin1(rules.tag.data(), static_cast<qsizetype>(rules.tag.size())));
    setWindowTitle(QString::fromUtf8(rules.caption.data(), static_cast<qsizetype>(rules.caption.size())));
    setWindowIcon(class_icon(id));
    // Closing destroys the window, unlike hiding it, so whoever keeps a pointer to a sheet window
    // needs one that notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(window_font());
    setFixedSize(px(rules.layout.client_width), px(rules.layout.client_height));
    if (rules.layout.border_background) {
        // Labels and check boxes take their text colour from the window.
        set_colours(this, QPalette::WindowText, kBlack, QPalette::Window, kActiveBorder);
        setAutoFillBackground(true);
    }
    build_rows();
    build_panel();
    load_initialisation(sheet_);
    refresh();
    // Not a base box: its focus would lock that row's buttons at once.
    calculate_->setFocus(Qt::OtherFocusReason);

    // Off the specified controls: only keys and the context menu lead here.
    explain_action_ = new QAction(QStringLiteral("Explain"), this);
    // With the window context, several open sheets can hold the same keys without clashing: the
    // action of the active one fires.
    explain_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    explain_action_->setShortcutContext(Qt::WindowShortcut);
    connect(explain_action_, &QAction::triggered, this, [this] { open_explain(focused_row()); });
    plan_action_ = new QAction(QStringLiteral("Plan from this build..."), this);
    plan_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    plan_action_->setShortcutContext(Qt::WindowShortcut);
    connect(plan_action_, &QAction::triggered, this, [this] { open_plan(false); });
    // The menu key of desktops whose keyboards have none.
    auto* menu_key = new QAction(this);
    menu_key->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menu_key->setShortcutContext(Qt::WindowShortcut);
    connect(menu_key, &QAction::triggered, this, [this] {
        // The menu opens at the centre of the focused control, or of the whole window when the
        // focus is elsewhere. No row is passed, since show_menu() looks up the focused one itself.
        QWidget* focus = QApplication::focusWidget();
        const QWidget* at = focus && focus->window() == this ? focus : this;
        show_menu(std::nullopt, at->mapToGlobal(at->rect().center()), true);
    });
    copy_code_action_ = new QAction(QStringLiteral("Copy build code"), this);
    copy_code_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copy_code_action_->setShortcutContext(Qt::WindowShortcut);
    connect(copy_code_action_, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(code_of(sheet_)); });
    // Being a child of the window does not make an action's shortcut work; it has to be added to a
    // widget. menu_key is added for its key alone and appears in no menu.
    addActions({explain_action_, plan_action_, menu_key, copy_code_action_});
    // A dropped build may belong to another class, so the window only announces it and leaves the
    // choice of sheet to the listener.
    take_dropped_builds(this, [this](const QString& source) { emit open_requested(source); });
}

// Makes each row's widgets at fixed places given in twips, from the top that row_top() gives for
// the class. Texts are set before the signals are connected, so building a row counts as no
// typing.
void SheetWindow::build_rows() {
    const ClassId id = sheet_.id();
    for (int i = 0; i < kRows; ++i) {
        const int top = row_top(id, i);
        const Row& row = sheet_.rows[static_cast<std::size_t>(i)];
        RowWidgets& w = rows_[static_cast<std::size_t>(i)];
        const QString caption = qs(row.name);

        w.names = make_label(this, qs(row.name));
        w.names->setObjectName(indexed("names", i));
        w.names->setGeometry(twips_rect(120, top, 1215, 255));
        // Without tracking, a label gets mouse moves only while a button is held, and
        // eventFilter() renews the tip on those moves.
        w.names->setMouseTracking(true);

        w.down = new QPushButton(QStringLiteral("-"), this);
        w.down->setObjectName(indexed("down", i));
        w.down->setGeometry(twips_rect(1200, top, 255, 255));
        w.down->setVisible(false);
        named(w.down, QStringLiteral("Lower %1").arg(caption));

        w.base = new QLineEdit(qs(row.base), this);
        w.base->setObjectName(indexed("base", i));
        w.base->setGeometry(twips_rect(1440, top, 495, 285));
        named(w.base, QStringLiteral("%1 base").arg(caption), QStringLiteral("Update takes in the typed base"));

        w.up = new QPushButton(QStringLiteral("+"), this);
        w.up->setObjectName(indexed("up", i));
        w.up->setGeometry(twips_rect(1920, top, 255, 255));
        named(w.up, QStringLiteral("Raise %1").arg(caption));

        w.gear = new QLineEdit(qs(row.gear), this);
        w.gear->setObjectName(indexed("gear", i));
        // Black or red text (refresh) on the classic white of a text box.
        set_colours(w.gear, QPalette::Text, kBlack, QPalette::Base, kWhite);
        w.gear->setGeometry(twips_rect(2280, top, 495, 285));
        if (i == kProfession)
            named(w.gear, QStringLiteral("%1 gear to each stat").arg(caption),
                  QStringLiteral("total + to each stat from cw,dw,lw"));
        else
            named(w.gear, QStringLiteral("%1 gear").arg(caption), QStringLiteral("The bonus of the gear worn"));
        // The armour skill row has a gear box like the others, hidden and disabled, so code that
        // walks the rows can use w.gear without a null check.
        if (i == kArmorSkill) {
            w.gear->setVisible(false);
            w.gear->setEnabled(false);
        }

        // Rows from kBonusRows on have no final value label. That is why the loop below and
        // refresh() test w.mods for null.
        if (i < kBonusRows) {
            w.mods = make_label(this, qs(row.mods));
            w.mods->setObjectName(indexed("mods", i));
            w.mods->setGeometry(twips_rect(2880, top, 495, 255));
            named(w.mods, QStringLiteral("%1 final value").arg(caption));
        }

        for (QWidget* widget : {static_cast<QWidget*>(w.names), static_cast<QWidget*>(w.base),
                                static_cast<QWidget*>(w.gear), static_cast<QWidget*>(w.mods)}) {
            if (!widget) continue;
            // eventFilter() finds the row through this property, so a widget that is watched but
            // lacks it would be handled as outside the rows.
            widget->setProperty(kRowProperty, i);
            widget->installEventFilter(this);
        }

        // The row number is captured by value, since the connection outlives the loop variable.
        connect(w.up, &QPushButton::clicked, this, [this, i] { run([&] { up_Click(sheet_, i); }); });
        connect(w.down, &QPushButton::clicked, this, [this, i] { run([&] { down_Click(sheet_, i); }); });
        // Typing only writes the text; nothing runs until a command does. A
        // text set from outside, as a screen reader sets it, is typing too;
        // refresh() blocks the signals of its own.
        connect(w.base, &QLineEdit::textChanged, this, [this, i](const QString& t) { typed_base(i, t); });
        connect(w.gear, &QLineEdit::textChanged, this, [this, i](const QString& t) {
            sheet_.rows[static_cast<std::size_t>(i)].gear = t.toStdString();
            emit sheet_changed();
        });
        // Enter (either key) in a box presses Update. The caret stays in a base
        // box, so its row stays locked as when the box got the focus.
        connect(w.base, &QLineEdit::returnPressed, this, [this, i] {
            run([&] {
                calculate_Click(sheet_);
                base_GotFocus(sheet_, i);
            });
        });
        connect(w.gear, &QLineEdit::returnPressed, this, &SheetWindow::press_update);
    }
    label2_ = make_label(this, QStringLiteral("total + to each stat from cw,dw,lw"));
    place(label2_, "Label2", twips_rect(2880, row_top(id, kProfession), 2535, 255));
}

// Places the controls to the right of the rows from the class's layout. Labels that show a figure
// get a fixed accessible name here, because their text changes with the figure; their starting
// captions last until the first refresh().
void SheetWindow::build_panel() {
    const ClassLayout& l = sheet_.rules().layout;
    // The Athlete controls share the top of row 34, so they follow the class's row positions
    // rather than a layout entry of their own.
    const int athlete_top = row_top(sheet_.id(), 34);

    // The window's own background where it has one, else the classic dialog's.
    const QColor panel = l.border_background ? kActiveBorder : kDialog;
    label1_ = place(make_label(this, QStringLiteral("Level:")), "Label1", twips_rect(3600, 360, 1215, 495));
    label1_->setFont(level_font());
    set_label_colours(label1_, kBlack, panel);

    level_ = place(make_label(this, QStringLiteral("1")), "level", twips_rect(3600, 840, l.level_width, 495));
    level_->setFont(level_font());
    set_label_colours(level_, QColor(192, 0, 0), panel);
    level_->setMouseTracking(true);
    named(level_, QStringLiteral("Level"));
    // The level label carries no row property; eventFilter() recognises it by its pointer, ahead
    // of the row lookup.
    level_->installEventFilter(this);

    hc_ = place(new QCheckBox(QStringLiteral("Hardcore"), this), "hc", twips_rect(3600, 1560, 1215, 255));
    maxbless_ =
        place(new QCheckBox(QStringLiteral("Maxing Bless"), this), "maxbless", twips_rect(3600, 2040, 1335, 255));
    named(hc_, hc_->text());
    named(maxbless_, maxbless_->text());
    wv_ = place(make_label(this, QStringLiteral("Weapon: ")), "wv", twips_rect(3600, l.wv_top, 1695, 255));
    arm_ = place(make_label(this, QStringLiteral("Armor: ")), "arm", twips_rect(3600, l.arm_top, 1695, 255));
    spd_ = place(make_label(this, QStringLiteral("Speed: ")), "spd", twips_rect(3600, l.spd_top, 1695, 255));
    named(wv_, QStringLiteral("Weapon value"));
    named(arm_, QStringLiteral("Armor value"));
    named(spd_, QStringLiteral("Speed value"));
    title_ = place(make_label(this, QStringLiteral("model name:")), "title", twips_rect(3600, l.title_top, 975, 255));
    model_ = place(new QLineEdit(this), "model", twips_rect(3600, l.model_top, 1695, 285));
    named(model_, QStringLiteral("Model name"), QStringLiteral("The file that Save writes and Load reads"));
    // Only for the window's keys, which its own bindings would take.
    model_->installEventFilter(this);
    save_ = place(new QPushButton(QStringLiteral("Save"), this), "save", twips_rect(3600, l.save_top, 735, 375));
    load_ = place(new QPushButton(QStringLiteral("Load"), this), "load", twips_rect(4560, l.save_top, 735, 375));
    // Both start disabled; from then on refresh() follows save_enabled and load_enabled of the
    // sheet.
    save_->setEnabled(false);
    load_->setEnabled(false);
    calculate_ = place(new QPushButton(QStringLiteral("Update"), this), "calculate",
                       twips_rect(3840, l.calculate_top, 1095, 495));
    set_colours(calculate_, QPalette::ButtonText, kBlack, QPalette::Button, QColor(0xE0, 0xE0, 0xE0));
    athdown_ = place(new QPushButton(QStringLiteral("-"), this), "athdown", twips_rect(3600, athlete_top, 255, 255));
    ath_ = place(make_label(this, QStringLiteral("Athlete: 0")), "ath", twips_rect(3960, athlete_top, 855, 255));
    athup_ = place(new QPushButton(QStringLiteral("+"), this), "athup", twips_rect(4920, athlete_top, 255, 255));
    named(save_, save_->text(), QStringLiteral("Saves the build to the model name's file"));
    named(load_, load_->text(), QStringLiteral("Loads the build from the model name's file"));
    named(calculate_, calculate_->text(), QStringLiteral("Takes in the typed texts and works out the figures"));
    named(athdown_, QStringLiteral("Lower Athlete"));
    named(ath_, QStringLiteral("Athlete value"));
    named(athup_, QStringLiteral("Raise Athlete"));

    // The new state is worked out from the sheet's value, not from the box, which Qt has already
    // toggled by now; sync_check() brings the box back in line if they differ. clicked, unlike
    // toggled, is not emitted when code sets the state.
    connect(hc_, &QCheckBox::clicked, this,
            [this] { run([&] { set_hc_state(sheet_, state_after_click(sheet_.hc)); }); });
    connect(maxbless_, &QCheckBox::clicked, this,
            [this] { run([&] { set_maxbless_state(sheet_, state_after_click(sheet_.maxbless)); }); });
    connect(athup_, &QPushButton::clicked, this, [this] { run([&] { athup_Click(sheet_); }); });
    connect(athdown_, &QPushButton::clicked, this, [this] { run([&] { athdown_Click(sheet_); }); });
    connect(calculate_, &QPushButton::clicked, this, &SheetWindow::press_update);
    connect(save_, &QPushButton::clicked, this, [this] { run([&] { save_Click(sheet_, prompter_); }); });
    connect(load_, &QPushButton::clicked, this, [this] { run([&] { load_Click(sheet_, prompter_); }); });
    // Unlike the stat boxes, the model box runs a core command at each change of its text.
    connect(model_, &QLineEdit::textChanged, this,
            [this](const QString& t) { run([&] { set_model_text(sheet_, t.toStdString()); }); });
}

void SheetWindow::press_update() {
    run([&] { calculate_Click(sheet_); });
}

// Stores the text as typed, whether or not it is a number. Box and sheet then agree, so a
// refresh() leaves the caret alone.
void SheetWindow::typed_base(int i, const QString& text) {
    sheet_.rows[static_cast<std::size_t>(i)].base = text.toStdString();
    emit sheet_changed();
}

// Takes over the bases of a planned sheet and nothing else of it; gear, check boxes and model name
// stay this sheet's. The texts go through the boxes with signals on, so sheet_ gets them by the
// same path as typing, and one Update at the end takes them all in. Writing to sheet_ alone would
// leave the boxes behind until a refresh.
void SheetWindow::apply_bases(const Sheet& planned) {
    for (int i = 0; i < kRows; ++i) {
        const QString text = qs(planned.rows[static_cast<std::size_t>(i)].base);
        QLineEdit* box = rows_[static_cast<std::size_t>(i)].base;
        if (box->text() != text) box->setText(text);  // typed_base() follows its signal
    }
    press_update();
}

// The row of the box that has the focus, or nothing. The parent test rules out controls inside
// other windows, such as the explain window. With the caret in the gear box of row 3 the answer is
// 3; with the focus on Update it is nothing, which open_explain() takes as the summary.
std::optional<int> SheetWindow::focused_row() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->parentWidget() != this) return std::nullopt;
    const int i = row_of(focus);
    return i < 0 ? std::nullopt : std::optional<int>(i);
}

ExplainWindow* SheetWindow::open_explain(std::optional<int> row) {
    if (!explain_) {
        explain_ = new ExplainWindow(this);
        // Done only when the window is made: a second filter on the same window would be one more
        // handler for its drops.
        take_dropped_builds(explain_, [this](const QString& source) { emit open_requested(source); });
    }
    explain_->explain(row);
    explain_->show();
    explain_->raise();
    explain_->activateWindow();
    return explain_;
}

PlanWindow* SheetWindow::open_plan(bool from_start) {
    if (!plan_) {
        plan_ = new PlanWindow(this);
        take_dropped_builds(plan_, [this](const QString& source) { emit open_requested(source); });
    }
    // A running plan keeps the start it was given; the call then merely brings its window to the
    // front and from_start has no effect.
    if (!plan_->running()) plan_->set_from_start(from_start);
    plan_->show();
    plan_->raise();
    plan_->activateWindow();
    return plan_;
}

// Shows the menu for the given row, else for the focused row; when there is neither, only the
// summary can be explained.
void SheetWindow::show_menu(std::optional<int> row, const QPoint& global, bool by_keyboard) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("context_menu"));
    // popup() returns at once, so no caller is left to delete the menu; it deletes itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> focus = focused_row();
    if (!row) row = focus;
    // Ctrl+E is shown where it leads: the focus row, else the summary.
    const auto explain_item = [&](const QString& caption, std::optional<int> which) {
        QAction* a = menu->addAction(caption, this, [this, which] { open_explain(which); });
        // With the caret in row 2 and a right click on row 5, neither item shows the key, as
        // Ctrl+E would explain row 2. With no row focused both sides are empty and the summary
        // gets it.
        if (which == focus) a->setShortcut(explain_action_->shortcut());
    };
    if (row) explain_item(QStringLiteral("Explain %1").arg(qs(sheet_.rows[static_cast<std::size_t>(*row)].name)), row);
    explain_item(QStringLiteral("Explain the summary"), std::nullopt);
    menu->addSeparator();
    menu->addAction(plan_action_);
    menu->addAction(QStringLiteral("Plan from the start..."), this, [this] { open_plan(true); });
    menu->addSeparator();
    menu->addAction(copy_code_action_);
    menu->addAction(QStringLiteral("Copy link"), this,
                    [this] { QGuiApplication::clipboard()->setText(link_of(sheet_)); });
    menu->popup(global);
    // Opened by a key, the menu is ready for the arrow keys and Enter.
    if (by_keyboard) menu->setActiveAction(menu->actions().constFirst());
}

// Serves the bare window and the controls that pass the event on. Row labels and boxes don't get
// this far: eventFilter() opens the menu for them, with their row.
void SheetWindow::contextMenuEvent(QContextMenuEvent* event) {
    show_menu(std::nullopt, event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

int SheetWindow::row_of(QObject* widget) const {
    const QVariant v = widget->property(kRowProperty);
    return v.isValid() ? v.toInt() : -1;
}

// Tests run from general to particular: first the window's keys, for whichever box is watched,
// then the level label, then widgets with a row. Returning true ends the event there; what is not
// handled goes on to the widget.
bool SheetWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool pointer = type == QEvent::ToolTip || type == QEvent::MouseMove || type == QEvent::Enter;
    // A tool tip is worked out afresh each time the pointer is over its label, never kept.
    auto show_tip = [&](QLabel* label, const std::string& tip) {
        sync_tip(label, tip);
        // Enter and mouse moves only renew the stored tip and let the event go on. The tool tip
        // event shows it here and is consumed, so Qt does not show it a second time.
        if (type != QEvent::ToolTip) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), label->toolTip(), label);
        return true;
    };
    // Qt offers a key to the focused box before it looks for shortcuts, and a box that accepts the
    // offer keeps the key. Ignoring the event and also hiding it from the box lets the shortcut
    // through.
    if (type == QEvent::ShortcutOverride && claims_shortcut(this, static_cast<QKeyEvent*>(event))) {
        event->ignore();  // not the box's: the window's action fires
        return true;
    }
    if (watched == level_ && pointer) {
        // The tip is written into sheet_ directly, without run(), so that moving the mouse over a
        // label is not treated as a command.
        update_level_tip(sheet_);
        return show_tip(level_, sheet_.level_tip);
    }
    const int i = row_of(watched);
    if (i < 0) return QWidget::eventFilter(watched, event);
    if (type == QEvent::ContextMenu) {
        const auto* menu_event = static_cast<QContextMenuEvent*>(event);
        show_menu(i, menu_event->globalPos(), menu_event->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    RowWidgets& w = rows_[static_cast<std::size_t>(i)];
    if (watched == w.names && pointer) {
        update_row_tip(sheet_, i);
        return show_tip(w.names, sheet_.rows[static_cast<std::size_t>(i)].tip);
    }
    if (watched == w.mods && type == QEvent::MouseButtonDblClick) {
        run([&] { mods_DblClick(sheet_, i); });
        return true;
    }
    // Not consumed: the box still needs the event to show its caret and take the keys.
    if (watched == w.base && type == QEvent::FocusIn) run([&] { base_GotFocus(sheet_, i); });
    return QWidget::eventFilter(watched, event);
}

// Runs the Load button's command with the given bytes as its source, so its questions and messages
// come through the same prompter_. A file name goes into the model text first; without one, as for
// a build code, that text is not set here. Both steps share one run().
void SheetWindow::load_bytes(const std::string& bytes, const std::optional<std::string>& file) {
    run([&] {
        if (file) set_model_text(sheet_, *file);
        BytesToLoad source(bytes);
        load_Click(sheet_, prompter_, source);
    });
}

// A box that has the focus pastes its own text; only elsewhere is a paste a build.
void SheetWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        // The paste key ends here even when the clipboard holds no code; it is not passed on to
        // the base class.
        if (const auto code = pasted_code()) emit open_requested(*code);
        return;
    }
    SheetHost::keyPressEvent(event);
}

// Copies the whole of sheet_ to the widgets, one way. Each sync function compares before it
// writes, so repeated calls cost little and don't disturb a caret. A sheet field that gets a
// control needs its line here, or the control will keep showing an old value after a command.
void SheetWindow::refresh() {
    for (int i = 0; i < kRows; ++i) {
        const Row& row = sheet_.rows[static_cast<std::size_t>(i)];
        RowWidgets& w = rows_[static_cast<std::size_t>(i)];
        sync_caption(w.names, row.name);
        sync_tip(w.names, row.tip);
        sync_shown(w.names, row.shown, row.shown);
        sync_shown(w.down, row.down_visible, row.down_enabled);
        sync_text(w.base, row.base);
        sync_shown(w.base, row.shown, row.shown);
        sync_shown(w.up, row.up_visible, row.up_enabled);
        sync_text(w.gear, row.gear);
        sync_text_colour(w.gear, QPalette::Text, gear_colour(row.gear_color));
        sync_shown(w.gear, row.gear_shown, row.gear_shown);
        if (w.mods) {
            sync_figure(w.mods, row.mods);
            sync_shown(w.mods, row.shown, row.shown);
        }
    }
    sync_figure(level_, sheet_.level);
    sync_tip(level_, sheet_.level_tip);
    sync_check(hc_, sheet_.hc);
    sync_check(maxbless_, sheet_.maxbless);
    sync_figure(wv_, sheet_.wv);
    sync_figure(arm_, sheet_.arm);
    sync_figure(spd_, sheet_.spd);
    sync_figure(ath_, sheet_.ath);
    sync_text(model_, sheet_.model);
    sync_enabled(save_, sheet_.save_enabled);
    sync_enabled(load_, sheet_.load_enabled);
    // The Athlete buttons are only shown or hidden; unlike a row's + and -, they have no enabled
    // state in the sheet.
    sync_visible(athup_, sheet_.athup_visible);
    sync_visible(athdown_, sheet_.athdown_visible);
}

}  // namespace quorvel::ui
