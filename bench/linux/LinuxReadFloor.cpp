#include "LinuxReadFloor.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "BenchHost.h"
#include "core/text/Utf8.h"

namespace idmod::bench {
namespace {

constexpr size_t kPhotoBitmapSize = 38862;
constexpr size_t kBlockSize = 1024;
constexpr size_t kBitmapHeaders = 54;
constexpr size_t kJpegCapacity = 1 << 20;
constexpr int kSpacingPixels = 3;

// Over the old bytes, then cut to the new length: the same bytes on disk as a truncating open,
// without giving the file's blocks back first.
bool WriteOver(const std::string& path, const void* bytes, size_t count, mode_t mode = 0644) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
  if (file < 0) return false;
  const auto* at = static_cast<const uint8_t*>(bytes);
  size_t left = count;
  while (left > 0) {
    const ssize_t written = write(file, at, left);
    if (written <= 0) break;
    at += written;
    left -= static_cast<size_t>(written);
  }
  const bool ok = left == 0 && ftruncate(file, static_cast<off_t>(count)) == 0;
  return close(file) == 0 && ok;
}

uint32_t Little32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void Put32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutBitmapHeaders(uint8_t* file, int width, int height, size_t rowBytes) {
  std::memset(file, 0, kBitmapHeaders);
  const auto pixelBytes = static_cast<uint32_t>(rowBytes * static_cast<size_t>(height));
  file[0] = 'B';
  file[1] = 'M';
  Put32(file + 2, static_cast<uint32_t>(kBitmapHeaders) + pixelBytes);
  Put32(file + 10, kBitmapHeaders);
  Put32(file + 14, 40);
  Put32(file + 18, static_cast<uint32_t>(width));
  Put32(file + 22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  Put32(file + 34, pixelBytes);
}

struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->back, 1);
}

// Rows from `top`, `stride` bytes apart (negative for bottom-up rows), into the kept `jpeg`
// buffer at quality 100; its length in `length`.
bool EncodeRows(const uint8_t* top, ptrdiff_t stride, int width, int height, J_COLOR_SPACE space,
                int components, std::vector<uint8_t>& jpeg, size_t& length) {
  if (jpeg.size() < kJpegCapacity) jpeg.resize(kJpegCapacity);
  jpeg_compress_struct codec;
  JumpingErrors errors;
  codec.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  unsigned char* output = jpeg.data();
  unsigned long size = jpeg.size();
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_mem_dest(&codec, &output, &size);
  codec.image_width = static_cast<JDIMENSION>(width);
  codec.image_height = static_cast<JDIMENSION>(height);
  codec.input_components = components;
  codec.in_color_space = space;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 100, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(top + stride * static_cast<ptrdiff_t>(codec.next_scanline));
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  length = size;
  if (output != jpeg.data()) {
    // Larger than the kept buffer: libjpeg took a buffer of its own.
    jpeg.assign(output, output + size);
    std::free(output);
  }
  return length > 0;
}

constexpr char kFaceFamily[] = "WenQuanYi Zen Hei";

bool IsFaceFamily(hb_face_t* face) {
  char name[64] = {};
  unsigned length = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", -1), &length,
                      name);
  return std::strcmp(name, kFaceFamily) == 0;
}

}  // namespace

// The face font file: its face of the faces' family, found by the names in the file, that
// face's design metrics, and a cairo face of it drawn as the faces draw it (unsmoothed, fully
// hinted, the font's own bitmaps where it has them).
struct LinuxReadFloor::FontFile {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  unsigned index = 0;
  int unitsPerEm = 0;
  int ascent = 0;
  int descent = 0;
  cairo_font_face_t* drawing = nullptr;

  explicit FontFile(const std::string& path) {
    blob = hb_blob_create_from_file(path.c_str());
    const unsigned count = hb_face_count(blob);
    for (unsigned i = 0; i < count && face == nullptr; ++i) {
      hb_face_t* candidate = hb_face_create(blob, i);
      if (IsFaceFamily(candidate)) {
        face = candidate;
        index = i;
      } else {
        hb_face_destroy(candidate);
      }
    }
    if (face == nullptr) return;
    unitsPerEm = static_cast<int>(hb_face_get_upem(face));
    // GDI sizes a font so that its Windows ascent and descent fill the cell.
    hb_font_t* units = hb_font_create(face);
    hb_position_t winAscent = 0, winDescent = 0;
    if (hb_ot_metrics_get_position(units, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT,
                                   &winAscent) &&
        hb_ot_metrics_get_position(units, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT,
                                   &winDescent)) {
      ascent = winAscent;
      descent = winDescent;
    }
    hb_font_destroy(units);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, static_cast<int>(index));
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
    FcPatternAddBool(pattern, FC_HINTING, FcTrue);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_FULL);
    FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
    FcPatternAddBool(pattern, FC_VERTICAL_LAYOUT, FcFalse);
    FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcTrue);
    FcPatternAddInteger(pattern, FC_RGBA, FC_RGBA_NONE);
    drawing = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
  }
  ~FontFile() {
    if (drawing != nullptr) cairo_font_face_destroy(drawing);
    if (face != nullptr) hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  bool Usable() const {
    return face != nullptr && unitsPerEm > 0 && ascent + descent > 0 && drawing != nullptr &&
           cairo_font_face_status(drawing) == CAIRO_STATUS_SUCCESS;
  }
};

struct LinuxReadFloor::Font {
  hb_font_t* shaping = nullptr;
  cairo_scaled_font_t* drawing = nullptr;
  hb_feature_t features[3] = {};
  int ascent = 0;
  int extra = 0;
  ~Font() {
    if (drawing != nullptr) cairo_scaled_font_destroy(drawing);
    if (shaping != nullptr) hb_font_destroy(shaping);
  }

  // Shapes `utf8` at whole-pixel advances (neither kerned nor joined) with the group's spacing
  // after each character, and draws it from (x, y) when `cairo` is given; the advance in pixels.
  int Run(cairo_t* cairo, const std::string& utf8, int x, int y, hb_buffer_t* buffer,
          std::vector<cairo_glyph_t>& glyphs) const {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                       static_cast<int>(utf8.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaping, buffer, features, 3);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    glyphs.clear();
    int width = 0;
    const double baseline = y + ascent;
    for (unsigned i = 0; i < count; ++i) {
      glyphs.push_back(cairo_glyph_t{infos[i].codepoint, x + width + positions[i].x_offset / 1024.0,
                                     baseline - positions[i].y_offset / 1024.0});
      width += (positions[i].x_advance + 512) / 1024 + extra;
    }
    if (cairo != nullptr && count > 0) {
      cairo_set_scaled_font(cairo, drawing);
      cairo_show_glyphs(cairo, glyphs.data(), static_cast<int>(count));
    }
    return width;
  }
};

struct LinuxReadFloor::Template {
  cairo_surface_t* surface = nullptr;  // the face, drawn afresh on the template's pixels
  std::vector<uint8_t> pixels;         // the template in the surface's own format
  int width = 0;
  int height = 0;
  ~Template() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

LinuxReadFloor::LinuxReadFloor(const std::string& folder, const std::string& templateFolder,
                               const std::string& fontFile)
    : folder_(folder), bitmap_(kPhotoBitmapSize) {
  // The decoder the library loaded from its folder; loading it again only counts a reference.
  decoder_ = dlopen((folder_ + "/libWltRS.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (decoder_ != nullptr) {
    getBmp_ = reinterpret_cast<int (*)(char*, char*)>(dlsym(decoder_, "GetBmp"));
  }
  if (getBmp_ == nullptr) {
    problem_ = "no GetBmp in libWltRS.so";
    return;
  }
  fontFile_ = std::make_unique<FontFile>(fontFile);
  if (!fontFile_->Usable()) {
    problem_ = "no face of the face font in " + fontFile;
    return;
  }
  shaping_ = hb_buffer_create();

  const std::pair<int, const char*> files[] = {
      {kResidentFrontTemplate, "ResidentFront.bmp"},
      {kResidentBackTemplate, "ResidentBack.bmp"},
      {kForeignOldFrontTemplate, "ForeignOldFront.bmp"},
      {kForeignOldBackTemplate, "ForeignOldBack.bmp"},
      {kPermitFrontTemplate, "PermitFront.bmp"},
      {kPermitBackHongKongMacaoTemplate, "PermitBackHongKongMacao.bmp"},
      {kForeignNewFrontTemplate, "ForeignNewFront.bmp"},
      {kForeignNewBackTemplate, "ForeignNewBack.bmp"},
  };
  for (const auto& [id, name] : files) {
    const std::vector<uint8_t> file = ReadWholeFile(templateFolder + "/" + name);
    if (file.size() < kBitmapHeaders || Little32(file.data() + 28) % 65536 != 24) {
      problem_ = "no 24-bit template " + templateFolder + "/" + name;
      return;
    }
    auto face = std::make_unique<Template>();
    face->width = static_cast<int>(Little32(file.data() + 18));
    face->height = static_cast<int>(Little32(file.data() + 22));
    const size_t rowBytes = (static_cast<size_t>(face->width) * 3 + 3) / 4 * 4;
    const size_t offset = Little32(file.data() + 10);
    if (face->height <= 0 || offset + rowBytes * face->height > file.size()) {
      problem_ = "a template of another shape: " + std::string(name);
      return;
    }
    face->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, face->width, face->height);
    const int stride = cairo_image_surface_get_stride(face->surface);
    face->pixels.assign(static_cast<size_t>(stride) * face->height, 0xFF);
    for (int y = 0; y < face->height; ++y) {
      const uint8_t* source = file.data() + offset + (face->height - 1 - y) * rowBytes;
      uint8_t* target = face->pixels.data() + static_cast<size_t>(y) * stride;
      for (int x = 0; x < face->width; ++x, source += 3, target += 4) {
        std::memcpy(target, source, 3);
      }
    }
    templates_[id] = std::move(face);
  }
  const char* variable = std::getenv("TMPDIR");
  std::string temp = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  mkdir((temp + "/vuzevadiriv").c_str(), 0700);
  tempPhotoPath_ = temp + "/vuzevadiriv/zp.bmp";
}

LinuxReadFloor::~LinuxReadFloor() {
  fonts_.clear();
  templates_.clear();
  if (shaping_ != nullptr) hb_buffer_destroy(shaping_);
  fontFile_.reset();
  if (decoder_ != nullptr) dlclose(decoder_);
}

// The face font at the group's cell height, as GDI sizes a font: its Windows ascent and descent
// fill the cell, the baseline that ascent below the cell's top. Made once, like a host's fonts.
const LinuxReadFloor::Font& LinuxReadFloor::FontFor(int height, bool spaced) {
  std::unique_ptr<Font>& font = fonts_[{height, spaced}];
  if (font) return *font;
  font = std::make_unique<Font>();
  const FontFile& file = *fontFile_;
  const int cell = file.ascent + file.descent;
  int pixelsPerEm = (file.unitsPerEm * height + cell / 2) / cell;
  if (pixelsPerEm > 1 && (cell * pixelsPerEm + file.unitsPerEm / 2) / file.unitsPerEm > height) {
    --pixelsPerEm;
  }
  font->ascent = (file.ascent * pixelsPerEm + file.unitsPerEm / 2) / file.unitsPerEm;
  font->extra = spaced ? kSpacingPixels : 0;
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, pixelsPerEm, pixelsPerEm);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  font->drawing = cairo_scaled_font_create(file.drawing, &size, &identity, options);
  cairo_font_options_destroy(options);
  font->shaping = hb_font_create(file.face);
  hb_font_set_scale(font->shaping, pixelsPerEm * 1024, pixelsPerEm * 1024);
  hb_font_set_ptem(font->shaping, static_cast<float>(pixelsPerEm * 72.0 / 96.0));
  const char* settings[] = {"kern=0", "liga=0", "clig=0"};
  for (int i = 0; i < 3; ++i) hb_feature_from_string(settings[i], -1, &font->features[i]);
  return *font;
}

bool LinuxReadFloor::Plan(const uint8_t* textRecord, FloorCard& card) {
  const MeasurePoints measure = [this](const TextGroup& group, const std::u16string& text) {
    const Font& font = FontFor(group.fontHeight, group.spaced);
    return font.Run(nullptr, Utf16ToUtf8(text), 0, 0, shaping_, glyphs_) * 72 / 96;
  };
  if (!PlanCardFaces(textRecord, measure, card.faces)) return false;
  for (FaceSteps* face : {&card.faces.front, &card.faces.back}) {
    if (templates_.count(face->templateId) == 0) return false;
    for (StepGroup& group : face->groups) {
      FontFor(group.fontHeight, group.spaced);
      for (StepText& text : group.texts) text.utf8 = Utf16ToUtf8(text.text);
    }
  }
  return true;
}

bool LinuxReadFloor::DecodePhoto(const FloorCard& card) {
  char* compressed = reinterpret_cast<char*>(const_cast<uint8_t*>(card.compressedPhoto.data()));
  return getBmp_(compressed, reinterpret_cast<char*>(bitmap_.data())) == 0 &&
         WriteOver(tempPhotoPath_, bitmap_.data(), bitmap_.size(), 0600);
}

bool LinuxReadFloor::DrawFace(const FaceSteps& steps, std::vector<uint8_t>& image,
                              std::vector<uint8_t>& jpeg, size_t& jpegLength) {
  Template& face = *templates_.at(steps.templateId);
  cairo_surface_t* surface = face.surface;
  cairo_surface_flush(surface);
  uint8_t* rows = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::memcpy(rows, face.pixels.data(), face.pixels.size());
  cairo_surface_mark_dirty(surface);
  if (steps.frame == FaceFrame::kDrawn) {
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    for (const StepGroup& group : steps.groups) {
      const Font& font = FontFor(group.fontHeight, group.spaced);
      for (const StepText& text : group.texts) {
        font.Run(cairo, text.utf8, text.x, text.y, shaping_, glyphs_);
      }
    }
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    if (steps.photo) {
      LayPhoto(bitmap_.data(), *steps.photo, rows, face.width, face.height, stride, 4);
      cairo_surface_mark_dirty(surface);
    }
  }
  // The bitmap file: bottom-up rows of 3-byte pixels.
  const size_t rowBytes = (static_cast<size_t>(face.width) * 3 + 3) / 4 * 4;
  image.resize(kBitmapHeaders + rowBytes * face.height);
  PutBitmapHeaders(image.data(), face.width, face.height, rowBytes);
  for (int y = 0; y < face.height; ++y) {
    const uint8_t* source = rows + static_cast<size_t>(y) * stride;
    uint8_t* target = image.data() + kBitmapHeaders + (face.height - 1 - y) * rowBytes;
    for (int x = 0; x < face.width; ++x, source += 4, target += 3) std::memcpy(target, source, 3);
  }
  return EncodeRows(rows, stride, face.width, face.height, JCS_EXT_BGRX, 4, jpeg, jpegLength);
}

bool LinuxReadFloor::FullRead(const FloorCard& card) {
  bool ok = PhotoRead(card);
  textExport_.resize(card.textExportBytes);
  ok = WriteOver(folder_ + "/wz.txt", textExport_.data(), textExport_.size()) && ok;
  const CardKindCase& kind = *card.kind;
  ok = DrawFace(card.faces.front, frontImage_, frontJpeg_, frontJpegLength_) && ok;
  ok = WriteOver(folder_ + "/" + kind.frontFile, frontImage_.data(),
                 frontImage_.size()) &&
       ok;
  ok = WriteOver(folder_ + "/front.jpg", frontJpeg_.data(), frontJpegLength_) && ok;
  ok = DrawFace(card.faces.back, backImage_, backJpeg_, backJpegLength_) && ok;
  ok = WriteOver(folder_ + "/" + kind.backFile, backImage_.data(),
                 backImage_.size()) &&
       ok;
  ok = WriteOver(folder_ + "/back.jpg", backJpeg_.data(), backJpegLength_) && ok;
  ok = WriteOver(folder_ + "/xp.wlt", card.compressedPhoto.data(), kBlockSize) && ok;
  ok = WriteOver(folder_ + "/fp.dat", card.fingerprint.data(), kBlockSize) && ok;
  return ok;
}

bool LinuxReadFloor::PhotoRead(const FloorCard& card) {
  if (!DecodePhoto(card)) return false;
  const size_t rowBytes = (102 * 3 + 3) / 4 * 4;
  const uint8_t* top = bitmap_.data() + kBitmapHeaders + 125 * rowBytes;
  return EncodeRows(top, -static_cast<ptrdiff_t>(rowBytes), 102, 126, JCS_EXT_BGR, 3, photoJpeg_,
                    photoJpegLength_);
}

}  // namespace idmod::bench
