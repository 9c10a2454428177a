/*
 * Relabels a chart's experience axis: a round step is chosen from the span and a tick count, the
 * range widens to multiples of it, and each multiple gets a caption.
 */
#include "ui/chart_axis.h"

#include <QCategoryAxis>
#include <algorithm>
#include <cmath>

#include "sheet/convert.h"

namespace quorvel::ui {

// Takes the smallest step of 1, 2, 5, 10, 20, 25, 50 and so on that fits: for span 90 and count 5,
// 10 gives ten ticks, 20 gives five. `count` must be at least 1.
double round_step(double span, std::size_t count) {
    for (double power = 1;; power *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0})
            if ((m != 2.5 || power > 1) && std::floor(span / (m * power)) + 1 <= static_cast<double>(count))
                return m * power;
}

QString experience_label(double xp) {
    if (std::abs(xp) < 1e6) return QString::fromStdString(group_thousands(xp));
    // 2500000 shows as "2.5 M".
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
    for (double k = first; k <= last; ++k) axis->append(experience_label(k * step), k * step);
    axis->setRange(first * step, last * step);
}

}  // namespace quorvel::ui
