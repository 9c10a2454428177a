#pragma once
// The price of every value of one goal, as a picture: the least experience
// that reaches each value from a build, each point an exact plan of that value
// alone, worked out off the GUI thread (answers/price_curve.h, two plans at
// a time) and drawn as it comes. A point the search did not prove in its
// time is drawn apart from the proven ones.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "answers/price_curve.h"
#include "ui/planner/plan_form.h"

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QValueAxis;
class QXYSeries;

namespace quorvel::ui {

class Worker;

// What a curve is drawn of, or (in `problem`) why none can be.
struct CurveQuestion {
    std::optional<answers::CurveAsk> ask;  // of the sheet as Update would leave it
    QString name;                          // the goal as the window names it
    std::string problem;
};

// The window's side names them too, as it did before they moved down.
using answers::curve_values;
using answers::PricePoint;

// The curve of the first target `name` (at least `least`, marked when given)
// as the plan window's boxes would ask it of the sheet after Update: From the
// start and the time limit as they are, the rest of the form aside.
CurveQuestion curve_question(const Sheet& sheet, const PlanForm& form, const QString& name, const QString& least);

class PriceChart : public QWidget {
    Q_OBJECT
public:
    explicit PriceChart(QWidget* parent);
    ~PriceChart() override;

    // Asked for the question each time the curve is drawn.
    void set_question(std::function<CurveQuestion()> ask) { ask_ = std::move(ask); }
    void start();
    void start(const CurveQuestion& question);
    // Ends the curve; the points drawn stay.
    void cancel();
    // Ends it and waits for the worker: nothing of it outlives this call.
    void stop();
    bool running() const;
    // Whether the chart is drawn: shut, it is a row of buttons, and opens
    // when a curve begins.
    bool is_open() const;

    // In rising order of value.
    const std::vector<PricePoint>& points() const { return points_; }
    // Where a point's marker is in the view's viewport, and what pointing there shows.
    QPoint marker_position(const PricePoint& point) const;
    QString tip_at(const QPoint& viewport_position) const;
    // Where a figure of experience at a value lies in the series' units.
    QPointF drawn_at(double value, double xp) const;
    QChart* chart() const { return chart_; }
    QWidget* viewport() const;

signals:
    // The chart opened and wants its room.
    void opened();
    void point_added();
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void range_known(double from, double most);
    void add(const PricePoint& point);
    void done(bool cancelled);
    void draw();
    void set_axis(QAbstractAxis* axis);
    double plotted(double xp) const;
    void show_state();
    void set_status(const QString& text);
    QString description() const;
    void follow_palette();

    std::function<CurveQuestion()> ask_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis* x_ = nullptr;
    QCategoryAxis* linear_y_ = nullptr;
    QCategoryAxis* log_y_ = nullptr;
    QAbstractAxis* y_ = nullptr;  // the one of the two shown
    QLineSeries* line_ = nullptr;
    QScatterSeries* proven_ = nullptr;
    QScatterSeries* unproven_ = nullptr;
    QScatterSeries* bounds_ = nullptr;
    QScatterSeries* chosen_ = nullptr;
    QCheckBox* log_ = nullptr;
    QPushButton* draw_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* status_ = nullptr;

    Worker* worker_ = nullptr;
    QString name_;
    std::optional<double> chosen_value_;
    std::optional<std::pair<double, double>> range_;  // from and the most, once known
    std::size_t planned_ = 0;                         // points the curve will have at most
    bool was_cancelled_ = false;
    bool curve_ = false;  // a curve was begun: the state line is its own
    int floor_ = 0;       // the lowest power of ten of the log scale
    std::vector<PricePoint> points_;
};

}  // namespace quorvel::ui
