// The reader session's protocol rules against a fake module: which flavour
// serves a port, what a switch does to an open port, the module's success
// codes, and the read without a fingerprint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeModule.h"
#include "reader/ReaderSession.h"

namespace idmod::test {
namespace {

using Calls = std::vector<std::string>;

// A session over a fake module; `setUp` runs before the first binding.
struct Fixture {
  template <class SetUp>
  explicit Fixture(SetUp setUp) {
    auto owned = std::make_unique<FakeModule>();
    module = owned.get();
    setUp(*module);
    session = std::make_unique<ReaderSession>(std::move(owned));
  }
  Fixture() : Fixture([](FakeModule&) {}) {}
  // The calls made since the last look.
  Calls Take() {
    Calls taken = module->calls;
    module->calls.clear();
    return taken;
  }
  FakeModule* module = nullptr;
  std::unique_ptr<ReaderSession> session;
};

struct FlavourCase {
  int port;
  bool ranged;
  ModuleFlavour flavour;
};

TEST(FlavourForPort, SerialAndUsbRangesOnly) {
  const FlavourCase cases[] = {
      {1, true, ModuleFlavour::Serial},  {16, true, ModuleFlavour::Serial},
      {1001, true, ModuleFlavour::Usb},  {1016, true, ModuleFlavour::Usb},
      {0, false, ModuleFlavour::Usb},    {17, false, ModuleFlavour::Usb},
      {1000, false, ModuleFlavour::Usb}, {1017, false, ModuleFlavour::Usb},
      {-1, false, ModuleFlavour::Usb},   {2000, false, ModuleFlavour::Usb},
  };
  for (const FlavourCase& c : cases) {
    ModuleFlavour flavour = ModuleFlavour::Usb;
    EXPECT_EQ(c.ranged, FlavourForPort(c.port, flavour)) << c.port;
    if (c.ranged) {
      EXPECT_EQ(c.flavour, flavour) << c.port;
    }
  }
}

TEST(PortSession, SerialPortSwitchesToTheSerialFlavourBeforeOpening) {
  Fixture f;
  EXPECT_EQ((Calls{"load U"}), f.Take());
  EXPECT_TRUE(f.session->OpenPort(3).ok());
  EXPECT_EQ((Calls{"unload", "load D", "D SDT_OpenPort 3", "D SDT_GetSAMStatus 3"}), f.Take());
  // Numbers of neither range stay with the flavour that is loaded.
  EXPECT_TRUE(f.session->OpenPort(2000).ok());
  EXPECT_EQ((Calls{"D SDT_OpenPort 2000", "D SDT_GetSAMStatus 2000"}), f.Take());
}

TEST(PortSession, SwitchClosesTheOpenPortOnTheOldModuleFirst) {
  Fixture f;
  ASSERT_TRUE(f.session->OpenPort(1005).ok());
  f.Take();
  f.module->results["SDT_OpenPort"] = 2;
  ReaderResult opened = f.session->OpenPort(4);
  EXPECT_EQ(ReaderStatus::ModuleRefused, opened.status);
  EXPECT_EQ(2, opened.moduleCode);
  EXPECT_EQ((Calls{"U SDT_ClosePort 1005", "unload", "load D", "D SDT_OpenPort 4"}), f.Take());
  // No port is open on the new module, and the old number is never used on it.
  EXPECT_FALSE(f.session->PortOpen());
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->ClosePort().status);
  EXPECT_TRUE(f.Take().empty());
}

TEST(PortSession, FailedSwitchLeavesTheEarlierFlavourUsable) {
  Fixture f([](FakeModule& m) { m.missingFlavours = {ModuleFlavour::Serial}; });
  ASSERT_TRUE(f.session->OpenPort(1001).ok());
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(1).status);
  EXPECT_FALSE(f.session->ModuleLoaded());
  EXPECT_FALSE(f.session->PortOpen());
  EXPECT_EQ(ReaderStatus::NoModule, f.session->FindCard().status);
  // A number of neither range names no flavour to load.
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(0).status);
  f.Take();
  EXPECT_TRUE(f.session->OpenPort(1002).ok());
  EXPECT_EQ((Calls{"load U", "U SDT_OpenPort 1002", "U SDT_GetSAMStatus 1002"}), f.Take());
}

TEST(PortSession, ModuleMissingAtTheFirstBindingDisablesEveryOpen) {
  // The photo decoder's entry comes after the baud-rate entry in the binding order.
  Fixture f([](FakeModule& m) { m.missingEntries = {"GetBmp"}; });
  f.Take();
  for (int port : {1001, 1, 0, 1016}) {
    EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(port).status) << port;
  }
  EXPECT_TRUE(f.Take().empty()) << "no new load is tried";
  // The entry points bound before the missing one stay usable.
  EXPECT_EQ(144, f.session->SetBaudRate(9600).moduleCode);
}

TEST(PortSession, SecurityModuleNotReadyGivesThePortBack) {
  Fixture f([](FakeModule& m) { m.results["SDT_GetSAMStatus"] = 1; });
  f.Take();
  EXPECT_EQ(ReaderStatus::SecurityModuleNotReady, f.session->OpenPort(1003).status);
  EXPECT_EQ((Calls{"U SDT_OpenPort 1003", "U SDT_GetSAMStatus 1003", "U SDT_ClosePort 1003"}),
            f.Take());
  EXPECT_FALSE(f.session->PortOpen());
}

// Each call's success code: 159 for the find, 144 for every other.
struct JudgeCase {
  const char* entry;
  int answer;
  ReaderStatus expected;
};

TEST(PortSession, ModuleAnswersAreJudgedByTheirOwnSuccessCode) {
  const JudgeCase cases[] = {
      {"SDT_StartFindIDCard", 159, ReaderStatus::Ok},
      {"SDT_StartFindIDCard", 144, ReaderStatus::ModuleRefused},
      {"SDT_SelectIDCard", 144, ReaderStatus::Ok},
      {"SDT_SelectIDCard", 159, ReaderStatus::ModuleRefused},
      {"SDT_GetSAMStatus", 144, ReaderStatus::Ok},
      {"SDT_GetSAMStatus", 0, ReaderStatus::ModuleRefused},
      {"SDT_GetSAMIDToStr", 144, ReaderStatus::Ok},
      {"SDT_GetSAMIDToStr", 1, ReaderStatus::ModuleRefused},
      {"SDT_ClosePort", 144, ReaderStatus::Ok},
      {"SDT_ClosePort", 0, ReaderStatus::ModuleRefused},
  };
  for (const JudgeCase& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.session->OpenPort(1001).ok());
    f.module->results[c.entry] = c.answer;
    const std::string entry = c.entry;
    char identity[71] = {};
    ReaderResult result = entry == "SDT_StartFindIDCard" ? f.session->FindCard()
                          : entry == "SDT_SelectIDCard"  ? f.session->SelectCard()
                          : entry == "SDT_GetSAMStatus"  ? f.session->SecurityModuleStatus()
                          : entry == "SDT_ClosePort"     ? f.session->ClosePort()
                                                     : f.session->SecurityModuleIdentity(identity);
    EXPECT_EQ(c.expected, result.status) << c.entry << " " << c.answer;
    EXPECT_EQ(c.answer, result.moduleCode) << c.entry;
  }
}

TEST(PortSession, CardOperationsNeedAModuleAndAnOpenPort) {
  Fixture f;
  int position = -7;
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->SelectCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->CardPosition(position).status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->SwitchAntenna(1).status);
  EXPECT_EQ(-7, position);
  Fixture missing([](FakeModule& m) { m.missingFlavours = {ModuleFlavour::Usb}; });
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->ClosePort().status);
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->CardPosition(position).status);
}

TEST(PortSession, OptionalEntryPointsMissingAreReportedAsSuch) {
  Fixture f([](FakeModule& m) {
    m.missingEntries = {"SDT_CardInPosition", "SDT_SwitchAntenna", "SDT_SetCOMBaud"};
  });
  ASSERT_TRUE(f.session->OpenPort(1001).ok());
  int position = 0;
  EXPECT_EQ(ReaderStatus::NoEntryPoint, f.session->CardPosition(position).status);
  EXPECT_EQ(ReaderStatus::NoEntryPoint, f.session->SwitchAntenna(1).status);
  EXPECT_EQ(ReaderStatus::NoEntryPoint, f.session->SetBaudRate(9600).status);
}

TEST(PortSession, CardPositionDeliversTheModulesValueOnlyOnSuccess) {
  Fixture f;
  ASSERT_TRUE(f.session->OpenPort(1001).ok());
  f.module->position = 0;
  int position = -1;
  EXPECT_TRUE(f.session->CardPosition(position).ok());
  EXPECT_EQ(0, position);
  f.module->results["SDT_CardInPosition"] = 2;
  position = -1;
  EXPECT_EQ(ReaderStatus::ModuleRefused, f.session->CardPosition(position).status);
  EXPECT_EQ(-1, position);
}

TEST(PortSession, BaudRateGoesToTheCurrentPortWhateverTheState) {
  Fixture f;
  f.Take();
  EXPECT_EQ(144, f.session->SetBaudRate(115200).moduleCode);
  ASSERT_TRUE(f.session->OpenPort(1002).ok());
  f.module->results["SDT_SetCOMBaud"] = 77;
  EXPECT_EQ(77, f.session->SetBaudRate(9600).moduleCode);
  Calls calls = f.Take();
  EXPECT_EQ("U SDT_SetCOMBaud 0 115200", calls.front());
  EXPECT_EQ("U SDT_SetCOMBaud 1002 9600", calls.back());
}

struct RawReadCase {
  const char* label;
  bool withFingerprintEntry;
  int fingerprintAnswer;
  bool clearFingerprint;
  Calls reads;
  ReaderStatus expected;
  char textByte;         // what the text buffer holds afterwards
  char fingerprintByte;  // what the fingerprint buffer holds afterwards
};

TEST(RawRead, FingerprintReadFallsBackOnlyWhenTheCardHoldsNone) {
  const RawReadCase cases[] = {
      {"with fingerprint",
       true,
       144,
       false,
       {"U SDT_ReadBaseFPMsg 1001"},
       ReaderStatus::Ok,
       't',
       'f'},
      {"no fingerprint on the card",
       true,
       33,
       true,
       {"U SDT_ReadBaseFPMsg 1001", "U SDT_ReadBaseMsg 1001"},
       ReaderStatus::Ok,
       'T',
       '\0'},
      {"no fingerprint, buffer kept",
       true,
       33,
       false,
       {"U SDT_ReadBaseFPMsg 1001", "U SDT_ReadBaseMsg 1001"},
       ReaderStatus::Ok,
       'T',
       'f'},
      {"other failure",
       true,
       2,
       true,
       {"U SDT_ReadBaseFPMsg 1001"},
       ReaderStatus::ModuleRefused,
       't',
       'f'},
      {"module without the entry point",
       false,
       0,
       true,
       {"U SDT_ReadBaseMsg 1001"},
       ReaderStatus::Ok,
       'T',
       '\0'},
  };
  for (const RawReadCase& c : cases) {
    Fixture f([&](FakeModule& m) {
      if (!c.withFingerprintEntry) m.missingEntries = {"SDT_ReadBaseFPMsg"};
      m.results["SDT_ReadBaseFPMsg"] = c.fingerprintAnswer;
    });
    ASSERT_TRUE(f.session->OpenPort(1001).ok());
    f.Take();
    std::vector<uint8_t> text(256, 0), photo(1024, 0), fingerprint(1024, 'x');
    if (!c.withFingerprintEntry) fingerprint.assign(1024, 'f');
    ReaderResult result =
        f.session->ReadRawBlocks(text.data(), photo.data(), fingerprint.data(), c.clearFingerprint);
    EXPECT_EQ(c.expected, result.status) << c.label;
    EXPECT_EQ(c.reads, f.Take()) << c.label;
    EXPECT_EQ(c.textByte, static_cast<char>(text[255])) << c.label;
    EXPECT_EQ(c.fingerprintByte, static_cast<char>(fingerprint[1023])) << c.label;
  }
}

TEST(PhotoDecoding, DecoderResultDecides) {
  Fixture f;
  uint8_t compressed[1024] = {};
  std::vector<uint8_t> bitmap(38862, 0);
  EXPECT_TRUE(f.session->DecodePhoto(compressed, bitmap.data()).ok());
  f.module->results["GetBmp"] = -1;
  EXPECT_EQ(ReaderStatus::PhotoNotDecoded,
            f.session->DecodePhoto(compressed, bitmap.data()).status);
}

}  // namespace
}  // namespace idmod::test
