// Where each face draws what: its template, its text groups (font height, character spacing,
// items with their top-left points) and its photo placement. Pure data, read by the face drawer
// and checked by the tests.
#pragma once

#include <optional>
#include <vector>

#include "core/kinds/FaceTemplateIds.h"

namespace idmod {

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
