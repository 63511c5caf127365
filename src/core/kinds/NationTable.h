// The nation names of the resident identity card, by the card's numeric nation code.
#pragma once

#include <string>

namespace idmod {

// The name without suffix ("汉" for 1); every code outside the table, 0 and negative ones
// included, gives "其他".
std::u16string NationName(int code);

}  // namespace idmod
