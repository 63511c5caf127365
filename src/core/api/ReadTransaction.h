// What happens after a card is read, in one place: the read export and the
// steps it takes, top to bottom.
#pragma once

#include <cstdint>

#include "core/kinds/CardRecord.h"
#include "core/reader/ReaderSession.h"

namespace idmod {

// The photo decoder's bitmap of a compressed photo; a decoded photo also
// stays as "zp.bmp" in the temp work folder.
ReaderResult DecodeCardPhoto(ReaderSession& session, const uint8_t* compressed, uint8_t* bitmap);

}  // namespace idmod
