#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Utf8.h"
#include "core/faces/FaceDrawing.h"
#include "core/kinds/FaceLayout.h"

namespace idmod {
namespace {

// Writes down every step it is asked for, and measures ten pixels a character.
class StepLog final : public FaceSurface {
 public:
  void BeginTextGroup(const TextGroup& group) override {
    steps.push_back("begin " + std::to_string(group.fontHeight) + (group.spaced ? " spaced" : ""));
  }
  int MeasureTextPoints(const std::u16string& text) override {
    ++measured[Utf8(text)];
    // Converts pixels to points at 96 pixels an inch, dropping the fraction: 15 characters are 150
    // pixels or 112 points, 16 are 120. The sample address has 16 characters; 112 points stay on
    // one line and 120 do not, so its last character moves down.
    return static_cast<int>(text.size()) * 10 * 72 / 96;
  }
  void DrawText(const PlacedText& text) override {
    steps.push_back("text " + Utf8(text.text) + " at " + std::to_string(text.x) + "," +
                    std::to_string(text.y));
  }
  void EndTextGroup(const TextGroup& group) override {
    steps.push_back("end " + std::to_string(group.fontHeight));
  }
  void OverlayPhoto(const PhotoPlacement& placement) override {
    steps.push_back("photo at " + std::to_string(placement.x) + "," + std::to_string(placement.y));
  }

  std::vector<std::string> steps;
  std::map<std::string, int> measured;
};

ResidentItems SomeResidentItems() {
  // Items not set here stay empty and leave no text step in the log.
  ResidentItems items;
  items[ResidentItem::kName] = u"张三";
  items[ResidentItem::kNumber] = u"110101198001050011";
  items[ResidentItem::kSex] = u"男";
  items[ResidentItem::kAddress] = u"北京市东城区景山前街四号院二号楼";
  return items;
}

TEST(DrawFaceSteps, GroupsInLayoutOrderEachInItsFontThenThePhoto) {
  const ResidentItems items = SomeResidentItems();
  StepLog log;
  DrawFaceSteps(ResidentFrontLayout(), items.data(), items.size(), true, log);
  const std::vector<std::string> expected = {
      "begin 17 spaced",
      "text 张三 at 75,36",
      "end 17",
      "begin 17 spaced",
      "text 110101198001050011 at 140,203",
      "end 17",
      "begin 13",
      "text 男 at 75,68",
      "text 北京市东城区景山前街四号院二号 at 75,128",
      "text 楼 at 75,148",
      "end 13",
      "photo at 255,36",
  };
  EXPECT_EQ(log.steps, expected);
  // The three address lines measure the same beginnings; each is asked for once.
  for (const auto& [text, times] : log.measured) EXPECT_EQ(times, 1) << text;
  // Without this the loop above would also pass if nothing had been measured.
  EXPECT_FALSE(log.measured.empty());
}

TEST(DrawFaceSteps, NoPhotoStepWithoutAPhotoOrAPlaceForIt) {
  const ResidentItems items = SomeResidentItems();
  StepLog withoutPhoto;
  DrawFaceSteps(ResidentFrontLayout(), items.data(), items.size(), false, withoutPhoto);
  EXPECT_EQ(withoutPhoto.steps.back(), "end 13");
  StepLog back;
  DrawFaceSteps(ResidentBackLayout(), items.data(), items.size(), true, back);
  // The back's items are empty, yet its group is still begun and ended. The photo is offered but
  // the layout has no place for it.
  EXPECT_EQ(back.steps, (std::vector<std::string>{"begin 13", "end 13"}));
}

TEST(DrawFaceSteps, FacesThatAreTheirTemplateDrawNothing) {
  // The item type does not matter for either layout, as no item is read when there are no groups.
  const ForeignNewItems items;
  for (const FaceLayout* layout : {&ForeignOldBackLayout(), &ForeignNewBackLayout()}) {
    StepLog log;
    DrawFaceSteps(*layout, items.data(), items.size(), true, log);
    EXPECT_TRUE(log.steps.empty());
  }
}

}  // namespace
}  // namespace idmod
