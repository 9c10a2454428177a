#pragma once
// A number of the sheet as JSON: whole numbers without a fraction.

#include <cmath>
#include <nlohmann/json.hpp>

namespace quorvel::answers {

inline nlohmann::ordered_json json_number(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return static_cast<long long>(v);
    return v;
}

}  // namespace quorvel::answers
