/*
 * Checks the Base64 encoder through its three outputs: a C string the caller frees, a caller's
 * buffer with a capacity, and a UTF-16 field. Short known vectors serve all three, while
 * pseudo-random bytes of photo size are checked against a decoder written here, which shares no
 * code with the encoder. Sizes count the terminator, and a text size of 0 means that it does not
 * fit size_t. The failure tests swap in an allocator that counts requests and returns null, which
 * separates a refusal before allocating from one after, and a scope object puts the former
 * allocator back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/imaging/Base64.h"

namespace {

using idmod::Base64Alloc;
using idmod::Base64Into;
using idmod::Base64TextSize;

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::string AllocText(const std::vector<uint8_t>& bytes) {
  const std::unique_ptr<char, decltype(&std::free)> text(Base64Alloc(bytes.data(), bytes.size()),
                                                         &std::free);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not compile
  // in a function that returns a string. The next line then keeps a null out of std::string's
  // constructor.
  EXPECT_NE(text, nullptr);
  return text ? std::string(text.get()) : std::string();
}

// Decodes standard Base64 independently of the encoder, for checking long texts.
std::vector<uint8_t> Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    // New bits enter at the low end and old ones fall off the top of the unsigned word. For
    // "YQ==", Y is 24 and Q is 16: 24 << 6 | 16 = 1552 with count 12, and 1552 >> 4 = 97, the
    // letter a. The 4 bits left over are never output.
    bits = (bits << 6) | static_cast<uint32_t>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

struct Vector {
  std::vector<uint8_t> bytes;
  std::string text;
};

const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {BytesOf(""), ""},
      {BytesOf("a"), "YQ=="},
      {BytesOf("ab"), "YWI="},
      {BytesOf("abc"), "YWJj"},
      {BytesOf("abcd"), "YWJjZA=="},
      {BytesOf("foobar"), "Zm9vYmFy"},
      {{0x00, 0x00, 0x00}, "AAAA"},
      {{0xFF, 0xFE, 0xFD}, "//79"},
      {{0xFB, 0xFF}, "+/8="},
      {{0x00}, "AA=="},
  };
  return vectors;
}

TEST(Base64Alloc, KnownVectors) {
  for (const Vector& v : Vectors()) EXPECT_EQ(AllocText(v.bytes), v.text);
}

TEST(Base64Into, KnownVectorsInAnExactBuffer) {
  for (const Vector& v : Vectors()) {
    std::vector<char> buffer(v.text.size() + 1, '#');
    // Capacity on the way in, bytes used on the way out, both with the terminator: 5 for "YQ==".
    int32_t size = static_cast<int32_t>(buffer.size());
    ASSERT_TRUE(Base64Into(v.bytes.data(), v.bytes.size(), buffer.data(), size)) << v.text;
    EXPECT_EQ(size, static_cast<int32_t>(v.text.size() + 1));
    EXPECT_EQ(std::string(buffer.data()), v.text);
  }
}

// The field's text is the same text, character for character, for every length of the last group.
TEST(AssignBase64Text, KnownVectorsAndThePhotoAsTheFieldsText) {
  std::vector<uint8_t> photo(38862);
  // The C++ standard fixes the sequence of mt19937 for a given seed, so a failure repeats with the
  // same bytes.
  std::mt19937 random(7);
  for (uint8_t& b : photo) b = static_cast<uint8_t>(random());
  std::vector<Vector> cases = Vectors();
  cases.push_back({photo, AllocText(photo)});
  // 38862 is 3 * 12954, so the full photo ends without padding; one byte less leaves a last group
  // of two bytes and one '='.
  cases.push_back({std::vector<uint8_t>(photo.begin(), photo.end() - 1), ""});
  cases.back().text = AllocText(cases.back().bytes);
  for (const Vector& v : cases) {
    // Starts with text, so that appending to the field instead of replacing it would fail the
    // comparison.
    std::u16string field = u"earlier";
    ASSERT_TRUE(idmod::AssignBase64Text(field, v.bytes.data(), v.bytes.size()));
    EXPECT_EQ(field, std::u16string(v.text.begin(), v.text.end())) << v.text.substr(0, 16);
  }
}

TEST(AssignBase64Text, ATextTooLongForAnyStringLeavesTheFieldAsItWas) {
  const uint8_t byte = 0;
  const size_t maxGroups = (std::numeric_limits<size_t>::max() - 1) / 4;
  // With a 64-bit size_t, maxGroups is 2^62 - 1. The first length gives a text size that still
  // fits size_t, the other two overflow it. Only one byte exists behind the pointer, so each
  // length must be refused before the input is read.
  for (const size_t n : {maxGroups * 3, maxGroups * 3 + 1, std::numeric_limits<size_t>::max()}) {
    std::u16string field = u"kept";
    EXPECT_FALSE(idmod::AssignBase64Text(field, &byte, n)) << n;
    EXPECT_EQ(field, u"kept");
  }
}

TEST(Base64Into, EmptyInputNeedsOneByte) {
  char buffer[1] = {'#'};
  int32_t size = 1;
  EXPECT_TRUE(Base64Into(nullptr, 0, buffer, size));
  EXPECT_EQ(size, 1);
  EXPECT_EQ(buffer[0], '\0');
  // With no capacity not even the terminator fits, so an empty text fails too and the marker must
  // survive.
  size = 0;
  buffer[0] = '#';
  EXPECT_FALSE(Base64Into(nullptr, 0, buffer, size));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(buffer[0], '#');
}

TEST(Base64, PhotoBitmapRoundTrips) {
  std::vector<uint8_t> bitmap(38862);
  std::mt19937 random(38862);
  for (uint8_t& b : bitmap) b = static_cast<uint8_t>(random());
  const std::string text = AllocText(bitmap);
  EXPECT_EQ(text.size(), 51816u);
  // 12954 groups of 4 characters make 51816, and the terminator adds 1.
  EXPECT_EQ(Base64TextSize(bitmap.size()), 51817u);
  EXPECT_EQ(Decode(text), bitmap);

  std::vector<char> buffer(51817);
  int32_t size = 51817;
  ASSERT_TRUE(Base64Into(bitmap.data(), bitmap.size(), buffer.data(), size));
  EXPECT_EQ(size, 51817);
  EXPECT_EQ(std::string(buffer.data()), text);
}

TEST(Base64Into, CapacityOneShortTouchesNothing) {
  std::vector<uint8_t> bitmap(38862, 0x5A);
  std::vector<char> buffer(51817, '#');
  int32_t size = 51816;
  EXPECT_FALSE(Base64Into(bitmap.data(), bitmap.size(), buffer.data(), size));
  EXPECT_EQ(size, 51816);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(51817, '#'));
}

TEST(Base64Into, LargerBufferIsWrittenOnlyUpToTheTerminator) {
  const std::vector<uint8_t> bytes = BytesOf("abc");
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  int32_t size = sizeof buffer;
  ASSERT_TRUE(Base64Into(bytes.data(), bytes.size(), buffer, size));
  EXPECT_EQ(size, 5);
  // The explicit length 6 keeps the terminator and the marker after it in the comparison; a string
  // built from the pointer alone would stop at the terminator.
  EXPECT_EQ(std::string(buffer, 6), std::string("YWJj\0#", 6));
}

TEST(Base64Into, NegativeCapacityIsRefused) {
  const std::vector<uint8_t> bytes = BytesOf("abc");
  char buffer[8] = {'#'};
  int32_t size = -1;
  EXPECT_FALSE(Base64Into(bytes.data(), bytes.size(), buffer, size));
  EXPECT_EQ(size, -1);
  EXPECT_EQ(buffer[0], '#');
}

int allocationRequests = 0;

void* FailingAllocator(size_t) {
  ++allocationRequests;
  return nullptr;
}

// Makes the encoder's allocations fail for the life of the scope.
class OutOfMemory {
 public:
  // The count restarts with each scope, so a test sees only the requests made since its own object
  // was built.
  OutOfMemory() : previous_(idmod::SetBase64Allocator(FailingAllocator)) { allocationRequests = 0; }
  ~OutOfMemory() { idmod::SetBase64Allocator(previous_); }

 private:
  idmod::Base64Allocator previous_;
};

TEST(Base64OutOfMemory, AllocReturnsNull) {
  const std::vector<uint8_t> bytes = BytesOf("abc");
  OutOfMemory failing;
  EXPECT_EQ(Base64Alloc(bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(allocationRequests, 1);
}

TEST(Base64OutOfMemory, IntoFailsWithBufferAndSizeUntouched) {
  const std::vector<uint8_t> bytes = BytesOf("abc");
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  int32_t size = sizeof buffer;
  OutOfMemory failing;
  EXPECT_FALSE(Base64Into(bytes.data(), bytes.size(), buffer, size));
  EXPECT_EQ(allocationRequests, 1);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
}

TEST(Base64OutOfMemory, AllocatorIsRestored) {
  { OutOfMemory failing; }
  EXPECT_EQ(AllocText(BytesOf("ab")), "YWI=");
}

TEST(Base64Overflow, TextSizeThatDoesNotFitIsRefusedBeforeAnyAllocation) {
  const size_t maxGroups = (std::numeric_limits<size_t>::max() - 1) / 4;
  EXPECT_EQ(Base64TextSize(maxGroups * 3), maxGroups * 4 + 1);
  EXPECT_EQ(Base64TextSize(maxGroups * 3 + 1), 0u);
  EXPECT_EQ(Base64TextSize(std::numeric_limits<size_t>::max()), 0u);

  const uint8_t byte = 0;
  OutOfMemory counting;
  // A null result alone would prove little, since this allocator returns null as well; the count
  // of 0 below shows that the size check came first.
  EXPECT_EQ(Base64Alloc(&byte, maxGroups * 3 + 1), nullptr);
  EXPECT_EQ(Base64Alloc(&byte, std::numeric_limits<size_t>::max()), nullptr);
  EXPECT_EQ(allocationRequests, 0);
}

TEST(Base64Overflow, IntoRefusesATextLongerThanAnInt32Size) {
  // 536870911 groups need 2147483645 bytes, the most an int32 size can hold in whole groups;
  // one group more needs 2147483649.
  const uint8_t byte = 0;
  char buffer[1] = {'#'};
  int32_t size = std::numeric_limits<int32_t>::max();
  OutOfMemory counting;
  EXPECT_FALSE(Base64Into(&byte, size_t{536870912} * 3, buffer, size));
  EXPECT_EQ(allocationRequests, 0);
  // This length passes the size check and reaches the allocator, whose failure ends the call
  // before the encoder can read past the single input byte.
  EXPECT_FALSE(Base64Into(&byte, size_t{536870911} * 3, buffer, size));
  EXPECT_EQ(allocationRequests, 1);
  EXPECT_EQ(size, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(buffer[0], '#');
}

}  // namespace
