// Hosts with a UI thread and a polling thread call the library at once. Every
// export runs under one lock, so each field a host receives is whole and
// belongs to one of the cards read, never a torn or foreign value.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ExportsHost.h"
#include "TestCards.h"


namespace idmod::exports {
namespace {

const char* const kFields[] = {"GetPeopleNameU", "GetPeopleIDCodeU",  "GetPeopleAddressU",
                               "GetEndDateU",    "Getbase64JpgDataU", "GetBMPData"};

using Delivery = std::map<std::string, Bytes>;

// Each field of the current card as delivered; fields refused are left out.
Delivery FetchFields(const HostFolder& lib) {
  Delivery delivered;
  for (const char* field : kFields) {
    Reply reply = CallBufferExport(lib, field, 1 << 17);
    if (reply.result == 1) delivered[field] = reply.Delivered();
  }
  return delivered;
}

TEST(ConcurrentHost, FourThreadsReadingAndFetchingSeeOnlyWholeCards) {
  HostFolder lib;
  PrepareReader(lib);
  const std::string cards[] = {"a.card", "b.card"};
  WriteFileBytes(lib.File(cards[0]), ReadFileBytes(SampleCardPath("resident")));
  WriteFileBytes(lib.File(cards[1]), ReadFileBytes(SampleCardPath("foreign-new")));
  lib.Load();
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));

  // What each field may hold: its value on one of the two cards.
  std::map<std::string, std::set<Bytes>> allowed;
  for (const std::string& card : cards) {
    lib.SetSetting("Card", "File", card.c_str());
    ASSERT_EQ(1, lib.Call("RDK_Read_Content", 3));
    Delivery fields = FetchFields(lib);
    ASSERT_EQ(std::size(kFields), fields.size());
    for (const auto& [name, bytes] : fields) allowed[name].insert(bytes);
  }
  lib.ClearCalls();
  lib.SetSetting("Trace", "File", "");

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> deliveries{0};
  std::atomic<int> foreign{0};
  std::string firstForeign;
  std::atomic_flag reported = ATOMIC_FLAG_INIT;
  auto host = [&](int thread) {
    for (int round = 0; !stop; ++round) {
      // One thread puts the other card on the reader now and then.
      if (thread == 0 && round % 3 == 0) lib.SetSetting("Card", "File", cards[round / 3 % 2].c_str());
      // Mostly reads without files; some draw the faces too.
      if (lib.Call("RDK_Read_Content", round % 8 == 0 ? 1 : 3) == 1) ++reads;
      for (const auto& [name, bytes] : FetchFields(lib)) {
        ++deliveries;
        if (allowed[name].count(bytes) == 0) {
          ++foreign;
          if (!reported.test_and_set())
            firstForeign = name + ", " + std::to_string(bytes.size()) + " bytes";
        }
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(host, t);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  stop = true;
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(0, foreign) << "first foreign value: " << firstForeign;
  EXPECT_GT(reads, 20);
  EXPECT_GT(deliveries, 100);
  EXPECT_EQ(1, lib.Call("RDK_CloseComm"));
}

}  // namespace
}  // namespace idmod::exports
