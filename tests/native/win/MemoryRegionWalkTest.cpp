// The region walk behind the host memory probe, over a made-up address map: a range is usable
// only when every region it touches grants the access, wherever the region boundaries fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory/MemoryRegionWalk.h"

namespace idmod {
namespace {

// The highest address. Adding 1 to it wraps to 0, which the cases at the end of the address space
// rely on.
constexpr uintptr_t kTop = UINTPTR_MAX;

// Regions in address order; addresses between them are unmapped.
class AddressMap {
 public:
  explicit AddressMap(std::vector<MemoryRegion> regions) : regions_(std::move(regions)) {}
  // Stands in for the system's memory query: it returns the region that holds the address, and
  // counts the call so that a test can tell how often the walk asked.
  MemoryRegion operator()(uintptr_t address) const {
    ++queries_;
    for (const MemoryRegion& region : regions_) {
      // The offset is compared with the size instead of the address with base + size, because for
      // the last page that sum wraps to 0 and no address would match.
      if (address >= region.base && address - region.base < region.size) return region;
    }
    // An unmapped address gets a region of size 0, which grants nothing and does not even hold the
    // address.
    return MemoryRegion{address, 0, RegionAccess::kNone};
  }
  int Queries() const { return queries_; }

 private:
  std::vector<MemoryRegion> regions_;
  // Mutable because the query operator is const, so that a const map can be passed to the walk and
  // still count.
  mutable int queries_ = 0;
};

// 0x1000 read-write | 0x2000 read-write | 0x3000 read-only | 0x4000 no access | 0x5000 unmapped
// | 0x6000 read-write, and a read-write page at the very end of the address space.
AddressMap SampleMap() {
  return AddressMap({{0x1000, 0x1000, RegionAccess::kReadWrite},
                     {0x2000, 0x1000, RegionAccess::kReadWrite},
                     {0x3000, 0x1000, RegionAccess::kRead},
                     {0x4000, 0x1000, RegionAccess::kNone},
                     {0x6000, 0x1000, RegionAccess::kReadWrite},
                     {kTop - 0xFFF, 0x1000, RegionAccess::kReadWrite}});
}

// The label doubles as the test's name, so it must be unique within the suite and made of letters
// and digits.
struct RangeCase {
  const char* label;
  uintptr_t start;
  size_t length;
  RegionAccess needed;
  bool granted;
};

// GoogleTest finds this overload by the argument's type and prints the label; otherwise a failure
// would show the struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class RangeWalk : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeWalk, GrantsOnlyWhenEveryTouchedRegionDoes) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(c.granted,
            RangeGrants(reinterpret_cast<const void*>(c.start), c.length, c.needed, SampleMap()));
}

constexpr RegionAccess kWrite = RegionAccess::kReadWrite;
constexpr RegionAccess kRead = RegionAccess::kRead;

// Ranges are half open: 0x2F00 with length 0x100 ends on byte 0x2FFF, still writable, and length
// 0x101 touches 0x3000, which is read-only. Length 0 is granted anywhere, even at null. From kTop,
// length 0x1102 wraps and its last byte is 0x1100, inside a writable region, so looking at the two
// ends alone would wrongly grant it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeWalk,
    ::testing::Values(RangeCase{"WriteInsideOneRegion", 0x1100, 0x100, kWrite, true},
                      RangeCase{"WriteAcrossTwoWritableRegions", 0x1F00, 0x200, kWrite, true},
                      RangeCase{"WriteFillingTwoRegionsExactly", 0x1000, 0x2000, kWrite, true},
                      RangeCase{"WriteEndingOnTheLastWritableByte", 0x2F00, 0x100, kWrite, true},
                      RangeCase{"WriteReachingOneByteIntoReadOnly", 0x2F00, 0x101, kWrite, false},
                      RangeCase{"ReadAcrossWritableAndReadOnly", 0x2F00, 0x200, kRead, true},
                      RangeCase{"ReadOfReadOnlyAlone", 0x3000, 0x1000, kRead, true},
                      RangeCase{"ReadReachingNoAccess", 0x3F00, 0x101, kRead, false},
                      RangeCase{"WriteStartingInNoAccess", 0x4000, 1, kWrite, false},
                      RangeCase{"ReadRunningIntoUnmapped", 0x6000 - 0x10, 0x20, kRead, false},
                      RangeCase{"ReadOfUnmapped", 0x5800, 4, kRead, false},
                      RangeCase{"ReadAcrossThreeRegionsIntoNoAccess", 0x1800, 0x3000, kRead, false},
                      RangeCase{"ReadAcrossThreeReadableRegions", 0x1800, 0x2800, kRead, true},
                      RangeCase{"LengthZeroAtUnmapped", 0x5800, 0, kWrite, true},
                      RangeCase{"LengthZeroAtNull", 0, 0, kWrite, true},
                      RangeCase{"LastByteOfTheAddressSpace", kTop, 1, kWrite, true},
                      RangeCase{"LastPageOfTheAddressSpace", kTop - 0xFFF, 0x1000, kWrite, true},
                      RangeCase{"WrappingPastTheEnd", kTop - 0xFFF, 0x1001, kWrite, false},
                      RangeCase{"WrappingBackToAWritableStart", kTop, 0x1100 + 2, kWrite, false},
                      RangeCase{"LengthOfTheWholeAddressSpace", 0x1000, SIZE_MAX, kRead, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The range 0x1800 to 0x37FF touches the regions at 0x1000, 0x2000 and 0x3000, hence three
// queries. The count is read from map afterwards, so the walk has to query this object and not a
// copy of it.
TEST(RangeWalkQueries, OneQueryPerRegionTouched) {
  AddressMap map = SampleMap();
  ASSERT_TRUE(RangeGrants(reinterpret_cast<const void*>(0x1800), 0x2000, kRead, map));
  EXPECT_EQ(3, map.Queries());
}

// A description that does not hold the address asked about is no access, not a reason to walk on.
TEST(RangeWalkQueries, ARegionThatDoesNotHoldTheAddressRefuses) {
  // Gives the same writable region at 0x9000 for whatever address is asked, so a walk that looked
  // at the access alone would grant the range.
  const auto elsewhere = [](uintptr_t) { return MemoryRegion{0x9000, 0x1000, kWrite}; };
  EXPECT_FALSE(RangeGrants(reinterpret_cast<const void*>(0x1000), 4, kWrite, elsewhere));
  size_t length = 0;
  // This text is readable and terminated, so the refusal can come only from the region
  // description.
  char text[] = "abc";
  EXPECT_FALSE(MeasureZeroTerminated(text, length, elsewhere));
}

struct TextCase {
  const char* label;
  size_t start;       // offset into the arena
  size_t terminator;  // offset of the zero byte; kNone for none
  bool measured;
};

// Lies outside the 64-byte arena, so it cannot be mistaken for a real offset.
constexpr size_t kNoTerminator = SIZE_MAX;

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class TextWalk : public ::testing::TestWithParam<TextCase> {};

// A real arena of 64 bytes described as 16 read-write, 16 read-only, 16 no-access, then nothing.
TEST_P(TextWalk, MeasuresUpToTheTerminatorWithinReadableRegions) {
  const TextCase& c = GetParam();
  // The bytes must be real because measuring reads them. Offsets 48 to 63 exist in the arena but
  // are left out of the map, so they count as unmapped.
  std::vector<char> arena(64, 'x');
  if (c.terminator != kNoTerminator) arena[c.terminator] = '\0';
  const uintptr_t base = reinterpret_cast<uintptr_t>(arena.data());
  const AddressMap map(
      {{base, 16, kWrite}, {base + 16, 16, kRead}, {base + 32, 16, RegionAccess::kNone}});
  // An arbitrary value that shows whether a failed measurement leaves length alone.
  size_t length = 12345;
  EXPECT_EQ(c.measured, MeasureZeroTerminated(arena.data() + c.start, length, map));
  if (c.measured) {
    // The terminator is not counted. Starting at 10 with the zero at 20 gives 10: six bytes from
    // the first region and four from the read-only one.
    EXPECT_EQ(c.terminator - c.start, length);
  } else {
    EXPECT_EQ(12345u, length);
  }
}

// Readable memory ends at offset 31, so a zero there is still found, while one at 40 lies in the
// no-access region and the measurement fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWalk,
    ::testing::Values(TextCase{"EmptyText", 0, 0, true},
                      TextCase{"InsideTheFirstRegion", 0, 9, true},
                      TextCase{"TerminatorOnTheFirstRegionsLastByte", 4, 15, true},
                      TextCase{"AcrossIntoTheReadOnlyRegion", 10, 20, true},
                      TextCase{"TerminatorOnTheLastReadableByte", 0, 31, true},
                      TextCase{"TerminatorOnlyBeyondReadableMemory", 0, 40, false},
                      TextCase{"NoTerminatorAtAll", 3, kNoTerminator, false},
                      TextCase{"StartingInNoAccess", 33, 40, false},
                      TextCase{"StartingInUnmapped", 50, 60, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace idmod
