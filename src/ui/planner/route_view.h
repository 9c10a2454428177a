#pragma once
// The levelling route from a sheet's build to a planned one, in a window of its
// own: the steps as the command line gives them, and a chart of the kept value
// against experience beside the envelope. The route is worked out on a worker
// thread over copies of the two builds; its next step can be typed into the
// sheet while the sheet stands where the route left it.

#include <QWidget>
#include <optional>

#include "route/route.h"
#include "sheet/sheet.h"

class QCategoryAxis;
class QChartView;
class QCheckBox;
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
    // How long the plans of one route may search together, in seconds (30).
    void set_time_limit(double seconds) { time_limit_ = seconds; }
    void cancel();
    bool running() const;
    // The route shown, once there is one.
    const route::Route* route() const { return route_ ? &*route_ : nullptr; }
    // The build the route starts from.
    const Sheet* from() const { return from_ ? &*from_ : nullptr; }
    // The index of the step "Apply next step" types in; the steps' count when
    // every one is applied.
    std::size_t next_step() const { return next_; }
    // Whether the sheet, as Update would leave it, no longer stands where the
    // route's next step starts: the route must be worked out again.
    bool sheet_moved() const;
    void apply_next_step();

signals:
    // The parts of the route worked out, of how many; all of them once only
    // the walk through the raises is left.
    void progressed(int done, int total);
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void done(const std::optional<route::Route>& r, const QString& failure);
    void show_progress(int done, int total);
    void show_steps();
    void clear_chart(const QString& note);
    void show_chart();
    void label_x();
    void paint_chart();
    double plotted(double xp) const;
    void show_milestone(const QPointF& point, bool over);
    void show_next();
    void set_status(const QString& text);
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
    QCategoryAxis* x_ = nullptr;
    QCheckBox* log_ = nullptr;
    QLabel* chart_note_ = nullptr;
    QLabel* next_label_ = nullptr;
    QPushButton* apply_next_ = nullptr;

    Worker* worker_;
    std::optional<Sheet> goal_;
    std::optional<Sheet> from_;
    std::optional<route::Route> route_;
    QString route_status_;  // what the status says of the route shown
    std::size_t next_ = 0;
    double time_limit_ = 30;
    // The span of the experience axis, in powers of ten on the log scale.
    double x_from_ = 0, x_to_ = 1;
    int floor_ = 0;
};

}  // namespace quorvel::ui
