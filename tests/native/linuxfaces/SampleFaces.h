// What the Linux face tests share: the sample cards read into records as a read leaves them (text
// fields decoded by their kind, photo decoded by the simulated decoder), face bitmap files read
// back as pixels, and the boxes the layout gives each text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/faces/FaceDrawing.h"
#include "core/kinds/CardKind.h"
#include "core/kinds/CardRecord.h"
#include "SampleCardFaces.h"

namespace idmod::test {

// Every sample card of samples/cards, with the face files its kind's read writes: the export
// suite's table.
using samples::kSampleCardFaces;
using samples::SampleCardFaces;

struct SampleCard {
  std::unique_ptr<CardRecord> record;
  CardKind kind = CardKind::kResident;
  bool photoDecoded = false;
};

// The sample card samples/cards/<name>.card; a record left empty when the file does not parse.
SampleCard ReadSampleCard(const std::string& name);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// The pixels of a 24-bit bitmap file, top row first; empty for bytes that are no such file.
class Pixels {
 public:
  Pixels() = default;
  Pixels(const uint8_t* bitmapFile, size_t length);
  explicit Pixels(const std::vector<uint8_t>& file) : Pixels(file.data(), file.size()) {}
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0; }
  Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

// The bare template of `templateId`, from the source tree's pictures.
std::vector<uint8_t> TemplateFile(int templateId);

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool empty() const { return right <= left || bottom <= top; }
};

// One text the face prints, where the layout puts it.
struct ExpectedText {
  std::u16string text;
  int x, y;
  int fontHeight;
  bool spaced;
  Box box;  // its point, its font height and its width measured in the face font
};

// The texts of one face of `faces`, as its layout places them (empty texts left out).
std::vector<ExpectedText> ExpectedTexts(const CardFaces& faces, bool front);

// The bounding box of the pixels inside `within` where `face` differs from `bare`; empty without.
Box InkBox(const Pixels& face, const Pixels& bare, const Box& within);

}  // namespace idmod::test
