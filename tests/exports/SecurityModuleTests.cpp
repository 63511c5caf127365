// The security module's identity and the fixed equipment name.
#include <gtest/gtest.h>

#include <cstring>

#include "ExportsHost.h"
#include "TestCards.h"


namespace idmod::exports {
namespace {

using AnsiIdentityExport = int(IDMOD_CALL*)(char*);
using WideIdentityExport = int(IDMOD_CALL*)(IDMOD_WCHAR*);

const std::string kIdentity = "05.01-20240117-0003721-1866230409";

struct IdentityReply {
  int ansi = 0;
  int wide = 0;
  Bytes ansiBuffer;
  Bytes wideBuffer;
};

IdentityReply AskIdentity(const HostFolder& lib) {
  IdentityReply reply;
  reply.ansiBuffer.assign(128, 0xAB);
  reply.wideBuffer.assign(256, 0xAB);
  reply.ansi = lib.Export<AnsiIdentityExport>("RDK_GetSAMID")(
      reinterpret_cast<char*>(reply.ansiBuffer.data()));
  reply.wide = lib.Export<WideIdentityExport>("RDK_GetSAMIDU")(
      reinterpret_cast<IDMOD_WCHAR*>(reply.wideBuffer.data()));
  return reply;
}

void ExpectNothingWritten(const IdentityReply& reply) {
  EXPECT_EQ(Bytes(128, 0xAB), reply.ansiBuffer);
  EXPECT_EQ(Bytes(256, 0xAB), reply.wideBuffer);
}

TEST(SecurityModuleIdentity, WithoutAPortGivesZeroAndLeavesTheBuffer) {
  auto lib = LoadedFolder(HostSetup(), false);
  IdentityReply reply = AskIdentity(*lib);
  EXPECT_EQ(0, reply.ansi);
  EXPECT_EQ(0, reply.wide);
  ExpectNothingWritten(reply);
  EXPECT_TRUE(lib->CallsTo("SDT_GetSAMIDToStr").empty());
}

TEST(SecurityModuleIdentity, WithoutAModuleGivesZeroAndLeavesTheBuffer) {
  HostSetup setup;
  setup.usbModule.clear();
  auto lib = LoadedFolder(setup, false);
  IdentityReply reply = AskIdentity(*lib);
  EXPECT_EQ(0, reply.ansi);
  EXPECT_EQ(0, reply.wide);
  ExpectNothingWritten(reply);
}

// The host's buffer ends right after the terminator: not one byte more is written.
TEST(SecurityModuleIdentity, DeliversTheModulesTextWithItsTerminator) {
  auto lib = LoadedFolder();
  lib->SetSetting("Module", "SAMID", kIdentity.c_str());
  lib->ClearCalls();

  EdgeBuffer ansi(kIdentity.size() + 1);
  ASSERT_EQ(1, lib->Export<AnsiIdentityExport>("RDK_GetSAMID")(ansi.As<char>()));
  Bytes expected(kIdentity.begin(), kIdentity.end());
  expected.push_back(0);
  EXPECT_EQ(expected, ansi.Bytes());

  EdgeBuffer wide(2 * (kIdentity.size() + 1));
  ASSERT_EQ(1, lib->Export<WideIdentityExport>("RDK_GetSAMIDU")(wide.As<IDMOD_WCHAR>()));
  EXPECT_EQ(WideDelivery(std::u16string(kIdentity.begin(), kIdentity.end())), wide.Bytes());

  auto calls = lib->CallsTo("SDT_GetSAMIDToStr");
  ASSERT_EQ(2u, calls.size());
  for (const ModuleCall& call : calls) {
    EXPECT_EQ((std::vector<std::string>{"1001", std::string(140, '0'), "0"}), call.args);
  }
}

class IdentityFailure : public ::testing::TestWithParam<int> {};

// Only the module's success code 144 counts.
TEST_P(IdentityFailure, GivesZeroAndLeavesTheBuffer) {
  auto lib = LoadedFolder();
  lib->ForceResult("SDT_GetSAMIDToStr", GetParam());
  IdentityReply reply = AskIdentity(*lib);
  EXPECT_EQ(0, reply.ansi);
  EXPECT_EQ(0, reply.wide);
  ExpectNothingWritten(reply);
}

INSTANTIATE_TEST_SUITE_P(Results, IdentityFailure, ::testing::Values(1, 0, 145, -1));

TEST(EquipmentName, IsSixBytesWithoutTerminatorAndNeedsNoModule) {
  HostSetup noModule;
  noModule.usbModule.clear();
  for (bool withModule : {true, false}) {
    auto lib = LoadedFolder(withModule ? HostSetup() : noModule, false);
    Bytes buffer(16, 0xFF);
    ASSERT_EQ(1, lib->Export<AnsiIdentityExport>("GetEquipmentName")(
                     reinterpret_cast<char*>(buffer.data())));
    EXPECT_EQ(0, std::memcmp(buffer.data(), "PQN720", 6));
    EXPECT_EQ(Bytes(10, 0xFF), Bytes(buffer.begin() + 6, buffer.end())) << withModule;
  }
}

// A null buffer is refused rather than written through.
TEST(EquipmentName, NullBufferGivesZero) {
  auto lib = LoadedFolder(HostSetup(), false);
  EXPECT_EQ(0, lib->Export<AnsiIdentityExport>("GetEquipmentName")(nullptr));
}

// Six bytes are written; a buffer with five before a page without access is refused (before a
// guard page: tests/win).
TEST(EquipmentName, BufferShortOfItsSixBytesGivesZero) {
  auto lib = LoadedFolder(HostSetup(), false);
  EdgeBuffer buffer(5, 0xFF, Access::kNone);
  EXPECT_EQ(0, lib->Export<AnsiIdentityExport>("GetEquipmentName")(buffer.As<char>()));
  EXPECT_TRUE(buffer.Untouched());
}

}  // namespace
}  // namespace idmod::exports
