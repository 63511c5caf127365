// Every sample card of samples/cards, with the face bitmap files that its kind's mode-1 read
// writes beside the library: the one table of the sample cards for the export suite and the
// Linux faces' tests.
#pragma once

namespace idmod::samples {

struct SampleCardFaces {
  const char* card;
  const char* frontFile;
  const char* backFile;
};

inline constexpr SampleCardFaces kSampleCardFaces[8] = {
    {"resident", "front.bmp", "back.bmp"},
    {"resident-nofp", "front.bmp", "back.bmp"},
    {"resident-longterm", "front.bmp", "back.bmp"},
    {"foreign-old", "ForeignerFront.bmp", "Foreignerback.bmp"},
    {"foreign-new", "NewForeignerFront.bmp", "NewForeignerback.bmp"},
    {"permit-hk", "front.bmp", "back.bmp"},
    {"permit-macao", "front.bmp", "back.bmp"},
    {"permit-taiwan", "front.bmp", "back.bmp"},
};

// The entry of the sample card `card`; null for a name that is none.
inline const SampleCardFaces* SampleCardFacesOf(const char* card) {
  for (const SampleCardFaces& faces : kSampleCardFaces) {
    const char* a = faces.card;
    const char* b = card;
    while (*a != '\0' && *a == *b) ++a, ++b;
    if (*a == *b) return &faces;
  }
  return nullptr;
}

}  // namespace idmod::samples
