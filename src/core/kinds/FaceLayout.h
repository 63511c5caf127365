// Each card kind's faces: the text items they show, indexed by item so that the layouts can name
// the item each drawn text comes from, and made from the card's own fields (dates as the faces
// print them, the permit's template choice, the new-generation foreign card's bilingual texts);
// and where each face draws what: its template, its text groups (font height, character spacing,
// items with their top-left points) and its photo placement. The layouts are pure data, read by
// the face drawer and checked by the tests.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/kinds/CardRecord.h"
#include "core/kinds/FaceTemplateIds.h"

namespace idmod {

struct ResidentItem {
  enum Id : int {
    kName,
    kSex,
    kNation,
    kBirthYear,
    kBirthMonth,
    kBirthDay,
    kAddress,
    kNumber,
    kAuthority,
    kValidity,
    kCount
  };
};

// The permit's photo side is the resident card's, so the shared items keep the same positions.
struct PermitItem {
  enum Id : int {
    kName,
    kSex,
    kNation,
    kBirthYear,
    kBirthMonth,
    kBirthDay,
    kAddress,
    kNumber,
    kAuthority,
    kValidity,
    kPassNumber,
    kIssueCount,
    kCount
  };
};

struct ForeignOldItem {
  enum Id : int {
    kEnglishName,
    kChineseName,
    kSex,
    kNationality,
    kBirth,
    kCardNumber,
    kAuthority,
    kValidity,
    kNationalityCode,
    kFixedText,
    kCount
  };
};

struct ForeignNewItem {
  enum Id : int {
    kEnglishName,
    kChineseName,
    kSex,
    kNationality,
    kBirth,
    kCardNumber,
    kValidity,
    kNationalityCode,
    kCount
  };
};

using ResidentItems = std::array<std::u16string, ResidentItem::kCount>;
using PermitItems = std::array<std::u16string, PermitItem::kCount>;
using ForeignOldItems = std::array<std::u16string, ForeignOldItem::kCount>;
using ForeignNewItems = std::array<std::u16string, ForeignNewItem::kCount>;

// Each card kind's complete set of face items from the card record, as the image pipeline stores
// them before it draws the faces.
ResidentItems ResidentItemsFromRecord(const CardRecord& record);
PermitItems PermitItemsFromRecord(const CardRecord& record);
ForeignOldItems ForeignOldItemsFromRecord(const CardRecord& record);
ForeignNewItems ForeignNewItemsFromRecord(const CardRecord& record);

struct BirthParts {
  std::u16string year;
  std::u16string month;
  std::u16string day;
};

// Characters 0-3, 4-5 and 6-7 of the card's 8-digit birth date, clipped to the text; a month or
// day starting with the digit 0 keeps only its second digit (05 prints as 5, 10 stays 10).
BirthParts SplitBirth(const std::u16string& birth);

// The resident card's and the permit's validity from "start-end" as the pipeline joins it:
// 20150301-20350301 prints as 2015.03.01-2035.03.01, an end of "长期" as 2015.03.01-长期.
std::u16string CardValidityText(const std::u16string& joinedValidity);

// Start and end joined by a hyphen, as the old foreign card and the validity setters take it.
std::u16string JoinValidity(const std::u16string& start, const std::u16string& end);

// 1 for a Hong Kong pass number (first character H), 2 for Macao (M), 0 for anything else: the
// permit's back face is the Taiwan one unless the pass number says otherwise.
int PermitKind(const std::u16string& passNumber);

// The permit's issue count with at least two digits: 1 prints as 01.
std::u16string IssueCountText(int issueCount);

// An 8-digit date with full stops: 19850715 prints as 1985.07.15.
std::u16string DottedDate(const std::u16string& date);

// The new-generation foreign card's display texts.
std::u16string ForeignNewEnglishName(const std::u16string& peopleName,
                                     const std::u16string& standbyEName);
std::u16string ForeignNewSexText(const std::u16string& peopleSex);
std::u16string ForeignNewNationalityText(const std::u16string& peopleNation,
                                         const std::u16string& nationalityCode);
std::u16string ForeignNewValidityText(const std::u16string& start, const std::u16string& end);

// The new-generation card prints its English name in two lines split at 25 characters by count:
// a name of 1 to 25 characters is line 0 alone, a longer one continues on line 1.
std::u16string EnglishNameLine(const std::u16string& englishName, int line);

// The old foreign card keeps this fixed text among its items; no face draws it.
inline const std::u16string kForeignOldFixedText = u"1500";

// Which part of an item's text a placed item prints.
enum class TextPart {
  kWhole,
  kWrapLine0,  // the address, wrapped at 115 points
  kWrapLine1,
  kWrapLine2,
  kNameLine0,  // the new foreign card's English name, split at 25 characters
  kNameLine1,
};

struct PlacedItem {
  int item;
  TextPart part;
  int x;
  int y;
};

// The extra spacing after each character of a spaced group, in pixels.
constexpr int kSpacedCharacterExtra = 3;

struct TextGroup {
  int fontHeight;
  bool spaced;  // kSpacedCharacterExtra pixels after each character
  std::vector<PlacedItem> items;
};

// Near-white photo pixels that become the key colour before the overlay.
enum class PhotoMapping {
  kNone,
  kByteMapping,   // every 3-byte group with a byte above 250
  kPixelMapping,  // every pixel with red, green and blue all at least 240
};

enum class PhotoSize {
  kOwnSize,
  kScaled115,  // width and height times 1.15, truncated: 117 x 144 for the card photo
};

struct PhotoPlacement {
  int x;
  int y;
  PhotoSize size;
  PhotoMapping mapping;
};

// How a face comes out of its template.
enum class FaceFrame {
  kDrawn,     // texts and photo drawn onto the template in a memory context
  kSelfCopy,  // the template copied onto itself and nothing drawn
  kAsLoaded,  // the template itself, no context made
};

struct FaceLayout {
  int templateId;
  int width;
  int height;
  FaceFrame frame;
  std::vector<TextGroup> groups;
  std::optional<PhotoPlacement> photo;
};

// The photo colour that lets the template show through.
constexpr unsigned kKeyColourRed = 254;
constexpr unsigned kKeyColourGreen = 254;
constexpr unsigned kKeyColourBlue = 254;

const FaceLayout& ResidentFrontLayout();
const FaceLayout& ResidentBackLayout();
const FaceLayout& PermitFrontLayout();
// The Hong Kong and Macao back for permit kinds 1 and 2, the Taiwan back for 0.
const FaceLayout& PermitBackLayout(int permitKind);
const FaceLayout& ForeignOldFrontLayout();
const FaceLayout& ForeignOldBackLayout();
const FaceLayout& ForeignNewFrontLayout();
const FaceLayout& ForeignNewBackLayout();

struct PhotoExtent {
  int width;
  int height;
};

// The size the photo is drawn at on a face.
PhotoExtent PhotoDestinationSize(PhotoSize size, int photoWidth, int photoHeight);

}  // namespace idmod
