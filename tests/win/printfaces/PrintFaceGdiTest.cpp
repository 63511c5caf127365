// The faces for print give back every GDI object they take: with a few hundred handles left, a
// face that leaked one a call would stop coming out long before the last of these calls.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "GdiHandleFill.h"
#include "LibraryFolder.h"
#include "SoakSize.h"

namespace idmod::test {
namespace {

using PrintFaceFn = int(__stdcall*)(int, int, int, unsigned char*, int*);
using LastErrorFn = int(__stdcall*)(int*, wchar_t*, int*);

std::vector<uint8_t> Face(const LibraryFolder& lib) {
  std::vector<uint8_t> bytes(1 << 20);
  int size = static_cast<int>(bytes.size());
  // 150 dpi, bitmap: the narrowed name takes the most fonts of any face.
  if (lib.Export<PrintFaceFn>("Idmod_GetPrintFace")(0, 0, 150, bytes.data(), &size) != 1) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

TEST(PrintFaceGdi, FacesComeOutTheSameWithFewHandlesLeft) {
  LibraryFolder lib;
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  lib.PutCardFile(SampleCardPath(L"foreign-old"));
  ASSERT_EQ(1, lib.Call("RDK_Read_Content", 1));
  const std::vector<uint8_t> reference = Face(lib);
  ASSERT_FALSE(reference.empty());
  // A face that leaks a handle fails once the handles left run out; CI's smoke leaves fewer.
  const GdiHandleFill table(SoakCount(200, 40));
  ASSERT_GT(table.Held(), 10000u);
  int failures = 0;
  for (int call = 0, calls = SoakCount(300, 80); call < calls; ++call) {
    if (Face(lib) != reference && failures++ == 0) {
      wchar_t text[512] = {};
      int size = sizeof text;
      int code = 0;
      lib.Export<LastErrorFn>("Idmod_GetLastError")(&code, text, &size);
      ADD_FAILURE() << "face " << call << " came out differently: "
                    << std::string(text, text + wcslen(text));
    }
  }
  EXPECT_EQ(0, failures);
}

}  // namespace
}  // namespace idmod::test
