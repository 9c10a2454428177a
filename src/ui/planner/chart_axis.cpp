/*
 * Puts labels on a chart's category axis at round values, for a linear scale and for one whose
 * values are exponents of ten. Both labelling functions take off the labels already there, work
 * out a step from the number of labels wanted, then set the axis range to the first and last tick.
 */
#include "ui/planner/chart_axis.h"

#include <QCategoryAxis>
#include <algorithm>
#include <cmath>

#include "sheet/convert.h"

namespace quorvel::ui {

// Steps are tried in rising order, so the first that fits is the least. The count must be at least
// 1, as even a span of 0 holds one multiple. A span of 4,500,000 with count 5 passes over 500,000
// (10 multiples) and gives 1,000,000 (5). At power 1, 2.5 is left out, which keeps every step
// whole.
double round_step(double span, std::size_t count) {
    for (double power = 1;; power *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0})
            if ((m != 2.5 || power > 1) && std::floor(span / (m * power)) + 1 <= static_cast<double>(count))
                return m * power;
}

namespace {

QString in_millions(double xp) {
    const double millions = xp / 1e6;
    return QString::fromStdString(millions == std::round(millions) ? group_thousands(millions) : to_text(millions)) +
           QStringLiteral(" M");
}

}  // namespace

QString experience_label(double xp) {
    return std::abs(xp) < 1e6 ? QString::fromStdString(group_thousands(xp)) : in_millions(xp);
}

void label_experience(QCategoryAxis* axis, double from, double to, std::size_t count) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // From 1,200,000 to 3,900,000 with count 4 the step is 1,000,000, first 1 and last 4. Last is
    // at least first + 1, so equal ends still give a range with some width.
    const double step = round_step(to - from, count);
    // From and to a round value; each tick a multiple of the step, exactly:
    // summing steps would drift off round values.
    const double first = std::floor(from / step), last = std::max(first + 1, std::ceil(to / step));
    axis->setStartValue(first * step);
    // One unit along the axis: "0.5 M" beside "1 M", not "500,000".
    const bool millions = last * step >= 1e6;
    for (double k = first; k <= last; ++k) {
        const double xp = k * step;
        // Zero stays a plain 0 even on an axis in millions.
        axis->append(millions && xp != 0 ? in_millions(xp) : experience_label(xp), xp);
    }
    axis->setRange(first * step, last * step);
}

void label_decades(QCategoryAxis* axis, int floor, int ceiling, std::size_t count) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int span = std::max(1, ceiling - floor);
    const int gaps = static_cast<int>(std::max<std::size_t>(count, 2)) - 1;
    // Both divisions round up, so the labels fit the count and top reaches the ceiling. From 0 to
    // 7 with count 4 there are 3 gaps, the step is 3 and top is 9: labels at 0, 3, 6 and 9.
    const int step = (span + gaps - 1) / gaps;
    const int top = floor + (span + step - 1) / step * step;
    axis->setStartValue(floor);
    for (int d = floor; d <= top; d += step) axis->append(experience_label(std::pow(10.0, d)), d);
    axis->setRange(floor, top);
}

}  // namespace quorvel::ui
