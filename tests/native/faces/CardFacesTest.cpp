#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Utf8.h"
#include "core/faces/FaceDrawing.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// Only the permit looks at the pass number: H and M lead to back template 2000, while a leading
// digit or an empty number leads to 2002. Its front stays 2001 throughout.
TEST(CardFacesFromRecord, EachKindGetsItsItemsLayoutsAndFiles) {
  const struct {
    const char* name;
    CardKind kind;
    std::u16string passNumber;
    size_t itemCount;
    int frontTemplate, backTemplate;
    std::u16string frontFile, backFile;
  } cases[] = {
      {"resident", CardKind::kResident, u" ", ResidentItem::kCount, 2006, 2003, u"front.bmp",
       u"back.bmp"},
      {"old foreign", CardKind::kForeignOld, u" ", ForeignOldItem::kCount, 2005, 2004,
       u"ForeignerFront.bmp", u"Foreignerback.bmp"},
      {"permit, Hong Kong", CardKind::kPermit, u"H01234567", PermitItem::kCount, 2001, 2000,
       u"front.bmp", u"back.bmp"},
      {"permit, Macao", CardKind::kPermit, u"M01234567", PermitItem::kCount, 2001, 2000,
       u"front.bmp", u"back.bmp"},
      {"permit, Taiwan", CardKind::kPermit, u"83123456", PermitItem::kCount, 2001, 2002,
       u"front.bmp", u"back.bmp"},
      {"permit, no pass number", CardKind::kPermit, u"", PermitItem::kCount, 2001, 2002,
       u"front.bmp", u"back.bmp"},
      {"new foreign", CardKind::kForeignNew, u" ", ForeignNewItem::kCount, 2010, 2008,
       u"NewForeignerFront.bmp", u"NewForeignerback.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_unique<CardRecord>();
    record->PassCheckID = c.passNumber;
    const CardFaces faces = CardFacesFromRecord(*record, c.kind);
    // These must be fatal checks, because both pointers are dereferenced below. A failure also
    // ends the loop, so later kinds go unchecked.
    ASSERT_NE(faces.front, nullptr);
    ASSERT_NE(faces.back, nullptr);
    EXPECT_EQ(faces.items.size(), c.itemCount);
    EXPECT_EQ(faces.front->templateId, c.frontTemplate);
    EXPECT_EQ(faces.back->templateId, c.backTemplate);
    EXPECT_EQ(Utf8(faces.frontFileName), Utf8(c.frontFile));
    EXPECT_EQ(Utf8(faces.backFileName), Utf8(c.backFile));
  }
}

TEST(CardFacesFromRecord, ItemsAreTheKindsItemsFromTheRecord) {
  auto record = std::make_unique<CardRecord>();
  // The blank at the end separates the two name parts, as joining them adds none.
  record->PeopleName = u"MARTIN SOPHIE ";
  record->StandbyEName = u"CLAIRE";
  record->PeopleSex = u"女";
  const CardFaces faces = CardFacesFromRecord(*record, CardKind::kForeignNew);
  // Stops the test before the items are indexed if the count is wrong.
  ASSERT_EQ(faces.items.size(), static_cast<size_t>(ForeignNewItem::kCount));
  EXPECT_EQ(Utf8(faces.items[ForeignNewItem::kEnglishName]), "MARTIN SOPHIE CLAIRE");
  EXPECT_EQ(Utf8(faces.items[ForeignNewItem::kSex]), Utf8(u"女/F"));
}

TEST(CardFacesFromRecord, AValueThatIsNoKindHasNoFaces) {
  auto record = std::make_unique<CardRecord>();
  // The number has to stay outside the enumerators. A new kind that took the value 4 would need
  // another number here.
  const CardFaces faces = CardFacesFromRecord(*record, static_cast<CardKind>(4));
  EXPECT_EQ(faces.front, nullptr);
  EXPECT_EQ(faces.back, nullptr);
  EXPECT_TRUE(faces.items.empty());
}

}  // namespace
}  // namespace idmod
