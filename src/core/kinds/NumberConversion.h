// The decimal conversion that turns the card's numeric fields (sex code, nation code, counts) into
// integers.
#pragma once

#include <cstdint>
#include <string>

namespace idmod {

// As the standard wide decimal conversion: leading white space (space, tab, line feed, vertical
// tab, form feed, carriage return) is skipped, an optional sign is taken, then ASCII digits up to
// the first non-digit; no digits give 0. A value beyond the 32-bit range is clamped to
// INT32_MAX or INT32_MIN, as that conversion does with a 32-bit long.
int32_t DecimalToInt32(const std::u16string& text);

}  // namespace idmod
