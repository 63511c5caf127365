// Finding and selecting a card, its position, the antenna and the security
// module, through the exports with the simulated reader.
#include <gtest/gtest.h>

#include "ExportsHost.h"
#include "TestCards.h"

namespace idmod::exports {
namespace {

class Presence : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareReader(lib_);
    lib_.Load();
  }
  void Open() { ASSERT_EQ(1, lib_.Call("RDK_InitComm", 1001)); }
  HostFolder lib_;
};

TEST_F(Presence, WithNoPortOpenEveryOperationSaysSo) {
  EXPECT_EQ(-2, lib_.Call("RDK_FindCard"));
  EXPECT_EQ(-2, lib_.Call("RDK_SelectCard"));
  EXPECT_EQ(4, lib_.Call("RDK_Authenticate"));
  EXPECT_EQ(1, lib_.Call("RDK_AuthenticateForNoJudge"));
  EXPECT_EQ(-1, lib_.Call("RDK_GetStatus"));
  EXPECT_EQ(0, lib_.Call("RDK_CardInPosition"));
  EXPECT_EQ(0, lib_.Call("RDK_SwitchAntenna", 1));
  for (const ModuleCall& call : lib_.Calls()) EXPECT_EQ("ATTACH", call.entry);
}

TEST_F(Presence, FindAndSelectHandTheModuleZeroedBuffersOnTheCurrentPort) {
  Open();
  EXPECT_EQ(0, lib_.Call("RDK_FindCard"));
  EXPECT_EQ(0, lib_.Call("RDK_SelectCard"));
  auto find = lib_.CallsTo("SDT_StartFindIDCard");
  auto select = lib_.CallsTo("SDT_SelectIDCard");
  ASSERT_EQ(1u, find.size());
  ASSERT_EQ(1u, select.size());
  EXPECT_EQ((std::vector<std::string>{"1001", "00000000", "0"}), find[0].args);
  EXPECT_EQ((std::vector<std::string>{"1001", "0000000000000000", "0"}), select[0].args);
}

struct AuthenticateRow {
  int findResult;    // forced SDT_StartFindIDCard result, 0 for the card's own answer
  int selectResult;  // forced SDT_SelectIDCard result, 0 for the card's own answer
  int expected;
  bool selectCalled;
};

class AuthenticateTable : public Presence, public ::testing::WithParamInterface<AuthenticateRow> {};

TEST_P(AuthenticateTable, MapsFindAndSelect) {
  const AuthenticateRow& row = GetParam();
  Open();
  if (row.findResult) lib_.ForceResult("SDT_StartFindIDCard", row.findResult);
  if (row.selectResult) lib_.ForceResult("SDT_SelectIDCard", row.selectResult);
  lib_.ClearCalls();
  EXPECT_EQ(row.expected, lib_.Call("RDK_Authenticate"));
  EXPECT_EQ(row.selectCalled, !lib_.CallsTo("SDT_SelectIDCard").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AuthenticateTable,
    ::testing::Values(AuthenticateRow{0, 0, 1, true},
                      // 144 is success for every call but find.
                      AuthenticateRow{144, 0, 2, false}, AuthenticateRow{128, 0, 2, false},
                      AuthenticateRow{-1, 0, 2, false}, AuthenticateRow{0, 129, 3, true},
                      AuthenticateRow{0, 159, 3, true}, AuthenticateRow{0, -5, 3, true}));

TEST_F(Presence, NoCardOnTheReader) {
  Open();
  lib_.RemoveCard();
  EXPECT_EQ(-1, lib_.Call("RDK_FindCard"));
  EXPECT_EQ(-1, lib_.Call("RDK_SelectCard"));
  EXPECT_EQ(2, lib_.Call("RDK_Authenticate"));
  EXPECT_EQ(1, lib_.Call("RDK_AuthenticateForNoJudge"));
  EXPECT_EQ(0, lib_.Call("RDK_CardInPosition"));
}

TEST_F(Presence, AuthenticateForNoJudgeAlwaysTriesBoth) {
  Open();
  lib_.ForceResult("SDT_StartFindIDCard", 128);
  lib_.ClearCalls();
  EXPECT_EQ(1, lib_.Call("RDK_AuthenticateForNoJudge"));
  EXPECT_EQ(1u, lib_.CallsTo("SDT_StartFindIDCard").size());
  EXPECT_EQ(1u, lib_.CallsTo("SDT_SelectIDCard").size());
}

TEST_F(Presence, CardPositionIsTheModulesValueOrMinusOne) {
  Open();
  EXPECT_EQ(1, lib_.Call("RDK_CardInPosition"));
  lib_.SetSetting("Card", "Position", "0");
  EXPECT_EQ(0, lib_.Call("RDK_CardInPosition"));
  lib_.SetSetting("Card", "Position", "5");
  EXPECT_EQ(5, lib_.Call("RDK_CardInPosition"));
  lib_.ForceResult("SDT_CardInPosition", 1);
  EXPECT_EQ(-1, lib_.Call("RDK_CardInPosition"));
  // The module is asked without a port number, with an int set to 0.
  EXPECT_EQ((std::vector<std::string>{"in=0"}), lib_.CallsTo("SDT_CardInPosition").back().args);
}

TEST_F(Presence, AntennaSwitchPassesArgumentAndResultThrough) {
  Open();
  EXPECT_EQ(144, lib_.Call("RDK_SwitchAntenna", 2));
  lib_.ForceResult("SDT_SwitchAntenna", 7);
  EXPECT_EQ(7, lib_.Call("RDK_SwitchAntenna", -3));
  auto calls = lib_.CallsTo("SDT_SwitchAntenna");
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("2", calls[0].args[0]);
  EXPECT_EQ("-3", calls[1].args[0]);
}

TEST_F(Presence, SecurityModuleStatus) {
  Open();
  EXPECT_EQ(1, lib_.Call("RDK_GetStatus"));
  EXPECT_EQ((std::vector<std::string>{"1001", "0"}), lib_.CallsTo("SDT_GetSAMStatus").back().args);
  for (int forced : {145, 0, 1, -1}) {
    lib_.ForceResult("SDT_GetSAMStatus", forced);
    EXPECT_EQ(-1, lib_.Call("RDK_GetStatus")) << forced;
  }
}

struct MissingOptional {
  const char* variant;
  const char* exportName;
  bool takesArgument;
};

class WithoutOptionalEntry : public ::testing::TestWithParam<MissingOptional> {};

TEST_P(WithoutOptionalEntry, OpenPortGivesMinusThree) {
  HostSetup setup;
  setup.usbModule = GetParam().variant;
  HostFolder lib(setup);
  PrepareReader(lib);
  lib.Load();
  auto call = [&] {
    return GetParam().takesArgument ? lib.Call(GetParam().exportName, 1)
                                    : lib.Call(GetParam().exportName);
  };
  EXPECT_EQ(0, call());  // no port open is checked first
  ASSERT_EQ(1, lib.Call("RDK_InitComm", 1001));
  EXPECT_EQ(-3, call());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WithoutOptionalEntry,
    ::testing::Values(MissingOptional{"sdtapi-no-position", "RDK_CardInPosition", false},
                      MissingOptional{"sdtapi-no-antenna", "RDK_SwitchAntenna", true}));

}  // namespace
}  // namespace idmod::exports
