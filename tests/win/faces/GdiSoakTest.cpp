#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FaceTestSupport.h"
#include "GdiHandleFill.h"
#include "SampleCards.h"

namespace idmod {
namespace test {
namespace {

TEST(GdiSoak, AThousandFacesDrawnAndEncodedWithAFewHundredHandlesLeft) {
  const std::vector<uint8_t> photo = PhotoFileBytes(PortraitColour);
  const DrawerFactory kinds[] = {
      Filled(CardKind::kResident, SampleResidentCard),
      Filled(CardKind::kPermit, SamplePermitCard),
      Filled(CardKind::kForeignOld, SampleForeignOldCard),
      Filled(CardKind::kForeignNew, SampleForeignNewCard),
  };

  // Each face as it comes out with room to spare; a face that ran short of a font, a context
  // or a bitmap later would come out different, or not at all.
  auto save = [&](int face, std::vector<uint8_t>& bytes) {
    // A drawer with its own photo each time, as every read makes one; the bitmap file and the
    // JPEG as a read makes them.
    const auto drawer = kinds[(face / 2) % 4](photo);
    const FaceImage image = drawer->Draw(face % 2 == 0, 100);
    bytes = image.bitmap;
    if (image.jpeg.empty()) bytes.clear();
    bytes.insert(bytes.end(), image.jpeg.begin(), image.jpeg.end());
  };
  std::vector<std::vector<uint8_t>> reference(8);
  for (int face = 0; face < 8; ++face) {
    save(face, reference[face]);
    ASSERT_FALSE(reference[face].empty()) << "face " << face;
  }

  const GdiHandleFill table(300);
  ASSERT_GT(table.Held(), 10000u);
  int failures = 0;
  std::vector<uint8_t> bytes;
  for (int face = 0; face < 1000; ++face) {
    save(face, bytes);
    if (bytes != reference[face % 8] && failures++ == 0) {
      ADD_FAILURE() << "face " << face << " came out " << bytes.size() << " bytes, differing";
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace test
}  // namespace idmod
