// A thousand mode-1 reads (two hundred at the smoke size) with wine's GDI
// handle table nearly full: a read that leaked a single GDI object would soon
// find no handle left, the faces it draws would stop matching the faces drawn
// before, and the free handles would not be where they started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GdiHandleFill.h"
#include "LibraryFolder.h"
#include "SoakSize.h"

namespace idmod::test {
namespace {

using Bytes = std::vector<uint8_t>;

// One sample card of each kind.
const SampleCard kKinds[] = {SampleCardNamed(L"resident"), SampleCardNamed(L"permit-hk"),
                             SampleCardNamed(L"foreign-old"), SampleCardNamed(L"foreign-new")};

TEST(GdiSoak, AThousandReadsLeakNoGdiObject) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  std::vector<Bytes> cards;
  std::vector<std::pair<Bytes, Bytes>> reference;
  for (const SampleCard& kind : kKinds) {
    cards.push_back(ReadFileBytes(SampleCardPath(kind.card)));
    lib.PutCard(cards.back());
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
    reference.emplace_back(ReadFileBytes(lib.File(kind.frontFile)),
                           ReadFileBytes(lib.File(kind.backFile)));
    ASSERT_GT(reference.back().first.size(), 290000u);
  }

  GdiHandleFill fill(300);
  ASSERT_GT(fill.Held(), 10000u) << "could not fill the GDI handle table";
  const size_t freeBefore = FreeGdiHandles();
  // Card fixtures for the four kinds, written once; the reads cycle through
  // them by switching the settings file's card.
  std::vector<std::wstring> names;
  for (size_t i = 0; i < cards.size(); ++i) {
    names.push_back(L"soak-" + std::to_wstring(i) + L".card");
    WriteFileBytes(lib.File(names.back()), cards[i]);
  }

  const int reads = SoakCount(1000, 200);
  int failures = 0;
  for (int read = 0; read < reads; ++read) {
    size_t k = read % 4;
    lib.SetSetting(L"Card", L"File", names[k]);
    if (lib.Call("RDK_Read_Content", 1) != 1) ++failures;
    if (read % 50 == 49 || read >= reads - 4) {
      EXPECT_EQ(reference[k].first, ReadFileBytes(lib.File(kKinds[k].frontFile)))
          << "read " << read;
      EXPECT_EQ(reference[k].second, ReadFileBytes(lib.File(kKinds[k].backFile)))
          << "read " << read;
    }
  }
  EXPECT_EQ(0, failures);
  EXPECT_EQ(freeBefore, FreeGdiHandles());
  lib.Call("RDK_CloseComm");
}

}  // namespace
}  // namespace idmod::test
