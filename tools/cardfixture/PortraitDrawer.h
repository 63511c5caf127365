// Draws the synthetic holder portraits of the sample and test cards: a stylised head-and-shoulders
// picture (face, hair, eyes, brows, nose, mouth, ears, neck, shirt and jacket) on a plain light
// background, 102 x 126 like a card photo.
#pragma once

#include <cstdint>

#include "RgbImage.h"

namespace idmod::cardfixture {

enum class PortraitBackground {
  kTinted,  // a pale colour, never near-white, as on most card photos
  kWhite,   // pure (255, 255, 255): the face drawers treat near-white as transparent
};

// The seed picks face shape, skin, hair style and colour, eye colour, glasses and clothes, so
// every holder looks different; the same seed always gives the same picture.
RgbImage DrawPortrait(uint32_t seed, PortraitBackground background);

}  // namespace idmod::cardfixture
