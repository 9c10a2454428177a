#pragma once
// Experience on the charts' axes, written as the rest of the program writes
// it: grouped thousands, and millions as "2.5 M". Qt's value axis knows only
// printf formats, so the labels go on a category axis at round values.

#include <QString>
#include <cstddef>

class QCategoryAxis;

namespace quorvel::ui {

// The least of 1, 2, 5, 10, 20, 25, 50, 100... that leaves at most `count`
// multiples in the span: the step between ticks.
double round_step(double span, std::size_t count);

QString experience_label(double xp);

// Labels `axis` at the multiples of a round step, about `count` of them, over
// a range from the last multiple at or below `from` to the first at or above `to`.
void label_experience(QCategoryAxis* axis, double from, double to, std::size_t count);

// Labels `axis`, whose values are the powers of ten of experience, at every
// so many decades from `floor` that at most `count` labels (two at least) span
// it up to `ceiling` or beyond.
void label_decades(QCategoryAxis* axis, int floor, int ceiling, std::size_t count);

}  // namespace quorvel::ui
