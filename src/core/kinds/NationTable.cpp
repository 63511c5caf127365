#include "core/kinds/NationTable.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace idmod {
namespace {

struct NationEntry {
  int code;
  std::u16string_view name;
};

// By code, as the cards carry them: 1 to 56 the nationalities, then the codes that some cards
// carry beside them.
constexpr NationEntry kNations[] = {
    {1, u"汉"},
    {2, u"蒙古"},
    {3, u"回"},
    {4, u"藏"},
    {5, u"维吾尔"},
    {6, u"苗"},
    {7, u"彝"},
    {8, u"壮"},
    {9, u"布依"},
    {10, u"朝鲜"},
    {11, u"满"},
    {12, u"侗"},
    {13, u"瑶"},
    {14, u"白"},
    {15, u"土家"},
    {16, u"哈尼"},
    {17, u"哈萨克"},
    {18, u"傣"},
    {19, u"黎"},
    {20, u"傈僳"},
    {21, u"佤"},
    {22, u"畲"},
    {23, u"高山"},
    {24, u"拉祜"},
    {25, u"水"},
    {26, u"东乡"},
    {27, u"纳西"},
    {28, u"景颇"},
    {29, u"柯尔克孜"},
    {30, u"土"},
    {31, u"达斡尔"},
    {32, u"仫佬"},
    {33, u"羌"},
    {34, u"布朗"},
    {35, u"撒拉"},
    {36, u"毛南"},
    {37, u"仡佬"},
    {38, u"锡伯"},
    {39, u"阿昌"},
    {40, u"普米"},
    {41, u"塔吉克"},
    {42, u"怒"},
    {43, u"乌孜别克"},
    {44, u"俄罗斯"},
    {45, u"鄂温克"},
    {46, u"德昂"},
    {47, u"保安"},
    {48, u"裕固"},
    {49, u"京"},
    {50, u"塔塔尔"},
    {51, u"独龙"},
    {52, u"鄂伦春"},
    {53, u"赫哲"},
    {54, u"门巴"},
    {55, u"珞巴"},
    {56, u"基诺"},
    {59, u"穿青人"},
    {60, u"亻革家人"},
    {81, u"穿青人"},
    {97, u"其他"},
    {98, u"外国血统中国籍人士"},
};

constexpr std::u16string_view kOther = u"其他";

constexpr bool AscendingCodes() {
  for (size_t i = 1; i < std::size(kNations); ++i) {
    if (kNations[i - 1].code >= kNations[i].code) return false;
  }
  return true;
}

static_assert(AscendingCodes(), "each code has one entry, in ascending order");

}  // namespace

std::u16string NationName(int code) {
  for (const NationEntry& entry : kNations) {
    if (entry.code == code) return std::u16string(entry.name);
  }
  return std::u16string(kOther);
}

}  // namespace idmod
