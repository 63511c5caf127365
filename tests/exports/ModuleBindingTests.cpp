// The library binds the reader module and photo decoder beside it: the flavour by port, what a
// missing library or entry point gives, and the port closed when the host unloads it.
#include <gtest/gtest.h>

#include <string>

#include "ExportsHost.h"

namespace idmod::exports {
namespace {

TEST(Flavour, EachPortIsOpenedByTheModuleOfItsFlavour) {
  struct Case {
    int port;
    const char* module;
  } cases[] = {{1001, "sdtapi_U"}, {1, "sdtapi_D"}, {1016, "sdtapi_U"}, {16, "sdtapi_D"}};
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.TraceCalls();
  folder.Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(c.port), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    const auto opens = folder.CallsTo("SDT_OpenPort");
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back().flavour, LibraryFile(c.module));
    EXPECT_EQ(opens.back().args.at(0), std::to_string(c.port));
    EXPECT_EQ(folder.CallsTo("SDT_ReadBaseFPMsg").back().flavour, LibraryFile(c.module));
    EXPECT_EQ(IDMOD_FN(folder, RDK_CloseComm)(), 1);
  }
}

// From a port of one flavour to another: the module of the new port's flavour opens it.
TEST(Flavour, ThePortNumberPicksTheModuleFileFromAnOpenPortOfEitherFlavour) {
  struct Case {
    int firstPort;
    int secondPort;
    const char* secondFlavour;
  } cases[] = {{1001, 1, "sdtapi_D"},  {1001, 16, "sdtapi_D"},   {1, 1001, "sdtapi_U"},
               {1, 1016, "sdtapi_U"},  {1001, 0, "sdtapi_U"},    {1001, 17, "sdtapi_U"},
               {1001, 2000, "sdtapi_U"}, {1001, 1017, "sdtapi_U"}, {1, 0, "sdtapi_D"},
               {1, 17, "sdtapi_D"},    {1, 1000, "sdtapi_D"},    {1, 2000, "sdtapi_D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstPort) + " then " + std::to_string(c.secondPort));
    HostFolder folder;
    folder.TraceCalls();
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(c.firstPort), 1);
    folder.ClearCalls();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(c.secondPort), 1);
    const auto opens = folder.CallsTo("SDT_OpenPort");
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(LibraryFile(c.secondFlavour), opens[0].flavour);
    EXPECT_EQ(std::to_string(c.secondPort), opens[0].args.at(0));
  }
}

TEST(MissingModules, AMissingLibraryOrRequiredEntryPointMeansNoModule) {
  struct Case {
    const char* what;
    HostSetup setup;
  } cases[] = {
      {"no USB module", {"", "sdtapi_D", "WltRS"}},
      {"no photo decoder", {"sdtapi_U", "sdtapi_D", ""}},
      {"module without SDT_OpenPort", {"sdtapi-no-openport", "sdtapi_D", "WltRS"}},
      {"decoder without GetBmp or unpack", {"sdtapi_U", "sdtapi_D", "WltRS-no-entry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostFolder folder(c.setup);
    folder.PutSampleCard("resident");
    folder.WriteOptions("[Options]\nMessages=0\n");
    folder.Load();
    EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_NO_MODULE);
    EXPECT_EQ(folder.LastError().rfind("NoModule: ", 0), 0u) << folder.LastError();
    EXPECT_EQ(IDMOD_FN(folder, Idmod_GetLastStatus)(), IDMOD_STATUS_NOMODULE);
    EXPECT_EQ(IDMOD_FN(folder, RDK_FindCard)(), IDMOD_PRESENCE_NO_MODULE);
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(1), IDMOD_READ_NO_MODULE);
    EXPECT_FALSE(fs::exists(folder.File("wz.txt")));
  }
}

TEST(MissingModules, AMissingOptionalEntryPointFailsOnlyItsOwnExport) {
  struct Case {
    const char* module;
    const char* exportName;
    int expected;
  } cases[] = {{"sdtapi-no-position", "RDK_CardInPosition", IDMOD_POSITION_NO_MODULE},
               {"sdtapi-no-antenna", "RDK_SwitchAntenna", IDMOD_ANTENNA_NO_MODULE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    HostFolder folder({c.module, "sdtapi_D", "WltRS"});
    folder.PutSampleCard("resident");
    folder.Load();
    ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
    if (std::string(c.exportName) == "RDK_CardInPosition") {
      EXPECT_EQ(IDMOD_FN(folder, RDK_CardInPosition)(), c.expected);
    } else {
      EXPECT_EQ(IDMOD_FN(folder, RDK_SwitchAntenna)(1), c.expected);
    }
    EXPECT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  }
}

TEST(Unload, UnloadingClosesTheOpenPortAndAReloadStartsWithoutACard) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.TraceCalls();
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1002), 1);
  ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
  EXPECT_TRUE(folder.CallsTo("SDT_ClosePort").empty());
  folder.Unload();
  const auto closes = folder.CallsTo("SDT_ClosePort");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].args.at(0), "1002");
  folder.Load();
  char name[IDMOD_FIELD_SIZE];
  int size = sizeof name;
  EXPECT_EQ(IDMOD_FN(folder, GetPeopleName)(name, &size), 0);
}

}  // namespace
}  // namespace idmod::exports
