// Picture files for the fixture maker: a holder's photo to put on a card, and the decoded photo
// written out for inspection.
#pragma once

#include <string>

#include "RgbImage.h"

namespace idmod::cardfixture {

// Reads a PNG, PPM, JPEG or BMP file and scales it to the card photo's 102 x 126 when it has
// another size. False, with a message, when the file cannot be read.
bool LoadPhotoPicture(const std::string& path, RgbImage& out, std::string& error);

bool WritePng(const std::string& path, const RgbImage& picture);

}  // namespace idmod::cardfixture
