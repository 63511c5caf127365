// The library under the simulated reader's field conditions: a card pulled away, a reader
// unplugged and a radio read failing inside each module call of a read. The read fails, nothing
// of the earlier card is delivered, no file of the failed read lies beside the earlier card's, the
// last error names the fault, and the next read after the fault reads the card. Then waiting for
// a card with Idmod_WaitForCard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "CardExports.h"
#include "ExportsHost.h"

namespace idmod::exports {
namespace {

// Every file a read may leave in the folder, with its bytes: all but the libraries, the reader's
// settings and its trace.
std::map<std::string, std::vector<uint8_t>> OutputFiles(const HostFolder& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || extension == ".so" || extension == ".dll" ||
        name == "sdtapi.ini" || name == "calls.trace") {
      continue;
    }
    files[name] = ReadFileBytes(entry.path());
  }
  return files;
}

enum class Fault { kCardPulled, kUnplugged, kRadioFails };

struct FaultCase {
  const char* label;
  Fault fault;
  const char* entry;  // the module call inside which the fault strikes
  int authenticate;   // what RDK_Authenticate gives
  const char* status;
  int moduleCode;
};

// The resident card without a fingerprint reads through SDT_ReadBaseMsg.
const FaultCase kFaultCases[] = {
    {"pulled in find", Fault::kCardPulled, "SDT_StartFindIDCard", 2, "NoCard", 128},
    {"pulled in select", Fault::kCardPulled, "SDT_SelectIDCard", 3, "NoCard", 128},
    {"pulled in read", Fault::kCardPulled, "SDT_ReadBaseFPMsg", 1, "NoCard", 128},
    {"pulled in base read", Fault::kCardPulled, "SDT_ReadBaseMsg", 1, "NoCard", 128},
    {"pulled in appended address", Fault::kCardPulled, "SDT_ReadNewAppMsg", 1, "NoCard", 128},
    {"unplugged in find", Fault::kUnplugged, "SDT_StartFindIDCard", 2, "NoReader", 2},
    {"unplugged in select", Fault::kUnplugged, "SDT_SelectIDCard", 3, "NoReader", 2},
    {"unplugged in read", Fault::kUnplugged, "SDT_ReadBaseFPMsg", 1, "NoReader", 2},
    {"unplugged in base read", Fault::kUnplugged, "SDT_ReadBaseMsg", 1, "NoReader", 2},
    {"unplugged in appended address", Fault::kUnplugged, "SDT_ReadNewAppMsg", 1, "NoReader", 2},
    {"radio fails in find", Fault::kRadioFails, "SDT_StartFindIDCard", 2, "NoCard", 128},
    {"radio fails in select", Fault::kRadioFails, "SDT_SelectIDCard", 3, "NoCard", 128},
    {"radio fails in read", Fault::kRadioFails, "SDT_ReadBaseFPMsg", 1, "NoCard", 128},
    {"radio fails in base read", Fault::kRadioFails, "SDT_ReadBaseMsg", 1, "NoCard", 128},
    {"radio fails in appended address", Fault::kRadioFails, "SDT_ReadNewAppMsg", 1, "NoCard", 128},
};

void Strike(HostFolder& folder, Fault fault) {
  switch (fault) {
    case Fault::kCardPulled:
      folder.RemoveCard();
      break;
    case Fault::kUnplugged:
      folder.SetSetting("Faults", "Unplugged", "1");
      break;
    case Fault::kRadioFails:
      folder.SetSetting("Faults", "FailRate", "1");
      break;
  }
}

void Mend(HostFolder& folder) {
  folder.SetSetting("Faults", "Unplugged", nullptr);
  folder.SetSetting("Faults", "FailRate", nullptr);
  folder.SetSetting("Card", "Present", "1");
}

TEST(FieldConditions, AFaultInsideAnyCallOfAReadLeavesNothingOfTheEarlierCard) {
  HostFolder folder;
  folder.TraceCalls();
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.label);
    Mend(folder);
    folder.PutSampleCard("permit-hk");
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL), 1);
    const auto earlierFiles = OutputFiles(folder);
    ASSERT_TRUE(earlierFiles.count("wz.txt") != 0);
    const bool base = std::string(c.entry) == "SDT_ReadBaseMsg";
    folder.PutSampleCard(base ? "resident-nofp" : "resident");
    const size_t callsBefore = folder.CallsTo(c.entry).size();
    folder.SetSetting("Faults", "HangIn", c.entry);

    int authenticated = -100;
    int read = -100;
    std::string lastError;
    int moduleCode = 0;
    std::thread host([&] {
      authenticated = IDMOD_FN(folder, RDK_Authenticate)();
      read = IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_FULL);
      lastError = folder.LastError(&moduleCode);
    });
    while (folder.CallsTo(c.entry).size() == callsBefore) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Strike(folder, c.fault);
    folder.SetSetting("Faults", "HangIn", nullptr);
    host.join();

    EXPECT_EQ(c.authenticate, authenticated);
    EXPECT_EQ(IDMOD_READ_FAILED, read);
    EXPECT_EQ(0u, lastError.rfind(std::string(c.status) + ": ", 0)) << lastError;
    EXPECT_EQ(c.moduleCode, moduleCode);
    ExpectNoCardDelivered(folder);
    EXPECT_TRUE(earlierFiles == OutputFiles(folder)) << "a file changed beside the earlier card's";

    Mend(folder);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Authenticate)(), 1);
    ASSERT_EQ(IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES), 1);
    EXPECT_EQ("Ok: no failure", folder.LastError());
  }
}

// With FailRate=0.5 every read either gives the whole card or fails with nothing delivered and the
// last error NoCard.
TEST(FieldConditions, UnderFailingRadioReadsEveryReadIsWholeOrNothing) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  folder.SetSetting("Faults", "FailSeed", "21");
  folder.SetSetting("Faults", "FailRate", "0.5");
  const std::string id = SampleCardValue("resident", "PeopleIDCode");
  int whole = 0;
  int failed = 0;
  for (int i = 0; i < 60; ++i) {
    IDMOD_FN(folder, RDK_AuthenticateForNoJudge)();
    if (IDMOD_FN(folder, RDK_Read_Content)(IDMOD_READ_MODE_NO_FILES) == 1) {
      ++whole;
      IDMOD_WCHAR text[IDMOD_FIELD_SIZE / 2];
      int size = sizeof text;
      ASSERT_EQ(1, IDMOD_FN(folder, GetPeopleIDCodeU)(text, &size));
      EXPECT_EQ(id, Utf8(std::u16string(text, text + (size / 2 - 1))));
      std::vector<uint8_t> photo(IDMOD_BMP_SIZE);
      size = IDMOD_BMP_SIZE;
      EXPECT_EQ(1, IDMOD_FN(folder, GetBMPData)(photo.data(), &size));
    } else {
      ++failed;
      EXPECT_EQ(0u, folder.LastError().rfind("NoCard: ", 0)) << folder.LastError();
      ExpectNoCardDelivered(folder);
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(failed, 0);
}

TEST(FieldConditions, AnOpenThatFailsOnAnUnpluggedReaderIsNoReaderUntilPluggedIn) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.SetSetting("Faults", "Unplugged", "1");
  folder.Load();
  EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_NOT_OPENED);
  int moduleCode = 0;
  EXPECT_EQ(0u, folder.LastError(&moduleCode).rfind("NoReader: ", 0));
  EXPECT_EQ(1, moduleCode);
  folder.SetSetting("Faults", "Unplugged", "0");
  EXPECT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), IDMOD_INITCOMM_OPENED);
}

TEST(WaitForCard, AnswersAtOnceForTheCardThereAndRunsOutWaitingForItToGo) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.Load();
  EXPECT_EQ(IDMOD_WAIT_FAILED, IDMOD_FN(folder, Idmod_WaitForCard)(1, 0));
  EXPECT_EQ(0u, folder.LastError().rfind("PortClosed: ", 0)) << folder.LastError();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  EXPECT_EQ(IDMOD_WAIT_DONE, IDMOD_FN(folder, Idmod_WaitForCard)(1, 0));
  EXPECT_EQ(IDMOD_WAIT_TIMED_OUT, IDMOD_FN(folder, Idmod_WaitForCard)(0, 700));
  for (const auto& [present, timeout] :
       {std::pair{2, 0}, std::pair{3, 0}, std::pair{-1, 0}, std::pair{1, -5}, std::pair{0, -1}}) {
    EXPECT_EQ(IDMOD_WAIT_FAILED, IDMOD_FN(folder, Idmod_WaitForCard)(present, timeout));
    EXPECT_EQ(0u, folder.LastError().rfind("BadArgument: ", 0)) << folder.LastError();
  }
  folder.SetSetting("Faults", "Unplugged", "1");
  EXPECT_EQ(IDMOD_WAIT_FAILED, IDMOD_FN(folder, Idmod_WaitForCard)(0, 5000));
  int moduleCode = 0;
  EXPECT_EQ(0u, folder.LastError(&moduleCode).rfind("NoReader: ", 0)) << folder.LastError();
  EXPECT_EQ(2, moduleCode);
}

// The waiting thread leaves the library to other threads between polls, and sees the card come
// and go.
TEST(WaitForCard, SeesTheCardArriveAndLeaveWhileOtherThreadsCallTheLibrary) {
  HostFolder folder;
  folder.PutSampleCard("resident");
  folder.RemoveCard();
  folder.Load();
  ASSERT_EQ(IDMOD_FN(folder, RDK_InitComm)(1001), 1);
  for (const int present : {1, 0}) {
    SCOPED_TRACE(present);
    std::atomic<int> waited{-100};
    std::thread waiter([&] { waited = IDMOD_FN(folder, Idmod_WaitForCard)(present, 60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Not held up by the wait: it answers while the waiter still waits.
    EXPECT_EQ(IDMOD_FN(folder, RDK_FindCard)(), present == 1 ? -1 : 0);
    EXPECT_EQ(-100, waited.load());
    if (present == 1) {
      folder.SetSetting("Card", "Present", "1");
    } else {
      folder.RemoveCard();
    }
    waiter.join();
    EXPECT_EQ(IDMOD_WAIT_DONE, waited.load());
  }
}

}  // namespace
}  // namespace idmod::exports
