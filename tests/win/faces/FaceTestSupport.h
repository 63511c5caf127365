// What the face tests share: a scratch library folder, photo files of known pixels, the pixels of
// a drawn face or a bare template, and the box a text covers in the face font.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace idmod {
namespace test {

// A folder of its own under the temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

constexpr int kPhotoWidth = 102;
constexpr int kPhotoHeight = 126;

// The bytes of a 102 x 126 24-bit bitmap file whose pixel (x, y), counted from the top left, is
// colour(x, y), as the photo decoder leaves the card's photo in the record.
std::vector<uint8_t> PhotoFileBytes(const std::function<Rgb(int, int)>& colour);

// The probe photo: patches of the colours the near-white rules decide on, on a white background,
// inside a brown frame one pixel wide so that the drawn photo's extent shows.
struct ProbePatch {
  const char* name;
  Rgb colour;
  int x, y;  // top left of a 16 x 16 patch in the photo
};
extern const ProbePatch kProbePatches[];
extern const size_t kProbePatchCount;
constexpr int kProbePatchSize = 16;
constexpr Rgb kProbeFrame{120, 80, 50};
Rgb ProbePhotoColour(int x, int y);

// A synthetic portrait on a white background, for looking at the faces.
Rgb PortraitColour(int x, int y);

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes);

class Pixels {
 public:
  Pixels() = default;
  explicit Pixels(HBITMAP bitmap);
  // From the bytes of an uncompressed 24-bit bitmap file (a drawn face's); empty for other bytes.
  explicit Pixels(const std::vector<uint8_t>& bitmapFile);
  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0; }
  Rgb at(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> rows_;  // top row first
};

// The bare template as the drawer loads it from the test executable's resources.
Pixels TemplatePixels(int templateId);

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The box a text drawn at (x, y) covers in the face font of `height`, with or without the extra
// character spacing.
Box TextBox(const std::u16string& text, int x, int y, int height, bool spaced);

}  // namespace test
}  // namespace idmod
