// The faces for print give back every GDI object they take: with a few hundred handles left, a
// face that leaked one a call would stop coming out long before the last of these calls.
#include <gtest/gtest.h>

#include <vector>

#include "GdiHandleFill.h"
#include "SoakSize.h"
#include "PrintFaceHost.h"

namespace idmod::test {
namespace {

std::vector<uint8_t> Face(PrintFaceHost& host) {
  std::vector<uint8_t> bytes(1 << 20);
  int size = static_cast<int>(bytes.size());
  // 150 dpi, bitmap: the narrowed name takes the most fonts of any face.
  if (host.PrintFace(0, 0, 150, bytes.data(), &size) != 1) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

TEST(PrintFaceGdi, FacesComeOutTheSameWithFewHandlesLeft) {
  const auto host = OpenPrintFaceHost();
  ASSERT_EQ(1, host->Read("foreign-old", 1));
  const std::vector<uint8_t> reference = Face(*host);
  ASSERT_FALSE(reference.empty());
  // A face that leaks a handle fails once the handles left run out; CI's smoke leaves fewer.
  const GdiHandleFill table(SoakCount(200, 40));
  ASSERT_GT(table.Held(), 10000u);
  int failures = 0;
  for (int call = 0, calls = SoakCount(300, 80); call < calls; ++call) {
    if (Face(*host) != reference && failures++ == 0) {
      ADD_FAILURE() << "face " << call << " came out differently: " << host->LastStatus();
    }
  }
  EXPECT_EQ(0, failures);
}

}  // namespace
}  // namespace idmod::test
