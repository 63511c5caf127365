// Load, unload, port session and library flavours, through the exports of a
// library copy that sits in its own folder beside the simulated modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExportsHost.h"
#include "TestCards.h"
#include "core/text/ProfileText.h"

namespace idmod::exports {
namespace {

// The port that config.ini in the temp work folder records, "<none>" without one.
std::string ReadIniPort(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  std::string value;
  if (!ProfileValue(std::string(bytes.begin(), bytes.end()), "Connection", "Port", value)) {
    return "<none>";
  }
  return value;
}

// The module files' names as the trace gives them.
const std::string kUsb = LibraryFile("sdtapi_U");
const std::string kSerial = LibraryFile("sdtapi_D");

// The calls as "<module file> <entry point>", with the unload (DETACH) where the module traces it.
std::vector<std::string> Sequence(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (kModuleTracesUnload || call.find(" DETACH") == std::string::npos) kept.push_back(call);
  }
  return kept;
}

// Each case starts without config.ini in the temp work folder, which follows the user's
// temporary folder.
class PortSession : public ::testing::Test {
 protected:
  void SetUp() override { RemoveFile(ConfigIni()); }
  fs::path ConfigIni() const { return TempWorkFile("config.ini"); }
};

TEST_F(PortSession, OpenRecordsThePortAndCloseReportsOne) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ("1001", ReadIniPort(ConfigIni()));
  ASSERT_EQ(1u, lib.CallsTo("SDT_GetSAMStatus").size());
  EXPECT_EQ((std::vector<std::string>{"1001", "0"}), lib.CallsTo("SDT_GetSAMStatus")[0].args);
  EXPECT_EQ(1, lib.Call("RDK_CloseComm"));
  auto closes = lib.CallsTo("SDT_ClosePort");
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ("1001", closes[0].args[0]);
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

TEST_F(PortSession, ConfigFileKeepsOnlyTheLastSuccessfulPort) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  EXPECT_EQ("1002", ReadIniPort(ConfigIni()));
  lib.ForceResult("SDT_OpenPort", 2);
  EXPECT_EQ(2, lib.Call("RDK_InitComm", 1003));
  EXPECT_EQ("1002", ReadIniPort(ConfigIni()));
}

struct OpenFailure {
  const char* entry;
  int forced;
  int expected;
};

class OpenFailures : public PortSession, public ::testing::WithParamInterface<OpenFailure> {};

// A module that answers SDT_OpenPort with 0 has not opened the port either:
// the export passes the 0 on and records nothing, like every other failure.
TEST_P(OpenFailures, ReportTheirCodeAndLeaveNoPortOpenAndNoConfigFile) {
  const OpenFailure& failure = GetParam();
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  lib.ForceResult(failure.entry, failure.forced);
  EXPECT_EQ(failure.expected, lib.Call("RDK_InitComm", 1001));
  EXPECT_FALSE(fs::exists(ConfigIni()));
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

INSTANTIATE_TEST_SUITE_P(Table, OpenFailures,
                         ::testing::Values(OpenFailure{"SDT_OpenPort", 1, 0},
                                           OpenFailure{"SDT_OpenPort", 0, 0},
                                           OpenFailure{"SDT_OpenPort", 2, 2},
                                           OpenFailure{"SDT_OpenPort", -7, -7},
                                           OpenFailure{"SDT_OpenPort", 145, 145},
                                           OpenFailure{"SDT_GetSAMStatus", 1, 144},
                                           OpenFailure{"SDT_GetSAMStatus", 0, 144}));

TEST_F(PortSession, SecurityModuleNotReadyClosesThePortAgain) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  lib.ForceResult("SDT_GetSAMStatus", 1);
  EXPECT_EQ(144, lib.Call("RDK_InitComm", 1004));
  auto closes = lib.CallsTo("SDT_ClosePort");
  ASSERT_EQ(1u, closes.size());
  EXPECT_EQ("1004", closes[0].args[0]);
}

TEST_F(PortSession, CloseFailureStillClosesThePort) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  lib.ForceResult("SDT_ClosePort", 1);
  EXPECT_EQ(0, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
}

TEST_F(PortSession, FirstOpenOfASerialPortSwitchesBeforeOpening) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 3));
  auto calls = lib.Calls();
  // Load brought in the USB flavour; the serial port unloads it and loads D.
  std::vector<std::string> sequence;
  for (const ModuleCall& call : calls) sequence.push_back(call.flavour + " " + call.entry);
  const std::vector<std::string> expected =
      Sequence({kUsb + " ATTACH", kUsb + " DETACH", kSerial + " ATTACH", kSerial + " SDT_OpenPort",
                kSerial + " SDT_GetSAMStatus"});
  EXPECT_EQ(expected, sequence);
}

struct MissingLibrary {
  const char* usb;
  const char* serial;
  const char* photo;
  // The baud-rate export checks only its own entry point, which a load that
  // failed later in the table has already resolved.
  int baudResult;
};

class MissingAtLoad : public PortSession, public ::testing::WithParamInterface<MissingLibrary> {};

// Whatever was missing at load, no port ever opens and no new load is tried.
TEST_P(MissingAtLoad, EveryOpenReportsNoModule) {
  HostSetup setup;
  setup.usbModule = GetParam().usb;
  setup.serialModule = GetParam().serial;
  setup.photoDecoder = GetParam().photo;
  HostFolder lib(setup);
  PrepareReader(lib);
  lib.Load();
  for (int port : {1001, 1, 5, 0, 1016}) EXPECT_EQ(-2, lib.Call("RDK_InitComm", port)) << port;
  for (const ModuleCall& call : lib.Calls()) {
    EXPECT_NE(kSerial, call.flavour) << call.entry;
    EXPECT_NE("SDT_OpenPort", call.entry);
  }
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  EXPECT_EQ(-3, lib.Call("RDK_SelectCard"));
  EXPECT_EQ(0, lib.Call("RDK_Authenticate"));
  EXPECT_EQ(-1, lib.Call("RDK_GetStatus"));
  EXPECT_EQ(0, lib.Call("RDK_CardInPosition"));
  EXPECT_EQ(-2, lib.Call("RDK_CloseComm"));
  EXPECT_EQ(GetParam().baudResult, lib.Call("RDK_SetBaudRate", 115200));
  EXPECT_FALSE(fs::exists(ConfigIni()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingAtLoad,
    ::testing::Values(
        MissingLibrary{"", "sdtapi_D", "WltRS", -1},
        MissingLibrary{"sdtapi-no-openport", "sdtapi_D", "WltRS", -1},
        MissingLibrary{"sdtapi-no-readnewapp", "sdtapi_D", "WltRS", -1},
        MissingLibrary{"sdtapi_U", "sdtapi_D", "", 144},
        MissingLibrary{"sdtapi_U", "sdtapi_D", "WltRS-no-entry", 144}));

TEST_F(PortSession, OptionalEntryPointsMayBeMissing) {
  HostSetup setup;
  setup.usbModule = "sdtapi-no-optional";
  setup.photoDecoder = "WltRS-unpack-only";
  HostFolder lib(setup);
  PrepareReader(lib);
  lib.Load();
  EXPECT_EQ(1, lib.Call("RDK_InitComm", 1001));
}

// One mistyped serial port when only the USB module is installed: the switch
// fails, but the USB flavour loads again for the next USB port.
TEST_F(PortSession, FailedSwitchLeavesNoPortOpenAndTheEarlierFlavourLoadsAgain) {
  HostSetup setup;
  setup.serialModule = "";
  HostFolder lib(setup);
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 1));
  EXPECT_EQ(-3, lib.Call("RDK_FindCard"));
  // A port number of neither flavour names no module to load.
  EXPECT_EQ(-2, lib.Call("RDK_InitComm", 0));
  lib.ClearCalls();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  EXPECT_EQ(0, lib.Call("RDK_FindCard"));
  auto opens = lib.CallsTo("SDT_OpenPort");
  ASSERT_EQ(1u, opens.size());
  EXPECT_EQ(kUsb, opens[0].flavour);
}

// A switch of flavour under an open port gives the port back to the module
// that opened it before that module is unloaded.
TEST_F(PortSession, SwitchClosesTheOpenPortOnTheOldModuleFirst) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1004));
  lib.ClearCalls();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 2));
  std::vector<std::string> sequence;
  for (const ModuleCall& call : lib.Calls()) {
    sequence.push_back(call.flavour + " " + call.entry +
                       (call.args.empty() ? "" : " " + call.args[0]));
  }
  const std::vector<std::string> expected =
      Sequence({kUsb + " SDT_ClosePort 1004", kUsb + " DETACH", kSerial + " ATTACH",
                kSerial + " SDT_OpenPort 2", kSerial + " SDT_GetSAMStatus 2"});
  ASSERT_EQ(expected.size(), sequence.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(0u, sequence[i].find(expected[i])) << sequence[i];
  }
}

struct FailedReopen {
  int port;
  // A reopen on the same flavour keeps the earlier port; one that needed a
  // switch has given the earlier port back to the module that opened it.
  bool keepsEarlierPort;
};

class FailedReopens : public PortSession, public ::testing::WithParamInterface<FailedReopen> {};

TEST_P(FailedReopens, KeepTheEarlierPortOnlyOnTheSameFlavour) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1004));
  lib.ForceResult("SDT_OpenPort", 2);
  EXPECT_EQ(2, lib.Call("RDK_InitComm", GetParam().port));
  lib.ClearCalls();
  if (GetParam().keepsEarlierPort) {
    EXPECT_EQ(0, lib.Call("RDK_FindCard"));
    EXPECT_EQ("1004", lib.CallsTo("SDT_StartFindIDCard").at(0).args[0]);
    return;
  }
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  EXPECT_EQ(4, lib.Call("RDK_Read_Content", 1));
  EXPECT_EQ(-1, lib.Call("RDK_CloseComm"));
  // The new module is never called with the port the old one had opened.
  for (const ModuleCall& call : lib.Calls()) {
    EXPECT_TRUE(call.args.empty() || call.args[0] != "1004") << call.flavour << " " << call.entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReopens,
                         ::testing::Values(FailedReopen{1005, true}, FailedReopen{3, false}));

// Nothing is loaded under the loader lock: the reader modules are bound by
// the first export that needs them.
TEST_F(PortSession, ModulesAreBoundAtTheFirstExportThatNeedsThem) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  EXPECT_TRUE(lib.Calls().empty());
  int size = 64;
  char name[64] = {};
  EXPECT_EQ(0, IDMOD_FN(lib, GetPeopleName)(name, &size));
  EXPECT_EQ(1, lib.Call("RDK_OpenLog", 0));
  EXPECT_TRUE(lib.Calls().empty());
  EXPECT_EQ(-2, lib.Call("RDK_FindCard"));
  auto calls = lib.Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(kUsb, calls[0].flavour);
  EXPECT_EQ("ATTACH", calls[0].entry);
}

TEST_F(PortSession, BaudRateGoesToTheCurrentPortEvenBeforeAnyOpen) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  EXPECT_EQ(144, lib.Call("RDK_SetBaudRate", 115200));
  auto bauds = lib.CallsTo("SDT_SetCOMBaud");
  ASSERT_EQ(1u, bauds.size());
  EXPECT_EQ((std::vector<std::string>{"0", "0", "115200"}), bauds[0].args);

  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1002));
  lib.ForceResult("SDT_SetCOMBaud", 77);
  EXPECT_EQ(77, lib.Call("RDK_SetBaudRate", 9600));
  EXPECT_EQ("1002", lib.CallsTo("SDT_SetCOMBaud").back().args[0]);
}

TEST_F(PortSession, BaudRateWithoutTheEntryPointIsMinusOne) {
  HostSetup setup;
  setup.usbModule = "sdtapi-no-baud";
  HostFolder lib(setup);
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-1, lib.Call("RDK_SetBaudRate", 9600));
}

TEST_F(PortSession, UnloadClosesTheOpenPortAndFreesBothModules) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1007));
  lib.ClearCalls();
  lib.Unload();
  auto calls = lib.Calls();
  ASSERT_EQ(kModuleTracesUnload ? 2u : 1u, calls.size());
  EXPECT_EQ("SDT_ClosePort", calls[0].entry);
  EXPECT_EQ("1007", calls[0].args[0]);
  if (kModuleTracesUnload) {
    EXPECT_EQ("DETACH", calls[1].entry);
  }
}

TEST_F(PortSession, OpenLogDoesNothingAndReturnsOne) {
  HostFolder lib;
  PrepareReader(lib);
  lib.Load();
  auto before = lib.Calls().size();
  for (int argument : {0, 1, -1, 12345}) EXPECT_EQ(1, lib.Call("RDK_OpenLog", argument));
  EXPECT_EQ(before, lib.Calls().size());
  for (const fs::directory_entry& entry : fs::directory_iterator(lib.Path())) {
    EXPECT_NE(".log", entry.path().extension()) << entry.path();
  }
}

}  // namespace
}  // namespace idmod::exports
