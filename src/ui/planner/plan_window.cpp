#include "ui/planner/plan_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>

#include "answers/plan_report.h"
#include "answers/source.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "ui/common/sheet_host.h"
#include "ui/common/worker.h"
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

// Room for the answer of a plan of a few targets: its rows read without scrolling.
constexpr int kAnswerColumns = 58;
constexpr int kAnswerLines = 30;
// The price chart's height when it opens, and the least the answer keeps then.
constexpr int kCurveHeight = 380;
constexpr int kAnswerLeast = 120;

class AnswerBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin()));
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return {m.horizontalAdvance(QLatin1Char('0')) * kAnswerColumns + margins + bar,
                m.lineSpacing() * kAnswerLines + margins};
    }
};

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

    reach_ = new QRadioButton(QStringLiteral("The &least experience that reaches the values listed"), this);
    reach_->setObjectName(QStringLiteral("reach"));
    reach_->setChecked(true);
    targets_ = new QTableWidget(0, 2, this);
    targets_->setObjectName(QStringLiteral("targets"));
    targets_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Least value")});
    targets_->horizontalHeader()->setStretchLastSection(true);
    targets_->verticalHeader()->hide();
    add_ = button(this, QStringLiteral("A&dd"), "add");
    remove_ = button(this, QStringLiteral("&Remove"), "remove");

    maximize_ = new QRadioButton(QStringLiteral("The &most of"), this);
    maximize_->setObjectName(QStringLiteral("maximize"));
    max_name_ = name_box(this, names_);
    max_name_->setObjectName(QStringLiteral("maximize_name"));
    budget_ = new QLineEdit(this);
    budget_->setObjectName(QStringLiteral("budget"));
    budget_kind_ = new QComboBox(this);
    budget_kind_->setObjectName(QStringLiteral("budget_kind"));
    budget_kind_->addItems({QStringLiteral("experience"), QStringLiteral("level")});

    from_start_ = new QCheckBox(QStringLiteral("From the start"), this);
    from_start_->setObjectName(QStringLiteral("from_start"));
    time_limit_ = new QLineEdit(QStringLiteral("30"), this);
    time_limit_->setObjectName(QStringLiteral("time_limit"));

    plan_ = button(this, QStringLiteral("&Plan"), "run");
    cancel_ = button(this, QStringLiteral("&Cancel"), "cancel");
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busy"));
    busy_->setRange(0, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    answer_text_ = new AnswerBox(this);
    answer_text_->setObjectName(QStringLiteral("answer"));
    answer_text_->setReadOnly(true);
    answer_text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    answer_text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    route_ = button(this, QStringLiteral("R&oute..."), "route");
    apply_ = button(this, QStringLiteral("&Apply to sheet"), "apply");
    save_as_ = button(this, QStringLiteral("&Save As..."), "save_as");
    chart_ = new PriceChart(this);
    worker_ = new Worker(this);
    chart_->set_question([this] {
        const bool any = targets_->rowCount() > 0;
        return curve_question(sheet_->sheet(), form(),
                              any ? static_cast<QComboBox*>(targets_->cellWidget(0, 0))->currentText() : QString(),
                              any ? targets_->item(0, 1)->text() : QString());
    });

    // The question on the left, the answer beside it: a screen has more room
    // across than down, and the price chart opens below both.
    auto* question_and_answer = new QWidget(this);
    auto* columns = new QHBoxLayout(question_and_answer);
    columns->setContentsMargins(0, 0, 0, 0);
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
    within->addWidget(new QLabel(QStringLiteral("within"), question_and_answer));
    within->addWidget(budget_, 1);
    within->addWidget(budget_kind_);
    question->addLayout(within);
    auto* options = new QFormLayout;
    options->addRow(from_start_);
    options->addRow(QStringLiteral("Time limit (seconds)"), time_limit_);
    question->addLayout(options);
    auto* run = new QHBoxLayout;
    run->addWidget(plan_);
    run->addWidget(cancel_);
    question->addLayout(run);
    question->addWidget(busy_);
    status_->setWordWrap(true);
    question->addWidget(status_);
    columns->addLayout(question);
    columns->addWidget(answer_text_, 1);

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
    use->addWidget(route_);
    use->addWidget(apply_);
    use->addWidget(save_as_);
    layout->addLayout(use);
    resize(fitted_size(this, sizeHint()));

    connect(chart_, &PriceChart::opened, this, &PlanWindow::make_room_for_curve);
    connect(add_, &QPushButton::clicked, this, &PlanWindow::add_target_row);
    connect(remove_, &QPushButton::clicked, this, &PlanWindow::remove_target_row);
    connect(reach_, &QRadioButton::toggled, this, &PlanWindow::show_mode);
    // Chosen, a form goes on at its first box.
    connect(maximize_, &QRadioButton::clicked, max_name_, [this] { max_name_->setFocus(Qt::TabFocusReason); });
    connect(reach_, &QRadioButton::clicked, targets_, [this] { targets_->setFocus(Qt::TabFocusReason); });
    connect(plan_, &QPushButton::clicked, this, &PlanWindow::start);
    connect(cancel_, &QPushButton::clicked, this, &PlanWindow::cancel);
    connect(apply_, &QPushButton::clicked, this, &PlanWindow::apply_to_sheet);
    connect(save_as_, &QPushButton::clicked, this, &PlanWindow::save_as);
    connect(route_, &QPushButton::clicked, this, &PlanWindow::open_route);
    add_target_row();
    show_mode();
    set_busy(false);
    // Typing a number at once gives the first target its value.
    targets_->setCurrentCell(0, 1);
    targets_->setFocus(Qt::OtherFocusReason);
}

PlanWindow::~PlanWindow() { stop(); }

// The window grows down for the chart as far as the screen lets it; what it
// cannot gain, the answer gives up.
void PlanWindow::make_room_for_curve() {
    grow_down(this, kCurveHeight - chart_->height());
    const QList<int> sizes = split_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int least = chart_->minimumSizeHint().height();
    const int curve = std::max(
        least, std::min(total - kAnswerLeast, std::max(kCurveHeight, total - split_->widget(0)->sizeHint().height())));
    split_->setSizes({total - curve, curve});
}

void PlanWindow::closeEvent(QCloseEvent* event) {
    if (route_view_) route_view_->close();
    stop();
    chart_->stop();
    QWidget::closeEvent(event);
}

// Nothing of the search outlives the window, nor goes on once it is closed.
void PlanWindow::stop() {
    if (worker_->stop()) set_busy(false);
}

bool PlanWindow::running() const { return worker_->running(); }

void PlanWindow::set_from_start(bool from_start) { from_start_->setChecked(from_start); }

void PlanWindow::add_target_row() {
    const int r = targets_->rowCount();
    targets_->insertRow(r);
    targets_->setCellWidget(r, 0, name_box(targets_, names_));
    targets_->setItem(r, 1, new QTableWidgetItem);
}

void PlanWindow::remove_target_row() {
    const int r = targets_->currentRow() >= 0 ? targets_->currentRow() : targets_->rowCount() - 1;
    if (r >= 0) targets_->removeRow(r);
}

void PlanWindow::add_target(const QString& name, const QString& least) {
    int r = targets_->rowCount() - 1;
    if (r < 0 || !targets_->item(r, 1)->text().isEmpty()) {
        add_target_row();
        r = targets_->rowCount() - 1;
    }
    static_cast<QComboBox*>(targets_->cellWidget(r, 0))->setCurrentText(name);
    targets_->item(r, 1)->setText(least);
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

PlanForm PlanWindow::form() const {
    PlanForm f;
    f.from_start = from_start_->isChecked();
    f.time_limit = time_limit_->text().trimmed();
    // With the maximize form the targets are what the build must also reach.
    for (int r = 0; r < targets_->rowCount(); ++r) {
        const QString least = targets_->item(r, 1)->text().trimmed();
        if (least.isEmpty()) continue;
        f.targets.emplace_back(static_cast<QComboBox*>(targets_->cellWidget(r, 0))->currentText(), least);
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
    answer_text_->clear();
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
        status_->setText(QString::fromStdString(asked.ask ? pq.problem : asked.problem));
        set_busy(false);
        return;
    }
    pq.question.cancelled = worker_->cancel_flag();
    status_->setText(QStringLiteral("Planning..."));
    worker_->start([this, source = std::move(source), pq = std::move(pq)](const Worker::Post& post) mutable {
        pq.question.progress = [this, post](const plan::Progress& p) { post([this, p] { show_progress(p); }); };
        const auto started = std::chrono::steady_clock::now();
        auto answer = std::make_shared<plan::Answer>(answers::solve_confirmed(source, pq.bounds, pq.question));
        auto costs =
            std::make_shared<std::vector<answers::TargetCost>>(answers::target_costs(source, pq, *answer, started));
        return std::function<void()>([this, answer, costs] { done(*answer, *costs); });
    });
    set_busy(true);
}

void PlanWindow::show_progress(const plan::Progress& p) {
    status_->setText(QStringLiteral("Planning: %1 s, best %2, bound %3")
                         .arg(p.seconds, 0, 'f', 1)
                         .arg(p.best < 0 ? QStringLiteral("none yet") : QString::fromStdString(group_thousands(p.best)))
                         .arg(QString::fromStdString(group_thousands(p.bound))));
}

void PlanWindow::cancel() { worker_->cancel(); }

void PlanWindow::done(const plan::Answer& answer, const std::vector<answers::TargetCost>& costs) {
    const bool cancelled = worker_->cancelled();
    const std::vector<std::string> failed = answers::outcome_messages(asked_, answer);
    QString status = cancelled ? QStringLiteral("Cancelled. ") : QString();
    if (!failed.empty()) {
        for (const std::string& line : failed) status += QString::fromStdString(line) + QLatin1Char('\n');
        status_->setText(status.trimmed());
    } else {
        answer_ = answer;
        std::ostringstream out;
        answers::write_plan_text(asked_, *source_, answer, costs, {}, out);
        answer_text_->setPlainText(QString::fromStdString(out.str()));
        status_->setText(status + (answer.outcome == plan::Outcome::optimal ? QStringLiteral("Proven optimal.")
                                                                            : QStringLiteral("Not proven optimal.")));
    }
    set_busy(false);
    emit finished();
}

QString PlanWindow::answer_text() const { return answer_text_->toPlainText(); }

void PlanWindow::apply_to_sheet() {
    if (!answer_ || !answer_->sheet) return;
    sheet_->apply_bases(*answer_->sheet);
}

bool PlanWindow::save_to(const QString& file) {
    if (!answer_ || !answer_->sheet) return false;
    // The file dialog has asked already.
    const auto why = answers::save_build(*answer_->sheet, file.toStdString());
    if (!why) {
        status_->setText(QStringLiteral("Saved to %1").arg(file));
        return true;
    }
    status_->setText(QStringLiteral("%1: cannot save: %2").arg(file, QString::fromStdString(*why)));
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
