#pragma once
// The planner for one sheet, in a window of its own beside it: targets or a
// value to maximize, a search on a worker thread over a copy of the sheet, and
// the answer as tables of the command line's figures, to apply to the sheet,
// save or copy as the command line's text.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "answers/plan_answers.h"
#include "plan/plan.h"
#include "ui/planner/plan_form.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;

namespace quorvel::ui {

class PlanAnswerView;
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
    // The answer as `quorvel-cli plan` prints it (saying so when the plan was
    // cancelled): what Copy puts on the clipboard.
    QString answer_text() const;
    // The planned build, once there is one.
    const plan::Answer* answer() const { return answer_ ? &*answer_ : nullptr; }
    void apply_to_sheet();
    // Saves the planned build as the sheet's Save does, without asking again;
    // false (and the reason shown) when it fails.
    bool save_to(const QString& file);
    // The route from the sheet's build to the planned one, in its window.
    RouteView* open_route();
    void setVisible(bool visible) override;

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TargetRow {
        QComboBox* name;
        QLineEdit* least;
    };
    void add_target_row();
    TargetRow new_target_row();
    void remove_target_row();
    void lay_out_targets();
    void say(const QString& status, bool announce);
    void place_beside_sheet();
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
    QScrollArea* targets_ = nullptr;
    QGridLayout* target_grid_ = nullptr;
    std::vector<TargetRow> rows_;
    int chosen_ = -1;  // the row a box of which had the focus last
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
    QBoxLayout* columns_ = nullptr;
    PlanAnswerView* answer_view_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* save_as_ = nullptr;
    PriceChart* chart_ = nullptr;
    QSplitter* split_ = nullptr;

    Worker* worker_ = nullptr;
    answers::PlanAsk asked_;
    std::optional<Sheet> source_;
    std::optional<plan::Answer> answer_;
    bool cancelled_ = false;  // the last plan was cancelled, or closed before it ended
    bool placed_ = false;
    bool route_was_open_ = false;  // when the window was hidden
    QPushButton* route_ = nullptr;
    QPointer<RouteView> route_view_;
};

}  // namespace quorvel::ui
