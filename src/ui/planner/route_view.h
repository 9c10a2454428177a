#pragma once
// The levelling route from a sheet's build to a planned one, in a window of its
// own: the steps as the command line gives them, and a chart of the kept value
// against experience beside the envelope. The route is worked out on a worker
// thread over copies of the two builds; its next step can be typed into the
// sheet.

#include <QWidget>
#include <optional>

#include "route/route.h"
#include "sheet/sheet.h"

class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quorvel::ui {

class SheetHost;
class Worker;

class RouteView : public QWidget {
    Q_OBJECT
public:
    RouteView(SheetHost* sheet, QWidget* parent);
    ~RouteView() override;

    // The route from the sheet's build, as Update would leave it, to `goal`.
    void start(const Sheet& goal);
    void cancel();
    bool running() const;
    // The route shown, once there is one.
    const route::Route* route() const { return route_ ? &*route_ : nullptr; }
    // The build the route starts from.
    const Sheet* from() const { return from_ ? &*from_ : nullptr; }
    // The index of the step "Apply next step" types in; the steps' count when
    // every one is applied.
    std::size_t next_step() const { return next_; }
    void apply_next_step();

signals:
    // Each milestone the route has settled, of how many.
    void progressed(int done, int total);
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restart();
    void done(const std::optional<route::Route>& r, const QString& failure);
    void show_progress(int done, int total);
    void show_steps();
    void show_chart();
    void show_milestone(const QPointF& point, bool over);
    void show_next();
    void stop();
    void set_busy(bool busy);

    SheetHost* sheet_;
    QComboBox* keep_ = nullptr;
    QPushButton* again_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* steps_ = nullptr;
    QChartView* chart_ = nullptr;
    QLabel* next_label_ = nullptr;
    QPushButton* apply_next_ = nullptr;

    Worker* worker_;
    std::optional<Sheet> goal_;
    std::optional<Sheet> from_;
    std::optional<route::Route> route_;
    std::size_t next_ = 0;
};

}  // namespace quorvel::ui
