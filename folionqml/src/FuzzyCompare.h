#pragma once

#include <QtGlobal>

#include <cmath>

namespace folionqml {

// Relative comparison of property values: equal when the difference times 10^12 is not
// larger than the smaller magnitude.
inline bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= qMin(std::fabs(a), std::fabs(b));
}

} // namespace folionqml
