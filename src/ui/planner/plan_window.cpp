#include "ui/planner/plan_window.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>

#include "answers/source.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "ui/common/sheet_host.h"
#include "ui/common/worker.h"
#include "ui/planner/plan_answer_view.h"
#include "ui/planner/price_chart.h"
#include "ui/planner/route_view.h"
#include "ui/planner/window_fit.h"

namespace quorvel::ui {
namespace {

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The targets the list shows before it scrolls.
constexpr int kTargetLines = 4;
// The price chart's height when it opens, and the least the answer keeps then.
constexpr int kCurveHeight = 380;
constexpr int kAnswerLeast = 120;

// A few rows of boxes, as wide as a row.
QSize targets_hint(const QScrollArea* area) {
    const auto* box = area->widget()->findChild<QComboBox*>();
    const int line = (box ? box->sizeHint().height() : area->fontMetrics().height() * 2) + 2;
    return {area->widget()->sizeHint().width() + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area),
            line * (kTargetLines + 1) + 2 * area->frameWidth()};
}

QComboBox* name_box(QWidget* parent, const QStringList& names) {
    auto* box = new QComboBox(parent);
    box->addItems(names);
    return box;
}

}  // namespace

PlanWindow::PlanWindow(SheetHost* sheet) : QWidget(sheet, Qt::Window), sheet_(sheet) {
    setObjectName(QStringLiteral("plan"));
    const Sheet& s = sheet_->sheet();
    for (int i = 0; i < kProfession; ++i)
        if (!is_hidden_row(s.id(), i)) names_ << QString::fromStdString(s.rows[static_cast<std::size_t>(i)].name);
    names_ << QStringLiteral("Weapon") << QStringLiteral("Armor") << QStringLiteral("Speed");

    // Every mnemonic below is the window's only one of its letter, the price
    // chart's (g, u, t) included: an Alt key meant for one never presses another.
    reach_ = new QRadioButton(QStringLiteral("The &least experience that reaches the values listed"), this);
    reach_->setObjectName(QStringLiteral("reach"));
    reach_->setAccessibleName(QStringLiteral("The least experience that reaches the values listed"));
    reach_->setChecked(true);
    // The targets: a name box and a value box a row, each a stop of Tab, so
    // that Tab goes on past the last one.
    targets_ = new HintedScrollArea(this, targets_hint);
    targets_->setObjectName(QStringLiteral("targets"));
    targets_->setAccessibleName(QStringLiteral("Targets"));
    targets_->setAccessibleDescription(QStringLiteral("The values to reach: a name and its least value a row"));
    targets_->setFocusPolicy(Qt::NoFocus);
    targets_->setWidgetResizable(true);
    targets_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(targets_);
    target_grid_ = new QGridLayout(rows);
    target_grid_->setContentsMargins(4, 2, 4, 2);
    target_grid_->setVerticalSpacing(2);
    target_grid_->setColumnStretch(0, 3);
    target_grid_->setColumnStretch(1, 2);
    target_grid_->setRowStretch(1000, 1);  // the rows at the top, however few
    target_grid_->addWidget(new QLabel(QStringLiteral("Name"), rows), 0, 0);
    target_grid_->addWidget(new QLabel(QStringLiteral("Least value"), rows), 0, 1);
    targets_->setWidget(rows);
    add_ = button(this, QStringLiteral("A&dd"), "add");
    add_->setAccessibleName(QStringLiteral("Add a target"));
    remove_ = button(this, QStringLiteral("&Remove"), "remove");
    remove_->setAccessibleName(QStringLiteral("Remove the chosen target"));
    remove_->setToolTip(QStringLiteral("Takes off the target whose box had the focus last"));

    maximize_ = new QRadioButton(QStringLiteral("The &most of"), this);
    maximize_->setObjectName(QStringLiteral("maximize"));
    maximize_->setAccessibleName(QStringLiteral("The most of one name"));
    max_name_ = name_box(this, names_);
    max_name_->setObjectName(QStringLiteral("maximize_name"));
    max_name_->setAccessibleName(QStringLiteral("Name to get the most of"));
    budget_ = new QLineEdit(this);
    budget_->setObjectName(QStringLiteral("budget"));
    budget_->setAccessibleName(QStringLiteral("Budget"));
    budget_->setAccessibleDescription(QStringLiteral("The experience, or the level, the build may take"));
    budget_kind_ = new QComboBox(this);
    budget_kind_->setObjectName(QStringLiteral("budget_kind"));
    budget_kind_->setAccessibleName(QStringLiteral("Budget in experience or as a level"));
    budget_kind_->addItems({QStringLiteral("experience"), QStringLiteral("level")});

    from_start_ = new QCheckBox(QStringLiteral("&From the start"), this);
    from_start_->setObjectName(QStringLiteral("from_start"));
    from_start_->setAccessibleName(QStringLiteral("From the start"));
    from_start_->setAccessibleDescription(QStringLiteral("Bases may go down to each row's start"));
    time_limit_ = new QLineEdit(QStringLiteral("30"), this);
    time_limit_->setObjectName(QStringLiteral("time_limit"));
    time_limit_->setAccessibleName(QStringLiteral("Time limit in seconds"));

    plan_ = button(this, QStringLiteral("&Plan"), "run");
    plan_->setAccessibleName(QStringLiteral("Plan"));
    cancel_ = button(this, QStringLiteral("&Cancel"), "cancel");
    cancel_->setAccessibleName(QStringLiteral("Cancel the plan"));
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busy"));
    busy_->setAccessibleName(QStringLiteral("Planning"));
    busy_->setRange(0, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Plan status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    answer_view_ = new PlanAnswerView(this);
    // Ctrl+C copies the whole answer wherever the focus is, but in a box with text of its own.
    auto* copy_key = new QAction(this);
    copy_key->setShortcut(QKeySequence::Copy);
    copy_key->setShortcutContext(Qt::WindowShortcut);
    addAction(copy_key);

    route_ = button(this, QStringLiteral("R&oute..."), "route");
    route_->setAccessibleName(QStringLiteral("Route to the planned build"));
    apply_ = button(this, QStringLiteral("&Apply to sheet"), "apply");
    apply_->setAccessibleName(QStringLiteral("Apply to sheet"));
    save_as_ = button(this, QStringLiteral("&Save As..."), "save_as");
    save_as_->setAccessibleName(QStringLiteral("Save the planned build as"));
    chart_ = new PriceChart(this);
    worker_ = new Worker(this);
    chart_->set_question([this] {
        const bool any = !rows_.empty();
        return curve_question(sheet_->sheet(), form(), any ? rows_.front().name->currentText() : QString(),
                              any ? rows_.front().least->text() : QString());
    });

    // The question, and the answer beside it or below it: beside where the
    // window so fits beside the sheet, else below, the window narrow enough
    // to leave the sheet in sight. The price chart opens below both.
    auto* question_and_answer = new QWidget(this);
    columns_ = new QBoxLayout(QBoxLayout::LeftToRight, question_and_answer);
    columns_->setContentsMargins(0, 0, 0, 0);
    auto* question = new QVBoxLayout;
    question->addWidget(reach_);
    auto* list = new QHBoxLayout;
    list->addWidget(targets_, 1);
    auto* list_buttons = new QVBoxLayout;
    list_buttons->addWidget(add_);
    list_buttons->addWidget(remove_);
    list_buttons->addStretch();
    list->addLayout(list_buttons);
    question->addLayout(list, 1);
    auto* most = new QHBoxLayout;
    most->addWidget(maximize_);
    most->addWidget(max_name_, 1);
    question->addLayout(most);
    auto* within = new QHBoxLayout;
    within->addSpacing(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    auto* within_label = new QLabel(QStringLiteral("&within"), question_and_answer);
    within_label->setBuddy(budget_);
    within->addWidget(within_label);
    within->addWidget(budget_, 1);
    within->addWidget(budget_kind_);
    question->addLayout(within);
    auto* options = new QFormLayout;
    options->addRow(from_start_);
    auto* time_label = new QLabel(QStringLiteral("T&ime limit (seconds)"), question_and_answer);
    time_label->setBuddy(time_limit_);
    options->addRow(time_label, time_limit_);
    question->addLayout(options);
    auto* run = new QHBoxLayout;
    run->addWidget(plan_);
    run->addWidget(cancel_);
    question->addLayout(run);
    question->addWidget(busy_);
    status_->setWordWrap(true);
    question->addWidget(status_);
    columns_->addLayout(question);
    columns_->addWidget(answer_view_, 1);

    split_ = new QSplitter(Qt::Vertical, this);
    split_->addWidget(question_and_answer);
    split_->addWidget(chart_);
    split_->setChildrenCollapsible(false);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);  // once open, the curve takes the room the window gains
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split_, 1);
    auto* use = new QHBoxLayout;
    use->addStretch();
    use->addWidget(answer_view_->copy_button());
    use->addWidget(route_);
    use->addWidget(apply_);
    use->addWidget(save_as_);
    layout->addLayout(use);

    connect(chart_, &PriceChart::opened, this, &PlanWindow::make_room_for_curve);
    connect(add_, &QPushButton::clicked, this, &PlanWindow::add_target_row);
    connect(remove_, &QPushButton::clicked, this, &PlanWindow::remove_target_row);
    connect(reach_, &QRadioButton::toggled, this, &PlanWindow::show_mode);
    // Chosen, a form goes on at its first box.
    connect(maximize_, &QRadioButton::clicked, max_name_, [this] { max_name_->setFocus(Qt::TabFocusReason); });
    connect(reach_, &QRadioButton::clicked, this, [this] {
        if (!rows_.empty()) rows_.front().name->setFocus(Qt::TabFocusReason);
    });
    connect(plan_, &QPushButton::clicked, this, &PlanWindow::start);
    connect(cancel_, &QPushButton::clicked, this, &PlanWindow::cancel);
    connect(apply_, &QPushButton::clicked, this, &PlanWindow::apply_to_sheet);
    connect(save_as_, &QPushButton::clicked, this, &PlanWindow::save_as);
    connect(route_, &QPushButton::clicked, this, &PlanWindow::open_route);
    connect(copy_key, &QAction::triggered, answer_view_, &PlanAnswerView::copy);
    // Enter where the question is typed asks it.
    connect(time_limit_, &QLineEdit::returnPressed, this, &PlanWindow::start);
    connect(budget_, &QLineEdit::returnPressed, this, &PlanWindow::start);
    new_target_row();
    show_mode();
    set_busy(false);
    resize(fitted_size(this, sizeHint()));
    // Typing a number at once gives the first target its value.
    rows_.front().least->setFocus(Qt::OtherFocusReason);
}

PlanWindow::~PlanWindow() { stop(); }

// Beside the sheet, on the side with room, the answer beside the question
// where the window is then narrow enough; where no side has room, at the
// screen's edge on the wider side, covering as little of the sheet as it can.
void PlanWindow::place_beside_sheet() {
    const QScreen* screen = sheet_->screen();
    if (!sheet_->isVisible() || !screen) return;
    const QRect room = screen->availableGeometry();
    const QRect sheet = sheet_->frameGeometry();
    const QRect inner = sheet_->geometry();
    const QMargins frame(inner.left() - sheet.left(), inner.top() - sheet.top(), sheet.right() - inner.right(),
                         sheet.bottom() - inner.bottom());
    const int right = room.right() - sheet.right(), left = sheet.left() - room.left();
    const auto outer = [&] {
        // The direction's sizes, not those it had.
        split_->widget(0)->updateGeometry();
        split_->updateGeometry();
        layout()->activate();
        return fitted_size(this, sizeHint()).grownBy(frame);
    };
    columns_->setDirection(QBoxLayout::LeftToRight);
    if (outer().width() > std::max(left, right)) columns_->setDirection(QBoxLayout::TopToBottom);
    const QSize size = outer();
    resize(size.shrunkBy(frame));
    int x = room.right() + 1 - size.width();
    if (size.width() <= right)
        x = sheet.right() + 1;
    else if (size.width() <= left)
        x = sheet.left() - size.width();
    else if (left > right)
        x = room.left();
    const int y = std::max(room.top(), std::min(sheet.top(), room.bottom() + 1 - size.height()));
    move(x, y);
}

void PlanWindow::setVisible(bool visible) {
    // Placed before it is first mapped: the window manager reads the place then.
    if (visible && !placed_) {
        placed_ = true;
        place_beside_sheet();
    }
    QWidget::setVisible(visible);
}

// The window grows down for the chart as far as the screen lets it; what it
// cannot gain, the answer gives up.
void PlanWindow::make_room_for_curve() {
    grow_down(this, kCurveHeight - chart_->height());
    const QList<int> sizes = split_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int least = chart_->minimumSizeHint().height();
    // Below the question, the answer keeps its least above the curve too.
    const int keep = kAnswerLeast + (columns_->direction() == QBoxLayout::TopToBottom
                                         ? columns_->itemAt(0)->sizeHint().height() + columns_->spacing()
                                         : 0);
    const int curve =
        std::max(least, std::min(total - keep, std::max(kCurveHeight, total - split_->widget(0)->sizeHint().height())));
    split_->setSizes({total - curve, curve});
}

void PlanWindow::closeEvent(QCloseEvent* event) {
    if (route_view_) route_view_->close();
    if (worker_->running()) {
        stop();
        // Opened again, the window tells that this plan has no answer.
        cancelled_ = true;
        set_busy(false);
        say(QStringLiteral("Cancelled: the window was closed before the plan ended."), true);
    }
    chart_->stop();
    QWidget::closeEvent(event);
}

// The route view goes and comes back with the window, as the window does with its sheet.
void PlanWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    route_was_open_ = route_view_ && route_view_->isVisible();
    if (route_was_open_) route_view_->hide();
}

void PlanWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    if (route_was_open_ && route_view_) route_view_->show();
    route_was_open_ = false;
}

void PlanWindow::keyPressEvent(QKeyEvent* event) {
    // What the focused box leaves of Escape closes the window, as a dialog's does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PlanWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (watched == rows_[r].name || watched == rows_[r].least) chosen_ = static_cast<int>(r);
    return QWidget::eventFilter(watched, event);
}

// Nothing of the search outlives the window, nor goes on once it is closed.
void PlanWindow::stop() {
    if (worker_->stop()) set_busy(false);
}

bool PlanWindow::running() const { return worker_->running(); }

void PlanWindow::set_from_start(bool from_start) { from_start_->setChecked(from_start); }

PlanWindow::TargetRow PlanWindow::new_target_row() {
    QWidget* rows = targets_->widget();
    TargetRow row{name_box(rows, names_), new QLineEdit(rows)};
    row.name->setObjectName(QStringLiteral("target_name"));
    row.least->setObjectName(QStringLiteral("target_least"));
    row.name->installEventFilter(this);
    row.least->installEventFilter(this);
    connect(row.least, &QLineEdit::returnPressed, this, &PlanWindow::start);
    rows_.push_back(row);
    lay_out_targets();
    return row;
}

// The rows in order, each named by its place, and Tab through them in turn.
void PlanWindow::lay_out_targets() {
    QWidget* previous = reach_;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int at = static_cast<int>(r) + 1;
        target_grid_->addWidget(rows_[r].name, at, 0);
        target_grid_->addWidget(rows_[r].least, at, 1);
        rows_[r].name->setAccessibleName(QStringLiteral("Target %1 name").arg(at));
        rows_[r].least->setAccessibleName(QStringLiteral("Target %1 least value").arg(at));
        setTabOrder(previous, rows_[r].name);
        setTabOrder(rows_[r].name, rows_[r].least);
        previous = rows_[r].least;
    }
    for (QWidget* next : std::initializer_list<QWidget*>{add_, remove_, maximize_, max_name_, budget_, budget_kind_,
                                                         from_start_, time_limit_, plan_, cancel_}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void PlanWindow::add_target_row() {
    const TargetRow row = new_target_row();
    row.name->setFocus(Qt::TabFocusReason);
    targets_->widget()->adjustSize();
    targets_->ensureWidgetVisible(row.least);
}

void PlanWindow::remove_target_row() {
    if (rows_.empty()) return;
    const std::size_t r =
        chosen_ >= 0 && chosen_ < static_cast<int>(rows_.size()) ? static_cast<std::size_t>(chosen_) : rows_.size() - 1;
    const TargetRow gone = rows_[r];
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r));
    delete gone.name;
    delete gone.least;
    lay_out_targets();
    // The focus stays in the list, at the row that took the removed one's place.
    if (rows_.empty()) {
        chosen_ = -1;
        add_->setFocus(Qt::OtherFocusReason);
    } else {
        chosen_ = static_cast<int>(std::min(r, rows_.size() - 1));
        if (remove_->hasFocus()) rows_[static_cast<std::size_t>(chosen_)].name->setFocus(Qt::OtherFocusReason);
    }
}

void PlanWindow::add_target(const QString& name, const QString& least) {
    if (rows_.empty() || !rows_.back().least->text().isEmpty()) new_target_row();
    rows_.back().name->setCurrentText(name);
    rows_.back().least->setText(least);
}

void PlanWindow::set_maximize(const QString& name, const QString& budget, bool level) {
    maximize_->setChecked(true);
    max_name_->setCurrentText(name);
    budget_->setText(budget);
    budget_kind_->setCurrentIndex(level ? 1 : 0);
}

void PlanWindow::set_time_limit(const QString& seconds) { time_limit_->setText(seconds); }

void PlanWindow::show_mode() {
    const bool reach = reach_->isChecked();
    max_name_->setEnabled(!reach);
    budget_->setEnabled(!reach);
    budget_kind_->setEnabled(!reach);
}

void PlanWindow::set_busy(bool busy) {
    // The title tells how the plan stands where the window is out of sight: in a task bar.
    QString state;
    if (busy)
        state = QStringLiteral(" (planning)");
    else if (cancelled_)
        state = QStringLiteral(" (cancelled)");
    else if (answer_)
        state = answer_->outcome == plan::Outcome::optimal ? QStringLiteral(" (proven optimal)")
                                                           : QStringLiteral(" (not proven)");
    setWindowTitle(QStringLiteral("Plan: %1%2").arg(sheet_->windowTitle(), state));
    busy_->setVisible(busy);
    cancel_->setEnabled(busy);
    plan_->setEnabled(!busy);
    apply_->setEnabled(!busy && answer_ && answer_->sheet);
    save_as_->setEnabled(!busy && answer_ && answer_->sheet);
    route_->setEnabled(!busy && answer_ && answer_->sheet);
}

// The status line, for the eye and for a screen reader: its text is the
// label's description, and an outcome is announced.
void PlanWindow::say(const QString& status, bool announce) {
    status_->setText(status);
    status_->setAccessibleDescription(status);
    if (announce) {
        QAccessibleEvent alert(status_, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

PlanForm PlanWindow::form() const {
    PlanForm f;
    f.from_start = from_start_->isChecked();
    f.time_limit = time_limit_->text().trimmed();
    // With the maximize form the targets are what the build must also reach.
    for (const TargetRow& row : rows_) {
        const QString least = row.least->text().trimmed();
        if (least.isEmpty()) continue;
        f.targets.emplace_back(row.name->currentText(), least);
    }
    f.maximize = maximize_->isChecked();
    f.maximize_name = max_name_->currentText();
    f.budget = budget_->text().trimmed();
    f.budget_is_level = budget_kind_->currentIndex() == 1;
    return f;
}

void PlanWindow::start() {
    if (worker_->running()) return;
    answer_.reset();
    cancelled_ = false;
    answer_view_->show_report(nullptr, {});
    // The sheet as Update would leave it; edits made meanwhile do not reach the search.
    Sheet source = sheet_->sheet();
    calculate_Click(source);
    source_ = source;
    const FormQuestion asked = read_plan_form(form());
    answers::PlanQuestion pq;
    if (asked.ask) {
        asked_ = *asked.ask;
        pq = answers::plan_question(asked_, source);
    }
    if (!asked.ask || !pq.problem.empty()) {
        QString problem = QString::fromStdString(asked.ask ? pq.problem : asked.problem);
        if (asked.ask) problem = problem.left(1).toUpper() + problem.mid(1) + QLatin1Char('.');
        set_busy(false);
        say(problem, true);
        return;
    }
    pq.question.cancelled = worker_->cancel_flag();
    say(QStringLiteral("Planning..."), false);
    worker_->start([this, source = std::move(source), pq = std::move(pq)](const Worker::Post& post) mutable {
        pq.question.progress = [this, post](const plan::Progress& p) { post([this, p] { show_progress(p); }); };
        auto planned = std::make_shared<answers::Planned>(answers::plan_with_costs(source, pq));
        return std::function<void()>([this, planned] { done(planned->answer, planned->costs); });
    });
    set_busy(true);
}

void PlanWindow::show_progress(const plan::Progress& p) {
    say(QStringLiteral("Planning: %1 s, best %2, bound %3")
            .arg(p.seconds, 0, 'f', 1)
            .arg(p.best < 0 ? QStringLiteral("none yet") : QString::fromStdString(group_thousands(p.best)))
            .arg(QString::fromStdString(group_thousands(p.bound))),
        false);
}

void PlanWindow::cancel() { worker_->cancel(); }

void PlanWindow::done(const plan::Answer& answer, const std::vector<answers::TargetCost>& costs) {
    cancelled_ = worker_->cancelled();
    std::vector<std::string> failed = answers::outcome_messages(asked_, answer, answers::Words::window);
    if (cancelled_ && answer.outcome == plan::Outcome::no_build) failed = {"No build was found before it."};
    QString status = cancelled_ ? QStringLiteral("Cancelled. ") : QString();
    if (!failed.empty()) {
        for (const std::string& line : failed) status += QString::fromStdString(line) + QLatin1Char('\n');
        say(status.trimmed(), true);
    } else {
        answer_ = answer;
        const answers::PlanReport report = answers::plan_report(asked_, *source_, answer, costs, cancelled_);
        std::ostringstream out;
        answers::write_plan_text(report, {}, out);
        answer_view_->show_report(&report, QString::fromStdString(out.str()));
        // The whole answer in sight, where the screen allows.
        const auto* area = answer_view_->findChild<QScrollArea*>();
        grow_down(this, area->widget()->height() - area->viewport()->height());
        say(status + (answer.outcome == plan::Outcome::optimal ? QStringLiteral("Proven optimal.")
                                                               : QStringLiteral("Not proven optimal.")),
            true);
    }
    set_busy(false);
    emit finished();
}

QString PlanWindow::answer_text() const { return answer_view_->text(); }

void PlanWindow::apply_to_sheet() {
    if (!answer_ || !answer_->sheet) return;
    sheet_->apply_bases(*answer_->sheet);
}

bool PlanWindow::save_to(const QString& file) {
    if (!answer_ || !answer_->sheet) return false;
    // The file dialog has asked already.
    const auto why = answers::save_build(*answer_->sheet, file.toStdString());
    if (!why) {
        say(QStringLiteral("Saved to %1").arg(file), false);
        return true;
    }
    say(QStringLiteral("%1: cannot save: %2").arg(file, QString::fromStdString(*why)), true);
    return false;
}

RouteView* PlanWindow::open_route() {
    if (!answer_ || !answer_->sheet) return nullptr;
    if (!route_view_) route_view_ = new RouteView(sheet_, this);
    route_view_->start(*answer_->sheet);
    route_view_->show();
    route_view_->raise();
    route_view_->activateWindow();
    return route_view_;
}

void PlanWindow::save_as() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"));
    if (!file.isEmpty()) save_to(file);
}

}  // namespace quorvel::ui
