/*
 * Calls the library's accessor exports by name and checks what they leave in the caller's memory.
 * CallBufferExport prefills a buffer, passes it with its size, and keeps both in a Reply, so the
 * two Expect helpers can compare delivered bytes and spot stray writes. ExpectFieldsDelivered
 * needs the given card to have been read beforehand, while ExpectNoCardDelivered needs a library
 * with no valid card.
 */
#include "AccessorCalls.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestCards.h"

namespace idmod::test {

// An offset at or past the end gives true, and a written byte that equals kFill goes unnoticed.
bool Reply::UntouchedFrom(size_t offset) const {
  for (size_t i = offset; i < buffer.size(); ++i) {
    if (buffer[i] != kFill) return false;
  }
  return true;
}

Reply CallBufferExport(const LibraryFolder& lib, const std::string& name, int declared) {
  auto fn = lib.Export<BufferExport>(name.c_str());
  if (fn == nullptr) throw std::runtime_error("no export " + name);
  Reply reply;
  // Zero or a negative size gives an empty buffer, yet the export still receives the declared
  // number unchanged.
  reply.buffer.assign(declared > 0 ? size_t(declared) : 0, kFill);
  reply.size = declared;
  reply.result = fn(reply.buffer.data(), &reply.size);
  return reply;
}

std::string AnsiText(const Reply& reply) {
  // Size counts the terminator: 5 gives four characters, 1 or less an empty string.
  if (reply.size < 1) return std::string();
  return std::string(reply.buffer.begin(), reply.buffer.begin() + reply.size - 1);
}

const std::vector<std::string>& CardBufferExports() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const TextAccessor& accessor : kTextAccessors) {
      all.push_back(accessor.name);
      all.push_back(std::string(accessor.name) + "U");
    }
    // Listed as spelled, since not every one of these has both a plain and a U form.
    for (const char* name :
         {"GetNationCode", "GetNationCodeU", "GetCertType", "GetCertTypeU", "GetBMPData",
          "GetJpgData", "GetFPDate", "GetWltData", "Getbase64BMPData", "Getbase64BMPDataU",
          "Getbase64JpgData", "Getbase64JpgDataU", "Getbase64FrontBMPDataU", "Getbase64backBMPData",
          "Getbase64backBMPDataU"}) {
      all.push_back(name);
    }
    return all;
  }();
  return names;
}

void ExpectFieldsDelivered(const LibraryFolder& lib, const TestCard& card) {
  for (const TextAccessor& accessor : kTextAccessors) {
    const std::wstring& value = card.expected.*accessor.field;
    const Bytes ansi = AnsiDelivery(value);
    Reply reply = CallBufferExport(lib, accessor.name);
    // A refusal ends the whole helper here, because size would then not be a delivered count.
    ASSERT_EQ(1, reply.result) << accessor.name;
    EXPECT_EQ(int(ansi.size()), reply.size) << accessor.name;
    EXPECT_EQ(ansi, reply.Delivered()) << accessor.name;
    EXPECT_TRUE(reply.UntouchedFrom(size_t(reply.size))) << accessor.name;

    const std::string wideName = std::string(accessor.name) + "U";
    const Bytes wide = WideDelivery(value);
    reply = CallBufferExport(lib, wideName);
    ASSERT_EQ(1, reply.result) << wideName;
    EXPECT_EQ(int(wide.size()), reply.size) << wideName;
    EXPECT_EQ(wide, reply.Delivered()) << wideName;
    EXPECT_TRUE(reply.UntouchedFrom(size_t(reply.size))) << wideName;
  }
}

void ExpectNoCardDelivered(const LibraryFolder& lib) {
  // Room for the photo bitmap, so only the missing card can be the reason.
  for (const std::string& name : CardBufferExports()) {
    Reply reply = CallBufferExport(lib, name, 40000);
    EXPECT_EQ(0, reply.result) << name;
    EXPECT_EQ(40000, reply.size) << name;
    EXPECT_TRUE(reply.UntouchedFrom(0)) << name;
  }
  // A pattern that shows any write; all three calls share it, so one check at the end covers them.
  int value = 0x5A5A5A5A;
  // GetSexCode accepts only 4, so the size cannot cause the refusal.
  int size = 4;
  EXPECT_EQ(0, lib.Export<int(__stdcall*)(int*, int*)>("GetSexCode")(&value, &size));
  for (const char* name : {"GetIssuesNum", "GetIssuesNumU"}) {
    EXPECT_EQ(0, lib.Export<int(__stdcall*)(int*)>(name)(&value)) << name;
  }
  EXPECT_EQ(0x5A5A5A5A, value);
  EXPECT_EQ(4, size);
}

}  // namespace idmod::test
