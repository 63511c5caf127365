#include "FaceTestSupport.h"

#include <cmath>
#include <optional>

#include "core/faces/PhotoRules.h"

namespace idmod {
namespace test {

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int serial = 0;
  // GetTempPathW ends its path with a backslash, so none is added. The process id and the serial
  // keep folders of parallel processes and of one process apart.
  path_ = std::wstring(temp) + L"idmod-faces-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++serial);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skips "." and ".." as well as real subfolders; if one of the latter exists,
      // RemoveDirectoryW fails and the folder stays.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path_.c_str());
}

std::vector<uint8_t> PhotoFileBytes(const std::function<Rgb(int, int)>& colour) {
  // Bitmap rows are padded to a multiple of 4 bytes: 102 * 3 = 306 becomes 308, so the file takes
  // 54 + 308 * 126 = 38862 bytes.
  const int rowSize = (kPhotoWidth * 3 + 3) / 4 * 4;
  const int pixelBytes = rowSize * kPhotoHeight;
  std::vector<uint8_t> file(54 + pixelBytes, 0);
  auto put = [&file](size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kPhotoWidth, 4);
  put(22, kPhotoHeight, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  for (int y = 0; y < kPhotoHeight; ++y) {
    // A positive height means bottom-up rows, so y = 0 goes last, at 54 + 125 * 308 = 38554.
    uint8_t* row = &file[54 + (kPhotoHeight - 1 - y) * rowSize];
    for (int x = 0; x < kPhotoWidth; ++x) {
      const Rgb c = colour(x, y);
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return file;
}

const ProbePatch kProbePatches[] = {
    {"white", {255, 255, 255}, 8, 8},
    {"near white 240", {240, 240, 240}, 30, 8},
    {"cyan-white 239,255,255", {239, 255, 255}, 52, 8},
    {"pure red", {255, 0, 0}, 74, 8},
    {"key colour", {254, 254, 254}, 8, 40},
    {"light grey 250", {250, 250, 250}, 30, 40},
    {"skin", {214, 170, 140}, 52, 40},
    {"dark", {40, 40, 60}, 74, 40},
};
const size_t kProbePatchCount = sizeof kProbePatches / sizeof kProbePatches[0];

Rgb ProbePhotoColour(int x, int y) {
  if (x == 0 || y == 0 || x == kPhotoWidth - 1 || y == kPhotoHeight - 1) return kProbeFrame;
  for (const ProbePatch& patch : kProbePatches) {
    // The ranges are half-open: a patch at x = 30 covers 30 to 45. No two patches overlap, so
    // their order does not matter.
    if (x >= patch.x && x < patch.x + kProbePatchSize && y >= patch.y &&
        y < patch.y + kProbePatchSize) {
      return patch.colour;
    }
  }
  return {255, 255, 255};
}

Rgb PortraitColour(int x, int y) {
  const double cx = kPhotoWidth / 2.0;
  auto inEllipse = [](double dx, double dy, double rx, double ry) {
    return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
  };
  const double dx = x - cx;
  // The first matching shape wins, so the tests run from the front layer to the back: jacket over
  // neck, hair over face.
  if (inEllipse(dx, y - 128.0, 50, 32)) return {46, 58, 92};              // jacket
  if (inEllipse(dx, y - 102.0, 9, 14) && y > 88) return {206, 160, 130};  // neck
  if (inEllipse(dx, y - 40.0, 27, 22) && y < 44) return {38, 30, 26};     // hair
  if (inEllipse(dx, y - 56.0, 24, 31)) {
    const bool eye =
        inEllipse(x - (cx - 9.0), y - 54.0, 3, 2) || inEllipse(x - (cx + 9.0), y - 54.0, 3, 2);
    if (eye) return {40, 32, 30};
    if (inEllipse(dx, y - 72.0, 7, 2)) return {170, 90, 90};
    return {224, 182, 152};
  }
  return {255, 255, 255};
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  const HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(in, nullptr);
  bytes.assign(size, 0);
  DWORD read = 0;
  // An empty file counts as read. After a short read the result is false, but bytes keeps its full
  // size.
  const BOOL ok = size == 0 || ReadFile(in, bytes.data(), size, &read, nullptr);
  CloseHandle(in);
  return ok && read == size;
}

Pixels::Pixels(HBITMAP bitmap) {
  BITMAP size;
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof size, &size) == 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.bmWidth;
  // A negative height asks for top-down rows. At 32 bits a pixel they have no padding, so at() can
  // index y * width + x.
  info.bmiHeader.biHeight = -size.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  rows_.assign(static_cast<size_t>(size.bmWidth) * size.bmHeight, 0);
  HDC screen = GetDC(nullptr);
  const int lines =
      GetDIBits(screen, bitmap, 0, size.bmHeight, rows_.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != size.bmHeight) {
    rows_.clear();
    return;
  }
  // Set only once every line is copied, so empty() stays true after a failure.
  width_ = size.bmWidth;
  height_ = size.bmHeight;
}

Pixels::Pixels(const std::vector<uint8_t>& bitmapFile) {
  const std::optional<PhotoPixels> layout = UsablePhotoPixels(bitmapFile.data(), bitmapFile.size());
  if (!layout) return;
  width_ = layout->width;
  height_ = layout->height;
  rows_.resize(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = bitmapFile.data() + layout->pixelOffset +
                         static_cast<size_t>(height_ - 1 - y) * layout->rowBytes;
    for (int x = 0; x < width_; ++x, row += 3) {
      rows_[static_cast<size_t>(y) * width_ + x] =
          uint32_t{row[2]} << 16 | uint32_t{row[1]} << 8 | row[0];
    }
  }
}

Rgb Pixels::at(int x, int y) const {
  const uint32_t value = rows_[static_cast<size_t>(y) * width_ + x];
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

Pixels TemplatePixels(int templateId) {
  const HBITMAP bitmap =
      static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  // Pixels copies the image, so the bitmap can be deleted right after.
  Pixels pixels(bitmap);
  if (bitmap != nullptr) DeleteObject(bitmap);
  return pixels;
}

Box TextBox(const std::u16string& text, int x, int y, int height, bool spaced) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font =
      CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 134, 0, 0, 0, 0, L"黑体");
  HGDIOBJ previous = SelectObject(dc, font);
  if (spaced) SetTextCharacterExtra(dc, 3);
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()),
                        &extent);
  // A font still selected into a context cannot be deleted, so the previous one goes back first.
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  // Anti-aliased glyph edges may reach a pixel past the advance.
  return {x - 1, y, x + extent.cx + 1, y + height + 1};
}

}  // namespace test
}  // namespace idmod
