// The faces of libidmod.so beside a host's own fontconfig: the library neither reads nor changes
// the process's current configuration, so a host with a font set-up of its own (here one that
// knows no fonts at all) gets the same faces, and keeps its configuration.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinuxLibraryFolder.h"

namespace idmod::test {
namespace {

struct Faces {
  std::vector<uint8_t> front;
  std::vector<uint8_t> back;
};

Faces ReadFaces(const LinuxLibraryFolder& folder) {
  EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
  return {ReadFileBytes(folder.File("front.bmp")), ReadFileBytes(folder.File("back.bmp"))};
}

TEST(HostFontconfig, AHostsOwnConfigurationNeitherChangesTheFacesNorIsChanged) {
  LinuxLibraryFolder reference;
  reference.PutSampleCard("resident");
  reference.Load();
  ASSERT_EQ(IDMOD_FN(reference, RDK_InitComm)(1001), 1);
  const Faces expected = ReadFaces(reference);
  ASSERT_FALSE(expected.front.empty());
  ASSERT_FALSE(expected.back.empty());
  reference.Unload();

  FcConfig* previous = FcConfigReference(nullptr);
  FcConfig* hosts = FcConfigCreate();
  ASSERT_TRUE(FcConfigSetCurrent(hosts));
  LinuxLibraryFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  const Faces drawn = ReadFaces(folder);
  EXPECT_EQ(FcConfigGetCurrent(), hosts);
  const FcFontSet* fonts = FcConfigGetFonts(hosts, FcSetSystem);
  EXPECT_TRUE(fonts == nullptr || fonts->nfont == 0);
  folder.Unload();
  FcConfigSetCurrent(previous);
  FcConfigDestroy(previous);
  FcConfigDestroy(hosts);
  EXPECT_TRUE(drawn.front == expected.front);
  EXPECT_TRUE(drawn.back == expected.back);
}

}  // namespace
}  // namespace idmod::test
