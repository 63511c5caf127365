/*
 * Turns sample cards and bitmap files into values the face tests can compare. ReadSampleCard fills
 * a record from a card fixture, and the tests build their CardFaces from it. Pixels reads drawn
 * faces and bare templates alike into top-down RGB, so that InkBox can take each differing pixel
 * as ink. ExpectedTexts runs the layout's placement with the face font's measurements to say where
 * ink is due. Input that cannot be used comes back as an empty value or a false flag, not as a
 * test failure, so callers check before they index.
 */
#include "SampleFaces.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "CardFixtureFile.h"
#include "PhotoBitmap.h"
#include "WltDecoder.h"
#include "WltHeader.h"
#include "core/faces/FaceDrawing.h"
#include "core/faces/PhotoRules.h"
#include "core/kinds/TextRecordDecoding.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod::test {

// A file that cannot be opened gives an empty vector, which the Windows comparison uses to detect
// missing faces.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SampleCard ReadSampleCard(const std::string& name) {
  SampleCard card;
  card.record = std::make_unique<CardRecord>();
  sim::CardFixture fixture;
  if (!sim::ParseCardFixture(ReadFileBytes(std::string(IDMOD_SAMPLES_DIR) + "/" + name + ".card"),
                             fixture) ||
      fixture.text.size() != kTextRecordSize) {
    return card;
  }
  CardRecord& record = *card.record;
  std::copy(fixture.text.begin(), fixture.text.end(), record.TextRecord);
  // A shorter photo block is padded with zeros to kWltBlockSize and a longer one is cut there.
  std::vector<uint8_t> block(photo::kWltBlockSize, 0);
  std::copy_n(fixture.wlt.begin(), std::min(fixture.wlt.size(), block.size()), block.begin());
  std::copy(block.begin(), block.end(), record.WltData);
  card.photoDecoded =
      photo::DecodeWltPhoto(record.WltData, record.BMPData) == photo::WltStatus::kOk;
  // The kind is detected before the text is decoded, because decoding takes it as an argument.
  DetectCardKind(record.TextRecord, &card.kind);
  record.Kind = card.kind;
  DecodeTextRecord(record, record.TextRecord, card.kind);
  return card;
}

Pixels::Pixels(const uint8_t* bitmapFile, size_t length) {
  const std::optional<PhotoPixels> layout = UsablePhotoPixels(bitmapFile, length);
  if (!layout) return;
  width_ = layout->width;
  height_ = layout->height;
  pixels_.resize(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    // The file stores its bottom row first: in a picture 100 rows high, y 0 is read from stored
    // row 99. Each pixel is stored blue, green, red.
    const uint8_t* row =
        bitmapFile + layout->pixelOffset + static_cast<size_t>(height_ - 1 - y) * layout->rowBytes;
    for (int x = 0; x < width_; ++x) {
      pixels_[static_cast<size_t>(y) * width_ + x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    }
  }
}

std::vector<uint8_t> TemplateFile(int templateId) {
  static const std::map<int, const char*> kPictures = {
      {kPermitBackHongKongMacaoTemplate, "PermitBackHongKongMacao.bmp"},
      {kPermitFrontTemplate, "PermitFront.bmp"},
      {kPermitBackTaiwanTemplate, "PermitBackTaiwan.bmp"},
      {kResidentBackTemplate, "ResidentBack.bmp"},
      {kForeignOldBackTemplate, "ForeignOldBack.bmp"},
      {kForeignOldFrontTemplate, "ForeignOldFront.bmp"},
      {kResidentFrontTemplate, "ResidentFront.bmp"},
      {kForeignNewBackTemplate, "ForeignNewBack.bmp"},
      {kForeignNewFrontTemplate, "ForeignNewFront.bmp"},
  };
  const auto picture = kPictures.find(templateId);
  if (picture == kPictures.end()) return {};
  return ReadFileBytes(std::string(IDMOD_TEMPLATES_DIR) + "/" + picture->second);
}

std::vector<ExpectedText> ExpectedTexts(const CardFaces& faces, bool front) {
  std::vector<ExpectedText> expected;
  const FaceLayout* layout = front ? faces.front : faces.back;
  if (layout == nullptr || layout->frame != FaceFrame::kDrawn) return expected;
  for (const TextGroup& group : layout->groups) {
    const FaceFont font(group.fontHeight, group.spaced ? kSpacedCharacterExtra : 0);
    const auto measure = [&font](const std::u16string& text) {
      // The font measures pixels but the placement wraps in points, so 150 pixels are handed over
      // as 112.
      return PointsFromPixels(font.WidthPixels(text));
    };
    for (PlacedText& placed :
         PlaceGroupTexts(group, faces.items.data(), faces.items.size(), measure)) {
      // A text 150 pixels wide at 75, 128 in a 13-pixel font gets the box 74, 128 to 226, 142,
      // right and bottom exclusive.
      const int width = font.WidthPixels(placed.text);
      // A glyph's edge may reach a pixel past its advance.
      const Box box{placed.x - 1, placed.y, placed.x + width + 1, placed.y + group.fontHeight + 1};
      expected.push_back(
          {std::move(placed.text), placed.x, placed.y, group.fontHeight, group.spaced, box});
    }
  }
  return expected;
}

Box InkBox(const Pixels& face, const Pixels& bare, const Box& within) {
  // Starts inside out, with left at the right edge and top at the bottom, so the first ink pixel
  // sets all four sides and a box without ink stays empty(). The + 1 below keeps right and bottom
  // exclusive.
  Box ink{within.right, within.bottom, within.left, within.top};
  for (int y = std::max(within.top, 0); y < std::min(within.bottom, face.height()); ++y) {
    for (int x = std::max(within.left, 0); x < std::min(within.right, face.width()); ++x) {
      if (face.at(x, y) == bare.at(x, y)) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

}  // namespace idmod::test
