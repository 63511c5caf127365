#include "LinuxReadFloor.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include FT_TRUETYPE_TABLES_H

#include "BenchHost.h"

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

std::string Utf8(const std::u16string& text) {
  gchar* converted = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                     static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
  std::string utf8 = converted != nullptr ? converted : "";
  g_free(converted);
  return utf8;
}

}  // namespace

struct LinuxReadFloor::FontMap {
  PangoFontMap* map = nullptr;
  ~FontMap() {
    if (map != nullptr) g_object_unref(map);
  }
};

struct LinuxReadFloor::Font {
  PangoContext* context = nullptr;
  PangoAttrList* attributes = nullptr;
  int ascent = 0;
  int extra = 0;
  ~Font() {
    if (attributes != nullptr) pango_attr_list_unref(attributes);
    if (context != nullptr) g_object_unref(context);
  }

  // Shapes `utf8` at whole-pixel advances with the group's spacing after each character, and
  // draws it from (x, y) when `cairo` is given; the advance in pixels.
  int Run(cairo_t* cairo, const std::string& utf8, int x, int y) const {
    GList* items = pango_itemize(context, utf8.data(), 0, static_cast<int>(utf8.size()),
                                 attributes, nullptr);
    int pen = x;
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (GList* item = items; item != nullptr; item = item->next) {
      auto* piece = static_cast<PangoItem*>(item->data);
      if (piece->analysis.font != nullptr) {
        pango_shape_with_flags(utf8.data() + piece->offset, piece->length, utf8.data(),
                               static_cast<int>(utf8.size()), &piece->analysis, glyphs,
                               PANGO_SHAPE_ROUND_POSITIONS);
        int width = 0;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
          PangoGlyphGeometry& geometry = glyphs->glyphs[i].geometry;
          const int advance = PANGO_PIXELS(geometry.width) + extra;
          geometry.width = advance * PANGO_SCALE;
          width += advance;
        }
        if (cairo != nullptr) {
          cairo_move_to(cairo, pen, y + ascent);
          pango_cairo_show_glyph_string(cairo, piece->analysis.font, glyphs);
        }
        pen += width;
      }
      pango_item_free(piece);
    }
    pango_glyph_string_free(glyphs);
    g_list_free(items);
    return pen - x;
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
    : folder_(folder), fontMap_(std::make_unique<FontMap>()), bitmap_(kPhotoBitmapSize) {
  // The decoder the library loaded from its folder; loading it again only counts a reference.
  decoder_ = dlopen((folder_ + "/libWltRS.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (decoder_ != nullptr) {
    getBmp_ = reinterpret_cast<int (*)(char*, char*)>(dlsym(decoder_, "GetBmp"));
  }
  if (getBmp_ == nullptr) {
    problem_ = "no GetBmp in libWltRS.so";
    return;
  }
  FcConfig* config = FcConfigCreate();
  if (config == nullptr ||
      !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(fontFile.c_str()))) {
    if (config != nullptr) FcConfigDestroy(config);
    problem_ = "cannot load the face font " + fontFile;
    return;
  }
  fontMap_->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_->map), config);
  FcConfigDestroy(config);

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
  fontMap_.reset();
  if (decoder_ != nullptr) dlclose(decoder_);
}

// The face font at the group's cell height, as GDI sizes a font: its Windows ascent and descent
// fill the cell, the baseline that ascent below the cell's top. Made once, like a host's fonts.
const LinuxReadFloor::Font& LinuxReadFloor::FontFor(int height, bool spaced) {
  std::unique_ptr<Font>& font = fonts_[{height, spaced}];
  if (font) return *font;
  font = std::make_unique<Font>();
  font->context = pango_font_map_create_context(fontMap_->map);
  pango_cairo_context_set_resolution(font->context, 96);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(font->context, options);
  cairo_font_options_destroy(options);
  PangoFontDescription* description = pango_font_description_from_string("WenQuanYi Zen Hei");
  pango_font_description_set_absolute_size(description, 64 * PANGO_SCALE);
  int unitsPerEm = 0, ascent = 0, descent = 0;
  if (PangoFont* probe = pango_font_map_load_font(fontMap_->map, font->context, description)) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(probe));
    if (FT_Face face = scaled != nullptr ? cairo_ft_scaled_font_lock_face(scaled) : nullptr) {
      unitsPerEm = face->units_per_EM;
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      ascent = os2 != nullptr ? os2->usWinAscent : face->ascender;
      descent = os2 != nullptr ? os2->usWinDescent : -face->descender;
      cairo_ft_scaled_font_unlock_face(scaled);
    }
    g_object_unref(probe);
  }
  if (ascent + descent > 0) {
    int pixelsPerEm = (unitsPerEm * height + (ascent + descent) / 2) / (ascent + descent);
    if (pixelsPerEm > 1 && ((ascent + descent) * pixelsPerEm + unitsPerEm / 2) / unitsPerEm > height) {
      --pixelsPerEm;
    }
    font->ascent = (ascent * pixelsPerEm + unitsPerEm / 2) / unitsPerEm;
    pango_font_description_set_absolute_size(description, pixelsPerEm * PANGO_SCALE);
  }
  pango_context_set_font_description(font->context, description);
  pango_font_description_free(description);
  font->extra = spaced ? kSpacingPixels : 0;
  font->attributes = pango_attr_list_new();
  pango_attr_list_insert(font->attributes, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  return *font;
}

bool LinuxReadFloor::Plan(const uint8_t* textRecord, FloorCard& card) {
  const MeasurePoints measure = [this](const TextGroup& group, const std::u16string& text) {
    return FontFor(group.fontHeight, group.spaced).Run(nullptr, Utf8(text), 0, 0) * 72 / 96;
  };
  if (!PlanCardFaces(textRecord, measure, card.faces)) return false;
  for (FaceSteps* face : {&card.faces.front, &card.faces.back}) {
    if (templates_.count(face->templateId) == 0) return false;
    for (StepGroup& group : face->groups) {
      FontFor(group.fontHeight, group.spaced);
      for (StepText& text : group.texts) text.utf8 = Utf8(text.text);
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
      for (const StepText& text : group.texts) font.Run(cairo, text.utf8, text.x, text.y);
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
