// The reader session's protocol rules against a fake module: which flavour
// serves a port, what a switch does to an open port, the module's success
// codes, and the read without a fingerprint.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeModule.h"
#include "core/reader/ReaderSession.h"

namespace idmod::test {
namespace {

using Calls = std::vector<std::string>;

// A session over a fake module; `setUp` runs before the first binding.
struct Fixture {
  // The session's constructor already binds a module: a fresh fixture has "load U" on record
  // before a test calls anything. So whatever should make that first binding fail, such as
  // `missingFlavours` or `missingEntries`, has to be set through `setUp`. Changing the fake after
  // construction affects later calls only.
  template <class SetUp>
  explicit Fixture(SetUp setUp) {
    auto owned = std::make_unique<FakeModule>();
    // The raw pointer has to be read before the move below empties `owned`. It lets a test change
    // the fake's answers while the session is using it.
    module = owned.get();
    setUp(*module);
    session = std::make_unique<ReaderSession>(std::move(owned));
  }
  // Delegates with a `setUp` that does nothing, so the first binding loads the USB flavour with
  // all entry points present.
  Fixture() : Fixture([](FakeModule&) {}) {}
  // The calls made since the last look.
  Calls Take() {
    // The record is copied before it is cleared. Tests also call this and drop the result, so that
    // the next comparison starts after the binding or after an opening that is not under test.
    Calls taken = module->calls;
    module->calls.clear();
    return taken;
  }
  // Not an owner: ownership went to the session, so this pointer must not be used once `session`
  // is gone.
  FakeModule* module = nullptr;
  std::unique_ptr<ReaderSession> session;
};

// When `ranged` is false the number belongs to neither range and `flavour` is just a filler, which
// the loop does not compare.
struct FlavourCase {
  int port;
  bool ranged;
  ModuleFlavour flavour;
};

// Both ranges are closed and hold 16 numbers: 1 to 16 is serial, 1001 to 1016 is USB. The rows
// take both ends of each range and the numbers just outside them, 0, 17, 1000 and 1017.
TEST(FlavourForPort, SerialAndUsbRangesOnly) {
  const FlavourCase cases[] = {
      {1, true, ModuleFlavour::Serial},  {16, true, ModuleFlavour::Serial},
      {1001, true, ModuleFlavour::Usb},  {1016, true, ModuleFlavour::Usb},
      {0, false, ModuleFlavour::Usb},    {17, false, ModuleFlavour::Usb},
      {1000, false, ModuleFlavour::Usb}, {1017, false, ModuleFlavour::Usb},
      {-1, false, ModuleFlavour::Usb},   {2000, false, ModuleFlavour::Usb},
  };
  for (const FlavourCase& c : cases) {
    // Starts as Usb, so a serial row such as port 16 passes only if the function really writes its
    // out parameter.
    ModuleFlavour flavour = ModuleFlavour::Usb;
    EXPECT_EQ(c.ranged, FlavourForPort(c.port, flavour)) << c.port;
    if (c.ranged) {
      EXPECT_EQ(c.flavour, flavour) << c.port;
    }
  }
}

// The fake prefixes its calls with the loaded flavour, "U" for USB and "D" for serial, so the
// record shows which module received a call as well as the order.
TEST(PortSession, SerialPortSwitchesToTheSerialFlavourBeforeOpening) {
  Fixture f;
  EXPECT_EQ((Calls{"load U"}), f.Take());
  EXPECT_TRUE(f.session->OpenPort(3).ok());
  // The old flavour is unloaded before the new one is loaded, and the port is opened after that.
  // An opening that succeeds is followed by the security module's status for the same port.
  EXPECT_EQ((Calls{"unload", "load D", "D SDT_OpenPort 3", "D SDT_GetSAMStatus 3"}), f.Take());
  // Numbers of neither range stay with the flavour that is loaded.
  EXPECT_TRUE(f.session->OpenPort(2000).ok());
  EXPECT_EQ((Calls{"D SDT_OpenPort 2000", "D SDT_GetSAMStatus 2000"}), f.Take());
}

// A port number means something only to the module that opened it, so 1005 must be closed while
// the USB flavour is still loaded. After "unload" nothing could close it any more.
TEST(PortSession, SwitchClosesTheOpenPortOnTheOldModuleFirst) {
  Fixture f;
  ASSERT_TRUE(f.session->OpenPort(1005).ok());
  f.Take();
  // Set after the first opening, so that only the opening of port 4 fails. Answer 2 becomes
  // NoReader, the raw 2 stays in `moduleCode`, and no status call follows the failed opening.
  f.module->results["SDT_OpenPort"] = 2;
  ReaderResult opened = f.session->OpenPort(4);
  EXPECT_EQ(ReaderStatus::NoReader, opened.status);
  EXPECT_EQ(2, opened.moduleCode);
  EXPECT_EQ((Calls{"U SDT_ClosePort 1005", "unload", "load D", "D SDT_OpenPort 4"}), f.Take());
  // No port is open on the new module, and the old number is never used on it.
  EXPECT_FALSE(f.session->PortOpen());
  // The serial flavour is loaded at this point, so the answer is PortClosed and not NoModule. The
  // empty record below proves that neither call reached the module.
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->ClosePort().status);
  EXPECT_TRUE(f.Take().empty());
}

// The first binding succeeds here, which is what keeps the session enabled. The later serial load
// fails after the USB flavour has been unloaded, so for a while no module is loaded at all, until
// an open with a USB number loads one again.
TEST(PortSession, FailedSwitchLeavesTheEarlierFlavourUsable) {
  Fixture f([](FakeModule& m) { m.missingFlavours = {ModuleFlavour::Serial}; });
  ASSERT_TRUE(f.session->OpenPort(1001).ok());
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(1).status);
  EXPECT_FALSE(f.session->ModuleLoaded());
  EXPECT_FALSE(f.session->PortOpen());
  EXPECT_EQ(ReaderStatus::NoModule, f.session->FindCard().status);
  // A number of neither range names no flavour to load.
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(0).status);
  // Drops the failed switch. The next record then begins with "load U" and has no "unload" before
  // it, because the failed switch left nothing to unload.
  f.Take();
  EXPECT_TRUE(f.session->OpenPort(1002).ok());
  EXPECT_EQ((Calls{"load U", "U SDT_OpenPort 1002", "U SDT_GetSAMStatus 1002"}), f.Take());
}

// GetBmp is a required entry point, so its absence fails the first binding. From then on opens
// answer NoModule without a new load, whichever range the number is in: the loop tries USB, serial
// and a number of neither.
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

// Answer 1 to the status call made while opening becomes SecurityModuleNotReady, although 1 means
// NoReader for other calls. The module had already opened port 1003, so the session must close it
// again, or the port would stay taken while the session reports it closed.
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

// The same number can be a success for one call and a failure for another: 144 is Ok from
// SDT_SelectIDCard but ModuleRefused from SDT_StartFindIDCard, which succeeds with 159. Likewise
// 128 is NoCard from the two card calls and ModuleRefused from SDT_GetSAMStatus, which has no card
// to miss.
TEST(PortSession, ModuleAnswersAreJudgedByTheirOwnSuccessCode) {
  const JudgeCase cases[] = {
      {"SDT_StartFindIDCard", 159, ReaderStatus::Ok},
      {"SDT_StartFindIDCard", 144, ReaderStatus::ModuleRefused},
      {"SDT_SelectIDCard", 144, ReaderStatus::Ok},
      {"SDT_SelectIDCard", 159, ReaderStatus::ModuleRefused},
      {"SDT_GetSAMStatus", 144, ReaderStatus::Ok},
      {"SDT_GetSAMStatus", 0, ReaderStatus::ModuleRefused},
      {"SDT_GetSAMIDToStr", 144, ReaderStatus::Ok},
      {"SDT_GetSAMIDToStr", 5, ReaderStatus::ModuleRefused},
      {"SDT_ClosePort", 144, ReaderStatus::Ok},
      {"SDT_ClosePort", 0, ReaderStatus::ModuleRefused},
      // What a failure means: 1 and 2 the reader is not there, 128 and 129 from a card call no
      // card.
      {"SDT_GetSAMIDToStr", 1, ReaderStatus::NoReader},
      {"SDT_ClosePort", 2, ReaderStatus::NoReader},
      {"SDT_StartFindIDCard", 2, ReaderStatus::NoReader},
      {"SDT_StartFindIDCard", 128, ReaderStatus::NoCard},
      {"SDT_SelectIDCard", 129, ReaderStatus::NoCard},
      {"SDT_SelectIDCard", 128, ReaderStatus::NoCard},
      {"SDT_GetSAMStatus", 128, ReaderStatus::ModuleRefused},
      {"SDT_StartFindIDCard", 65, ReaderStatus::ModuleRefused},
  };
  for (const JudgeCase& c : cases) {
    // A fresh session for each row: a row that closes the port or leaves a failing answer must not
    // influence the next one.
    Fixture f;
    ASSERT_TRUE(f.session->OpenPort(1001).ok());
    // Must come after OpenPort, which itself asks SDT_GetSAMStatus. With a failing answer set
    // earlier, the opening would fail and the row would never reach the call it tests.
    f.module->results[c.entry] = c.answer;
    // Held as a std::string because comparing `c.entry` with a literal would compare addresses,
    // not text. The last branch of the chain below takes the one remaining entry,
    // SDT_GetSAMIDToStr.
    const std::string entry = c.entry;
    char identity[71] = {};
    ReaderResult result = entry == "SDT_StartFindIDCard" ? f.session->FindCard()
                          : entry == "SDT_SelectIDCard"  ? f.session->SelectCard()
                          : entry == "SDT_GetSAMStatus"  ? f.session->SecurityModuleStatus()
                          : entry == "SDT_ClosePort"     ? f.session->ClosePort()
                                                     : f.session->SecurityModuleIdentity(identity);
    EXPECT_EQ(c.expected, result.status) << c.entry << " " << c.answer;
    // The module's own number is kept beside the translated status, on success as well as on
    // failure.
    EXPECT_EQ(c.answer, result.moduleCode) << c.entry;
  }
}

// Two preconditions are checked in a fixed order: a missing module is reported as NoModule even
// though no port is open either. PortClosed therefore means that a module is loaded.
TEST(PortSession, CardOperationsNeedAModuleAndAnOpenPort) {
  Fixture f;
  int position = -7;
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->SelectCard().status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->CardPosition(position).status);
  EXPECT_EQ(ReaderStatus::PortClosed, f.session->SwitchAntenna(1).status);
  // The -7 is still there, so a refused call leaves the caller's variable alone.
  EXPECT_EQ(-7, position);
  Fixture missing([](FakeModule& m) { m.missingFlavours = {ModuleFlavour::Usb}; });
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->FindCard().status);
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->ClosePort().status);
  EXPECT_EQ(ReaderStatus::NoModule, missing.session->CardPosition(position).status);
}

// Unlike GetBmp, these three entry points may be missing without failing the binding: the port
// still opens, and the absence shows as NoEntryPoint when the function concerned is called.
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
  // Position 0 is a real answer. Starting the variable at -1 shows that the 0 was delivered and
  // was not there before.
  f.module->position = 0;
  int position = -1;
  EXPECT_TRUE(f.session->CardPosition(position).ok());
  EXPECT_EQ(0, position);
  // After a refusal the variable keeps its -1, so a caller must look at the status first and not
  // take the variable for an answer.
  f.module->results["SDT_CardInPosition"] = 65;
  position = -1;
  EXPECT_EQ(ReaderStatus::ModuleRefused, f.session->CardPosition(position).status);
  EXPECT_EQ(-1, position);
  f.module->results["SDT_CardInPosition"] = 2;
  EXPECT_EQ(ReaderStatus::NoReader, f.session->CardPosition(position).status);
  EXPECT_EQ(-1, position);
}

// Changing the baud rate needs no open port: without one the call goes out with port 0, afterwards
// with the open port 1002. An answer such as 77 reaches the caller unchanged in `moduleCode`.
TEST(PortSession, BaudRateGoesToTheCurrentPortWhateverTheState) {
  Fixture f;
  f.Take();
  EXPECT_EQ(144, f.session->SetBaudRate(115200).moduleCode);
  ASSERT_TRUE(f.session->OpenPort(1002).ok());
  f.module->results["SDT_SetCOMBaud"] = 77;
  EXPECT_EQ(77, f.session->SetBaudRate(9600).moduleCode);
  // The record also holds the opening of port 1002 between the two changes, so only its first and
  // last entries are compared.
  Calls calls = f.Take();
  EXPECT_EQ("U SDT_SetCOMBaud 0 115200", calls.front());
  EXPECT_EQ("U SDT_SetCOMBaud 1002 9600", calls.back());
}

// The fake's two reads leave different letters: 't' and 'f' come from SDT_ReadBaseFPMsg, 'T' from
// SDT_ReadBaseMsg. The final bytes therefore tell which read filled a buffer last.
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

// The read without a fingerprint is tried in two cases: the first read answered 33, or its entry
// point is missing. Answer 65 ends the operation after one call, and then the buffers keep what
// the failed read wrote ('t' and 'f'), even with `clearFingerprint` set.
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
       65,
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
    // The fingerprint buffer starts as 'x', so an 'f' at the end must come from the module. In the
    // row that keeps the buffer, the 'f' is from the read that answered 33: the second read does
    // not touch the fingerprint.
    std::vector<uint8_t> text(256, 0), photo(1024, 0), fingerprint(1024, 'x');
    // Without the entry point nothing writes an 'f', so the buffer is filled with it here. The
    // '\0' expected in that row can then only come from the session's clearing.
    if (!c.withFingerprintEntry) fingerprint.assign(1024, 'f');
    ReaderResult result =
        f.session->ReadRawBlocks(text.data(), photo.data(), fingerprint.data(), c.clearFingerprint);
    EXPECT_EQ(c.expected, result.status) << c.label;
    EXPECT_EQ(c.reads, f.Take()) << c.label;
    // The last byte of each block is checked, so a write or a clearing that stops short shows up.
    EXPECT_EQ(c.textByte, static_cast<char>(text[255])) << c.label;
    EXPECT_EQ(c.fingerprintByte, static_cast<char>(fingerprint[1023])) << c.label;
  }
}

// No port is opened first: decoding a photo needs the loaded module but no reader.
TEST(PhotoDecoding, DecoderResultDecides) {
  Fixture f;
  uint8_t compressed[1024] = {};
  std::vector<uint8_t> bitmap(38862, 0);
  EXPECT_TRUE(f.session->DecodePhoto(compressed, bitmap.data()).ok());
  f.module->results["GetBmp"] = -1;
  EXPECT_EQ(ReaderStatus::PhotoNotDecoded,
            f.session->DecodePhoto(compressed, bitmap.data()).status);
}

// The opens a discovery makes on `flavour` ("U" or "D") from `first` to `last`.
Calls Opens(const std::string& flavour, int first, int last) {
  // Both ends are included: "U", 1001, 1003 gives three openings, for 1001, 1002 and 1003.
  Calls calls;
  for (int port = first; port <= last; ++port) {
    calls.push_back(flavour + " SDT_OpenPort " + std::to_string(port));
  }
  return calls;
}

// Keeps the order of the parts, because the records are compared call by call.
Calls Joined(std::initializer_list<Calls> parts) {
  Calls joined;
  for (const Calls& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// `readerPorts` has three meanings: no value lets every port answer, an empty set lets none
// answer, and a filled set names the ports that do.
struct DiscoveryCase {
  const char* label;
  std::optional<std::set<int>> readerPorts;
  bool serialMissing;
  ReaderStatus expected;
  int port;  // what `port` holds afterwards (it starts at -7)
  Calls calls;
  ModuleFlavour flavourAfter;
};

// A search stops at the first port that opens and closes it again; ports that failed to open are
// not closed. With readers on 1003 and 5 it opens 1001 to 1003, closes 1003 and never loads the
// serial flavour. With a reader on 5 alone it goes through all 16 USB ports, switches, opens 1 to
// 5 and closes 5.
TEST(ReaderDiscovery, UsbPortsFirstThenSerialEachOpenClosedAgain) {
  const Calls kAllUsb = Opens("U", 1001, 1016);
  const DiscoveryCase cases[] = {
      {"every port answers",
       std::nullopt,
       false,
       ReaderStatus::Ok,
       1001,
       {"U SDT_OpenPort 1001", "U SDT_ClosePort 1001"},
       ModuleFlavour::Usb},
      {"USB 1003 and serial 5", std::set<int>{1003, 5}, false, ReaderStatus::Ok, 1003,
       Joined({Opens("U", 1001, 1003), {"U SDT_ClosePort 1003"}}), ModuleFlavour::Usb},
      {"USB 1016 only", std::set<int>{1016}, false, ReaderStatus::Ok, 1016,
       Joined({kAllUsb, {"U SDT_ClosePort 1016"}}), ModuleFlavour::Usb},
      {"serial 5 only", std::set<int>{5}, false, ReaderStatus::Ok, 5,
       Joined({kAllUsb, {"unload", "load D"}, Opens("D", 1, 5), {"D SDT_ClosePort 5"}}),
       ModuleFlavour::Serial},
      {"serial 16 only", std::set<int>{16}, false, ReaderStatus::Ok, 16,
       Joined({kAllUsb, {"unload", "load D"}, Opens("D", 1, 16), {"D SDT_ClosePort 16"}}),
       ModuleFlavour::Serial},
      {"ports outside both ranges", std::set<int>{0, 17, 1000, 1017}, false, ReaderStatus::NoReader,
       -7, Joined({kAllUsb, {"unload", "load D"}, Opens("D", 1, 16)}), ModuleFlavour::Serial},
      {"no reader", std::set<int>{}, false, ReaderStatus::NoReader, -7,
       Joined({kAllUsb, {"unload", "load D"}, Opens("D", 1, 16)}), ModuleFlavour::Serial},
      // The serial flavour is loaded once, not once per port.
      {"serial reader, serial module missing", std::set<int>{5}, true, ReaderStatus::NoReader, -7,
       Joined({kAllUsb, {"unload", "load D"}}), ModuleFlavour::Serial},
  };
  for (const DiscoveryCase& c : cases) {
    Fixture f([&](FakeModule& m) {
      m.readerPorts = c.readerPorts;
      if (c.serialMissing) m.missingFlavours = {ModuleFlavour::Serial};
    });
    f.Take();
    // A value that no search can return, so the rows without a reader also prove that `port` is
    // not written on failure.
    int port = -7;
    EXPECT_EQ(c.expected, f.session->FindReader(port).status) << c.label;
    EXPECT_EQ(c.port, port) << c.label;
    EXPECT_EQ(c.calls, f.Take()) << c.label;
    // The flavour of the last attempt stays, even where loading it failed: the row with the
    // missing serial module ends with Serial.
    EXPECT_EQ(c.flavourAfter, f.session->Flavour()) << c.label;
    // Finding a reader does not open it for the caller. A host has to call OpenPort with the
    // number it was given.
    EXPECT_FALSE(f.session->PortOpen()) << c.label;
  }
}

// The search ends with the serial flavour loaded, so opening port 7 needs neither "unload" nor
// "load".
TEST(ReaderDiscovery, FoundPortOpensWithoutASwitch) {
  Fixture f([](FakeModule& m) { m.readerPorts = std::set<int>{7}; });
  int port = 0;
  ASSERT_TRUE(f.session->FindReader(port).ok());
  ASSERT_EQ(7, port);
  f.Take();
  EXPECT_TRUE(f.session->OpenPort(port).ok());
  EXPECT_EQ((Calls{"D SDT_OpenPort 7", "D SDT_GetSAMStatus 7"}), f.Take());
}

TEST(ReaderDiscovery, FailedSwitchDoesNotDisableTheOtherFlavour) {
  // The serial flavour is bound; the USB one fails to load during discovery.
  Fixture f([](FakeModule& m) { m.readerPorts = std::set<int>{2, 9}; });
  ASSERT_TRUE(f.session->OpenPort(2).ok());
  // The port has to be closed first, or the search would just report port 2 without loading or
  // probing anything.
  ASSERT_TRUE(f.session->ClosePort().ok());
  f.module->missingFlavours = {ModuleFlavour::Usb};
  f.Take();
  int port = 0;
  ASSERT_TRUE(f.session->FindReader(port).ok());
  EXPECT_EQ(2, port);
  // The USB load fails, so no USB port is tried and the serial flavour is loaded again. Port 2
  // answers before 9 is reached.
  EXPECT_EQ((Calls{"unload", "load U", "load D", "D SDT_OpenPort 1", "D SDT_OpenPort 2",
                   "D SDT_ClosePort 2"}),
            f.Take());
  // And after a discovery whose serial load failed, a USB port still opens.
  Fixture g([](FakeModule& m) {
    m.readerPorts = std::set<int>{};
    m.missingFlavours = {ModuleFlavour::Serial};
  });
  // NoReader and not NoModule: the USB flavour was there to be searched, even though the serial
  // one could not be loaded.
  EXPECT_EQ(ReaderStatus::NoReader, g.session->FindReader(port).status);
  g.module->readerPorts = std::set<int>{1001};
  g.Take();
  EXPECT_TRUE(g.session->OpenPort(1001).ok());
  EXPECT_EQ((Calls{"load U", "U SDT_OpenPort 1001", "U SDT_GetSAMStatus 1001"}), g.Take());
}

// An open port is itself the answer. Probing would mean closing it or switching modules under a
// host that is using it, so the search makes no module call here.
TEST(ReaderDiscovery, AnOpenPortIsReportedUntouched) {
  Fixture f;
  ASSERT_TRUE(f.session->OpenPort(4).ok());
  f.Take();
  int port = 0;
  EXPECT_TRUE(f.session->FindReader(port).ok());
  EXPECT_EQ(4, port);
  EXPECT_TRUE(f.Take().empty());
  EXPECT_TRUE(f.session->PortOpen());
  EXPECT_EQ(4, f.session->CurrentPort());
}

// A host that starts before the reader's software is installed: the session
// stays disabled for the catalogue calls, and discovery binds again each time.
TEST(ReaderDiscovery, AfterAFailedFirstBindingDiscoveryBindsAgain) {
  Fixture f([](FakeModule& m) {
    m.missingFlavours = {ModuleFlavour::Usb, ModuleFlavour::Serial};
    m.readerPorts = std::set<int>{1002};
  });
  f.Take();
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(1001).status);
  EXPECT_TRUE(f.Take().empty());
  int port = -7;
  // Neither flavour loads, so no port could be tried and the answer is NoModule. One flavour that
  // loads and finds nothing gives NoReader instead.
  EXPECT_EQ(ReaderStatus::NoModule, f.session->FindReader(port).status);
  EXPECT_EQ(-7, port);
  EXPECT_EQ((Calls{"load U", "load D"}), f.Take());
  // Still disabled for the catalogue calls.
  EXPECT_EQ(ReaderStatus::NoModule, f.session->OpenPort(1001).status);
  EXPECT_TRUE(f.Take().empty());

  f.module->missingFlavours.clear();
  // A search that succeeds also ends the disabled state: the OpenPort below works, although the
  // same call answered NoModule before.
  ASSERT_TRUE(f.session->FindReader(port).ok());
  EXPECT_EQ(1002, port);
  f.Take();
  EXPECT_TRUE(f.session->OpenPort(port).ok());
}

// Discovery that finds neither flavour does not disable a session whose first
// binding succeeded: a later open binds again as before.
TEST(ReaderDiscovery, FailingDiscoveryLeavesABoundSessionEnabled) {
  // The first binding succeeds here, and that is the difference from the test above. The failed
  // open and the failed search that follow leave the session without a module, but OpenPort may
  // still load one.
  Fixture f;
  f.module->missingFlavours = {ModuleFlavour::Usb, ModuleFlavour::Serial};
  ASSERT_TRUE(f.session->OpenPort(3).status == ReaderStatus::NoModule);
  int port = 0;
  EXPECT_EQ(ReaderStatus::NoModule, f.session->FindReader(port).status);
  f.module->missingFlavours.clear();
  EXPECT_TRUE(f.session->OpenPort(1001).ok());
}

}  // namespace
}  // namespace idmod::test
