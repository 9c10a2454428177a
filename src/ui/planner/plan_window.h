#pragma once
// The planner for one sheet, in a window of its own: targets or a value to
// maximize, a search on a worker thread over a copy of the sheet, and the
// answer as the command line gives it, to apply to the sheet or save.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "answers/plan_answers.h"
#include "plan/plan.h"
#include "ui/planner/plan_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;

namespace quorvel::ui {

class PriceChart;
class RouteView;
class SheetHost;
class Worker;

class PlanWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlanWindow(SheetHost* sheet);
    ~PlanWindow() override;

    void set_from_start(bool from_start);
    // A target row of the list: a name the class shows (or Weapon, Armor,
    // Speed) and the least value.
    void add_target(const QString& name, const QString& least);
    // The maximize form: the name, and a budget in experience or as a level.
    void set_maximize(const QString& name, const QString& budget, bool level);
    void set_time_limit(const QString& seconds);

    void start();
    void cancel();
    bool running() const;
    QString answer_text() const;
    // The planned build, once there is one.
    const plan::Answer* answer() const { return answer_ ? &*answer_ : nullptr; }
    void apply_to_sheet();
    // Saves the planned build as the sheet's Save does, without asking again;
    // false (and the reason shown) when it fails.
    bool save_to(const QString& file);
    // The route from the sheet's build to the planned one, in its window.
    RouteView* open_route();

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void add_target_row();
    void remove_target_row();
    void show_mode();
    PlanForm form() const;
    void done(const plan::Answer& answer, const std::vector<answers::TargetCost>& costs);
    void show_progress(const plan::Progress& p);
    void stop();
    void set_busy(bool busy);
    void save_as();
    void make_room_for_curve();

    SheetHost* sheet_;
    QStringList names_;
    QRadioButton* reach_ = nullptr;
    QRadioButton* maximize_ = nullptr;
    QTableWidget* targets_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QComboBox* max_name_ = nullptr;
    QLineEdit* budget_ = nullptr;
    QComboBox* budget_kind_ = nullptr;
    QCheckBox* from_start_ = nullptr;
    QLineEdit* time_limit_ = nullptr;
    QPushButton* plan_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* answer_text_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* save_as_ = nullptr;
    PriceChart* chart_ = nullptr;
    QSplitter* split_ = nullptr;

    Worker* worker_ = nullptr;
    answers::PlanAsk asked_;
    std::optional<Sheet> source_;
    std::optional<plan::Answer> answer_;
    QPushButton* route_ = nullptr;
    QPointer<RouteView> route_view_;
};

}  // namespace quorvel::ui
