#include "ui/planner/chart_axis.h"

#include <QCategoryAxis>
#include <algorithm>
#include <cmath>

#include "sheet/convert.h"

namespace quorvel::ui {

double round_step(double span, std::size_t count) {
    for (double power = 1;; power *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0})
            if ((m != 2.5 || power > 1) && std::floor(span / (m * power)) + 1 <= static_cast<double>(count))
                return m * power;
}

QString experience_label(double xp) {
    if (std::abs(xp) < 1e6) return QString::fromStdString(group_thousands(xp));
    const double millions = xp / 1e6;
    return QString::fromStdString(millions == std::round(millions) ? group_thousands(millions) : to_text(millions)) +
           QStringLiteral(" M");
}

void label_experience(QCategoryAxis* axis, double from, double to, std::size_t count) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double step = round_step(to - from, count);
    // From and to a round value; each tick a multiple of the step, exactly:
    // summing steps would drift off round values.
    const double first = std::floor(from / step), last = std::max(first + 1, std::ceil(to / step));
    axis->setStartValue(first * step);
    // One unit along the axis: "0.5 M" beside "1 M", not "500,000".
    const bool millions = last * step >= 1e6;
    for (double k = first; k <= last; ++k) {
        const double xp = k * step;
        axis->append(millions && xp != 0 ? QString::fromStdString(to_text(xp / 1e6)) + QStringLiteral(" M")
                                         : experience_label(xp),
                     xp);
    }
    axis->setRange(first * step, last * step);
}

}  // namespace quorvel::ui
