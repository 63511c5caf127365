#include <gtest/gtest.h>

#include <set>

#include "core/kinds/NationTable.h"

namespace {

using idmod::NationName;

TEST(NationName, ListedCodesAndTheCodesAroundThem) {
  struct Case {
    int code;
    std::u16string name;
  };
  const Case cases[] = {
      {1, u"汉"},
      {2, u"蒙古"},
      {5, u"维吾尔"},
      {10, u"朝鲜"},
      {44, u"俄罗斯"},
      {56, u"基诺"},
      {57, u"其他"},
      {58, u"其他"},
      {59, u"穿青人"},
      {60, u"亻革家人"},
      {61, u"其他"},
      {80, u"其他"},
      {81, u"穿青人"},
      {82, u"其他"},
      {96, u"其他"},
      {97, u"其他"},
      {98, u"外国血统中国籍人士"},
      {99, u"其他"},
      {100, u"其他"},
      {0, u"其他"},
      {-1, u"其他"},
      {-98, u"其他"},
      {INT32_MIN, u"其他"},
  };
  for (const Case& c : cases) EXPECT_EQ(NationName(c.code), c.name) << c.code;
}

TEST(NationName, CodesOneToFiftySixEachNameADifferentNation) {
  std::set<std::u16string> names;
  for (int code = 1; code <= 56; ++code) {
    const std::u16string name = NationName(code);
    EXPECT_NE(name, u"其他") << code;
    names.insert(name);
  }
  // The set drops repeats, so 56 entries mean that no two codes share a name.
  EXPECT_EQ(names.size(), 56u);
}

}  // namespace
