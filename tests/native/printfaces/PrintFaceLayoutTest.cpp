#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/faces/FaceDrawing.h"
#include "core/kinds/FaceLayout.h"
#include "core/faces/PrintFaceLayout.h"

namespace idmod {
namespace {

TEST(PrintFaceSize, IsTheCardAtTheResolutionRounded) {
  struct Case {
    int dpi;
    int width;
    int height;
  };
  for (const Case& c : {Case{150, 506, 319}, Case{200, 674, 425}, Case{300, 1011, 638},
                        Case{450, 1517, 957}, Case{600, 2022, 1276}}) {
    const PrintSize size = PrintFaceSize(c.dpi);
    EXPECT_EQ(c.width, size.width) << c.dpi;
    EXPECT_EQ(c.height, size.height) << c.dpi;
  }
}

int Scaled(double value, int from, int to) {
  return static_cast<int>(std::lround(value * to / from));
}

TEST(PrintTextRight, StopsBeforeThePhotoBesideItAndAtTheMarginElsewhere) {
  struct Case {
    const char* label;
    const FaceLayout& layout;
    int x;
    int y;
    int fontHeight;
    int right;  // in face pixels
  };
  const Case cases[] = {
      {"resident name, beside the photo", ResidentFrontLayout(), 75, 36, 17, 251},
      {"resident number, below it", ResidentFrontLayout(), 140, 203, 17, 392},
      {"old foreign English name, above it", ForeignOldFrontLayout(), 36, 36, 16, 392},
      {"old foreign Chinese name, beside it", ForeignOldFrontLayout(), 36, 56, 16, 264},
      {"new foreign name line 2, beside it", ForeignNewFrontLayout(), 36, 56, 12, 264},
      {"resident back, no photo", ResidentBackLayout(), 170, 180, 13, 392},
      {"Hong Kong permit back", PermitBackLayout(1), 170, 211, 13, 402},
  };
  for (const Case& c : cases) {
    const PrintScale scale(c.layout, 300);
    EXPECT_EQ(Scaled(c.right, c.layout.width, 1011),
              PrintTextRight(c.layout, scale, c.x, c.y, c.fontHeight))
        << c.label;
  }
}

TEST(PrintPhotoPlace, ScalesThePlacementAndTheDrawnSize) {
  const PrintScale resident(ResidentFrontLayout(), 300);
  const PrintPhotoBox own = PrintPhotoPlace(*ResidentFrontLayout().photo, resident, 102, 126);
  EXPECT_EQ(Scaled(255, 398, 1011), own.x);
  EXPECT_EQ(Scaled(36, 251, 638), own.y);
  EXPECT_EQ(Scaled(357, 398, 1011) - own.x, own.width);
  EXPECT_EQ(Scaled(162, 251, 638) - own.y, own.height);
  // The permit's photo is drawn at 1.15 times its size: 117 x 144 on the 403 x 255 face.
  const PrintScale permit(PermitFrontLayout(), 600);
  const PrintPhotoBox scaled = PrintPhotoPlace(*PermitFrontLayout().photo, permit, 102, 126);
  EXPECT_EQ(Scaled(255 + 117, 403, 2022) - Scaled(255, 403, 2022), scaled.width);
  EXPECT_EQ(Scaled(36 + 144, 255, 1276) - Scaled(36, 255, 1276), scaled.height);
}

// A surface whose fonts are fixed-pitch: print characters half the cell wide, face characters
// 10 points; it records what is drawn.
class RecordingSurface final : public PrintTextSurface {
 public:
  struct Drawn {
    std::u16string text;
    int x;
    int y;
    int maxWidth;
    int cellHeight;
  };
  std::vector<Drawn> drawn;
  int groups = 0;

  void BeginTextGroup(const TextGroup&, int cellHeight, int) override {
    cell_ = cellHeight;
    ++groups;
  }
  int MeasureFacePoints(const std::u16string& text) override {
    return static_cast<int>(text.size()) * 10;
  }
  int MeasurePrintPixels(const std::u16string& text) override {
    return static_cast<int>(text.size()) * (cell_ / 2);
  }
  void DrawText(const std::u16string& text, int x, int y, int maxWidth) override {
    drawn.push_back({text, x, y, maxWidth, cell_});
  }
  void EndTextGroup() override {}

 private:
  int cell_ = 0;
};

const RecordingSurface::Drawn* Find(const RecordingSurface& surface, const std::u16string& text) {
  for (const auto& d : surface.drawn) {
    if (d.text == text) return &d;
  }
  return nullptr;
}

TEST(DrawPrintFaceTexts, PutsEachTextAtItsScaledPointInTheScaledFont) {
  ResidentItems items;
  items[ResidentItem::kName] = u"陈思远";
  items[ResidentItem::kNumber] = u"361102198706230359";
  items[ResidentItem::kSex] = u"男";
  RecordingSurface surface;
  const PrintScale scale(ResidentFrontLayout(), 300);
  DrawPrintFaceTexts(ResidentFrontLayout(), items.data(), items.size(), scale, surface);
  EXPECT_EQ(3, surface.groups);
  ASSERT_EQ(3u, surface.drawn.size());
  const auto* name = Find(surface, items[ResidentItem::kName]);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(Scaled(75, 398, 1011), name->x);
  EXPECT_EQ(Scaled(36, 251, 638), name->y);
  EXPECT_EQ(Scaled(17, 251, 638), name->cellHeight);
  EXPECT_EQ(Scaled(251, 398, 1011) - name->x, name->maxWidth);
  const auto* sex = Find(surface, items[ResidentItem::kSex]);
  ASSERT_NE(nullptr, sex);
  EXPECT_EQ(Scaled(13, 251, 638), sex->cellHeight);
  EXPECT_EQ(Scaled(68, 251, 638), sex->y);
}

TEST(DrawPrintFaceTexts, WrapsTheAddressAsTheFaceDoes) {
  ResidentItems items;
  items[ResidentItem::kAddress] = u"江川省临河市清源区望湖街道翠柳巷十七号锦绣花园三栋";
  RecordingSurface surface;
  DrawPrintFaceTexts(ResidentFrontLayout(), items.data(), items.size(),
                     PrintScale(ResidentFrontLayout(), 300), surface);
  const TextMeasure face = [](const std::u16string& text) {
    return static_cast<int>(text.size()) * 10;
  };
  ASSERT_EQ(3u, surface.drawn.size());
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(WrapTextLine(items[ResidentItem::kAddress], line, face), surface.drawn[line].text);
    EXPECT_EQ(Scaled(128 + 20 * line, 251, 638), surface.drawn[line].y);
  }
}

struct NameCase {
  const char* label;
  std::u16string name;
  std::u16string first;
  std::u16string second;
};

// At 300 dpi the name's cell is 31 pixels, so a character is 15 wide here: 60 fit the first line
// (box 36..392, 905 pixels) and 38 the second (36..264 beside the photo, 580 pixels).
TEST(DrawPrintFaceTexts, WrapsTheNewForeignNameAtWordsWhenTheFacesSplitDoesNotFit) {
  const NameCase cases[] = {
      {"short: one line", u"ANNA LEE", u"ANNA LEE", u""},
      {"the face's split fits", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ AB", u"ABCDEFGHIJKLMNOPQRSTUVWXY",
       u"Z AB"},
      {"too long for the split: at the last word that fits",
       u"VAN DER HOEVEN-ASHWORTH, MAXIMILIAN JOHANNES ALEXANDER FREDERIK WILLEM",
       u"VAN DER HOEVEN-ASHWORTH, MAXIMILIAN JOHANNES ALEXANDER", u"FREDERIK WILLEM"},
      {"one word too long: at the character that fits", std::u16string(70, u'X'),
       std::u16string(60, u'X'), std::u16string(10, u'X')},
  };
  for (const NameCase& c : cases) {
    ForeignNewItems items;
    items[ForeignNewItem::kEnglishName] = c.name;
    RecordingSurface surface;
    const PrintScale scale(ForeignNewFrontLayout(), 300);
    DrawPrintFaceTexts(ForeignNewFrontLayout(), items.data(), items.size(), scale, surface);
    ASSERT_FALSE(surface.drawn.empty()) << c.label;
    EXPECT_EQ(c.first, surface.drawn[0].text) << c.label;
    EXPECT_EQ(Scaled(40, 251, 638), surface.drawn[0].y) << c.label;
    EXPECT_EQ(Scaled(392, 398, 1011) - Scaled(36, 398, 1011), surface.drawn[0].maxWidth);
    if (c.second.empty()) {
      EXPECT_EQ(1u, surface.drawn.size()) << c.label;
      continue;
    }
    ASSERT_EQ(2u, surface.drawn.size()) << c.label;
    EXPECT_EQ(c.second, surface.drawn[1].text) << c.label;
    EXPECT_EQ(Scaled(56, 251, 638), surface.drawn[1].y) << c.label;
    EXPECT_EQ(Scaled(264, 398, 1011) - Scaled(36, 398, 1011), surface.drawn[1].maxWidth);
  }
}

TEST(DrawPrintFaceTexts, DrawsNothingOnAFaceThatIsTheTemplateAlone) {
  ForeignOldItems items;
  items[ForeignOldItem::kEnglishName] = u"NAME";
  RecordingSurface surface;
  DrawPrintFaceTexts(ForeignOldBackLayout(), items.data(), items.size(),
                     PrintScale(ForeignOldBackLayout(), 300), surface);
  EXPECT_EQ(0, surface.groups);
  EXPECT_TRUE(surface.drawn.empty());
}

}  // namespace
}  // namespace idmod
