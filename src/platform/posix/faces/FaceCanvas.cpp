// The face canvas on Linux: a cairo image surface holding the template built into the library,
// texts in the face font (FaceText.h) placed as GDI places them; and the JPEG encoder,
// libjpeg-turbo from the canvas's own rows at the quality asked (wine's GDI+ ignores it).
#include "platform/FaceCanvas.h"

#include <cairo.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
// libjpeg's header needs FILE declared first.
#include <jpeglib.h>

#include "platform/posix/faces/FaceTemplateFiles.h"
#include "platform/posix/faces/FaceText.h"

namespace idmod {

namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using UniqueSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using UniqueCairo = std::unique_ptr<cairo_t, CairoRelease>;

using FontKey = std::tuple<int, int, bool>;
using FontCache = std::map<FontKey, std::unique_ptr<FaceFont>>;
// The catalogue faces' surfaces, one for each template, drawn on face after face.
using SurfaceCache = std::map<int, UniqueSurface>;
FontCache* g_fonts = nullptr;
SurfaceCache* g_surfaces = nullptr;
bool g_processExiting = false;

void NoteProcessExit() { g_processExiting = true; }

void KeepUntilUnload() {
  if (g_fonts != nullptr) return;
  g_fonts = new FontCache;
  g_surfaces = new SurfaceCache;
  std::atexit(NoteProcessExit);
}

// The catalogue faces' fonts, one for each height and spacing, made once: loading a font is the
// costly part of drawing a face.
const FaceFont& KeptFont(int cellHeight, int characterExtra, bool smooth) {
  KeepUntilUnload();
  std::unique_ptr<FaceFont>& font = (*g_fonts)[{cellHeight, characterExtra, smooth}];
  if (!font) font = std::make_unique<FaceFont>(cellHeight, characterExtra, smooth);
  return *font;
}

// The template's surface with the template's pixels in it again. The surface stays the
// template's between faces, so that a face costs one copy of the template and no new memory.
cairo_surface_t* TemplateSurface(int templateId) {
  const FaceTemplatePixels pixels = FindFaceTemplatePixels(templateId);
  if (pixels.rows == nullptr) return nullptr;
  KeepUntilUnload();
  UniqueSurface& kept = (*g_surfaces)[templateId];
  if (!kept) {
    UniqueSurface made(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels.width, pixels.height));
    if (cairo_surface_status(made.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    kept = std::move(made);
  }
  cairo_surface_t* surface = kept.get();
  cairo_surface_flush(surface);
  uint8_t* rows = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const size_t rowBytes = static_cast<size_t>(pixels.width) * 4;
  if (stride == static_cast<int>(rowBytes)) {
    std::memcpy(rows, pixels.rows, rowBytes * static_cast<size_t>(pixels.height));
  } else {
    for (int y = 0; y < pixels.height; ++y) {
      std::memcpy(rows + static_cast<size_t>(y) * stride, pixels.rows + y * rowBytes, rowBytes);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// A dlclose that unloads the library gives the fonts and surfaces back (the font map the fonts
// come from stays for the next load); at process exit nothing is called, since the face
// libraries may be finalised by then. atexit handlers run before the libraries' destructors at
// exit, and after this one at a dlclose.
__attribute__((destructor)) void ReleaseFaceFonts() {
  if (g_processExiting || g_fonts == nullptr) return;
  delete g_fonts;
  g_fonts = nullptr;
  delete g_surfaces;
  g_surfaces = nullptr;
}

// A kept font of the catalogue faces, or one made for a face for print and freed with it: a face
// for print is asked now and then, and nothing of it then outlives the call.
class CairoFont final : public CanvasFont {
 public:
  CairoFont(cairo_t* cairo, const FaceFont& kept) : cairo_(cairo), font_(kept) {}
  CairoFont(cairo_t* cairo, std::unique_ptr<FaceFont> own)
      : cairo_(cairo), own_(std::move(own)), font_(*own_) {}

  int WidthPixels(const std::u16string& text) override { return font_.WidthPixels(text); }
  void Draw(const std::u16string& text, int x, int y) override { font_.Draw(cairo_, text, x, y); }
  // Narrowed across only, a pixel short of the box for the grey edge of the last glyph.
  void DrawNarrowed(const std::u16string& text, int x, int y, int maxWidth,
                    int naturalWidth) override {
    if (maxWidth <= 1) {
      font_.Draw(cairo_, text, x, y);
      return;
    }
    cairo_save(cairo_);
    cairo_translate(cairo_, x, 0);
    cairo_scale(cairo_, static_cast<double>(maxWidth - 1) / naturalWidth, 1.0);
    font_.Draw(cairo_, text, 0, y);
    cairo_restore(cairo_);
  }

 private:
  cairo_t* cairo_;
  std::unique_ptr<FaceFont> own_;
  const FaceFont& font_;
};

// The fonts and their drawing state serve one face at a time: a catalogue face holds the drawing
// from its template's opening to its end.
std::mutex g_drawing;

// A catalogue face draws on its template's kept surface, a face for print on one of its own.
class CairoCanvas final : public FaceCanvas {
 public:
  explicit CairoCanvas(int templateId)
      : catalogueFace_(true), drawing_(g_drawing), surface_(TemplateSurface(templateId)) {}
  explicit CairoCanvas(UniqueSurface own)
      : catalogueFace_(false), own_(std::move(own)), surface_(own_.get()) {}

  bool usable() const { return surface_ != nullptr; }

  std::unique_ptr<CanvasFont> MakeFont(int cellHeight, int characterExtra, bool smooth) override {
    if (!cairo_) cairo_.reset(cairo_create(surface_));
    if (catalogueFace_) {
      const FaceFont& kept = KeptFont(cellHeight, characterExtra, smooth);
      if (!kept.usable()) return nullptr;
      return std::make_unique<CairoFont>(cairo_.get(), kept);
    }
    auto own = std::make_unique<FaceFont>(cellHeight, characterExtra, smooth);
    if (!own->usable()) return nullptr;
    return std::make_unique<CairoFont>(cairo_.get(), std::move(own));
  }
  // The resolution of the Win32 faces' memory context.
  int DotsPerInch() override { return 96; }
  // The pixels copied onto themselves are the pixels.
  void CopyOntoItself() override {}
  FaceRows Pixels() override {
    cairo_surface_flush(surface_);
    return FaceRows{
        cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_),
        cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_), 4};
  }
  void PixelsWritten() override { cairo_surface_mark_dirty(surface_); }

 private:
  bool catalogueFace_;
  // Held from before the kept surface is filled until the face's last use of it.
  std::unique_lock<std::mutex> drawing_;
  UniqueSurface own_;
  cairo_surface_t* surface_;
  UniqueCairo cairo_;
};

// libjpeg ends the process on an error unless its handler jumps back out.
struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->back, 1);
}

void Silent(j_common_ptr) {}

// Plain C state only between setjmp and longjmp: no destructor is skipped by the jump. `*output`
// is the caller's buffer of `*outputSize` bytes; libjpeg replaces it with one of its own (which
// the caller frees) when the JPEG does not fit.
bool Compress(const FaceRows& rows, int quality, unsigned char** output,
              unsigned long* outputSize) {
  jpeg_compress_struct codec;
  JumpingErrors errors;
  codec.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = Silent;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_mem_dest(&codec, output, outputSize);
  codec.image_width = static_cast<JDIMENSION>(rows.width);
  codec.image_height = static_cast<JDIMENSION>(rows.height);
  codec.input_components = rows.bytesPerPixel;
  // The canvas's own byte order, blue first, with the fourth byte of a 4-byte pixel left out.
  codec.in_color_space = rows.bytesPerPixel == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = rows.top + rows.stride * static_cast<ptrdiff_t>(codec.next_scanline);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

}  // namespace

std::unique_ptr<FaceCanvas> OpenFaceTemplate(void*, int templateId) {
  auto canvas = std::make_unique<CairoCanvas>(templateId);
  if (!canvas->usable()) return nullptr;
  return canvas;
}

std::unique_ptr<FaceCanvas> OpenPrintCanvas(int width, int height) {
  UniqueSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return std::make_unique<CairoCanvas>(std::move(surface));
}

bool FindPrintTemplate(void*, int printTemplateId, const uint8_t*& bytes, size_t& length) {
  const FaceTemplateFile file = FindPrintTemplateFile(printTemplateId);
  bytes = file.bytes;
  length = file.length;
  return bytes != nullptr && length > 0;
}

bool EncodeJpeg(const FaceRows& rows, int quality, std::vector<uint8_t>& jpeg) {
  jpeg.clear();
  if (quality < 1 || quality > 100 || rows.top == nullptr || rows.width <= 0 || rows.height <= 0 ||
      (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4)) {
    return false;
  }
  // Room for the JPEG of a face at the highest quality, so that libjpeg writes straight into it.
  jpeg.resize(static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height) + 4096);
  unsigned char* output = jpeg.data();
  unsigned long outputSize = jpeg.size();
  const bool compressed = Compress(rows, quality, &output, &outputSize);
  if (output != jpeg.data()) {
    if (compressed) jpeg.assign(output, output + outputSize);
    std::free(output);
  } else {
    jpeg.resize(compressed ? outputSize : 0);
  }
  if (!compressed) jpeg.clear();
  return compressed && !jpeg.empty();
}

bool FacesAvailable() { return true; }

}  // namespace idmod
