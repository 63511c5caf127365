#include "platform/posix/faces/FaceText.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/text/Utf8.h"

namespace idmod {

namespace {

constexpr const char* kFaceFamily = "WenQuanYi Zen Hei";

// Once a face is drawn, the libraries that draw it stay loaded: cairo keeps its fonts in caches of
// its own, and a cairo unloaded with this library would take those caches with it at every unload
// instead of serving the next load from them.
void KeepFaceLibrariesLoaded() {
  const void* inEachLibrary[] = {reinterpret_cast<const void*>(&cairo_show_glyphs),
                                 reinterpret_cast<const void*>(&hb_shape),
                                 reinterpret_cast<const void*>(&FcPatternCreate)};
  for (const void* symbol : inEachLibrary) {
    Dl_info library;
    if (dladdr(symbol, &library) != 0 && library.dli_fname != nullptr) {
      dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }
}

// pixman, which comes with cairo, sets up its drawing routines in memory of its own when it loads
// and never gives that memory back: unloaded with this library, it would lose 12 KiB at every load
// of a host that loads and unloads the library without drawing a face. It stays from the load on.
__attribute__((constructor)) void KeepPixmanLoaded() {
  dlopen("libpixman-1.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// GDI's rounding of a * b / c.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((product + c / 2) / c);
}

bool IsFaceFamily(hb_face_t* face) {
  char name[64] = "";
  unsigned length = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, hb_language_from_string("en", -1), &length,
                      name);
  return std::strcmp(name, kFaceFamily) == 0;
}

// The face font file, opened once for every font of the faces: its face of the faces' family, found
// by the names in the file alone (no font configuration is read, the system's or the host's), and
// that face's design metrics. GDI sizes a font so that its Windows ascent and descent fill the cell
// height, and puts the baseline that ascent below the cell's top.
struct FaceFontFile {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  unsigned index = 0;
  int unitsPerEm = 0;
  int cellAscent = 0;
  int cellDescent = 0;
  // One cairo face for each way of drawing (monochrome, smooth).
  cairo_font_face_t* drawn[2] = {nullptr, nullptr};

  FaceFontFile() {
    blob = hb_blob_create_from_file(IDMOD_FACE_FONT_FILE);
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
    hb_font_t* units = hb_font_create(face);
    hb_position_t ascent = 0;
    hb_position_t descent = 0;
    if (hb_ot_metrics_get_position(units, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent) &&
        hb_ot_metrics_get_position(units, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT,
                                   &descent) &&
        ascent + descent > 0) {
      cellAscent = ascent;
      cellDescent = descent;
    } else {
      hb_font_extents_t extents{};
      hb_font_get_h_extents(units, &extents);
      cellAscent = extents.ascender;
      cellDescent = -extents.descender;
    }
    hb_font_destroy(units);
  }
  ~FaceFontFile() {
    for (cairo_font_face_t* drawing : drawn) {
      if (drawing != nullptr) cairo_font_face_destroy(drawing);
    }
    if (face != nullptr) hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  FaceFontFile(const FaceFontFile&) = delete;
  FaceFontFile& operator=(const FaceFontFile&) = delete;

  bool usable() const { return face != nullptr && unitsPerEm > 0 && cellAscent + cellDescent > 0; }

  // The cairo face of the file's face, with the rendering that the faces ask of cairo: unsmoothed
  // and fully hinted, or for print grey-edged and slightly hinted; the font's own bitmaps where it
  // has them, as GDI uses them. The pattern names the file, so cairo opens it itself and consults
  // no font configuration.
  cairo_font_face_t* Drawing(bool smooth) {
    cairo_font_face_t*& drawing = drawn[smooth ? 1 : 0];
    if (drawing != nullptr) return drawing;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(IDMOD_FACE_FONT_FILE));
    FcPatternAddInteger(pattern, FC_INDEX, static_cast<int>(index));
    FcPatternAddBool(pattern, FC_ANTIALIAS, smooth ? FcTrue : FcFalse);
    FcPatternAddBool(pattern, FC_HINTING, FcTrue);
    FcPatternAddInteger(pattern, FC_HINT_STYLE, smooth ? FC_HINT_SLIGHT : FC_HINT_FULL);
    FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
    FcPatternAddBool(pattern, FC_VERTICAL_LAYOUT, FcFalse);
    FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcTrue);
    FcPatternAddInteger(pattern, FC_RGBA, FC_RGBA_NONE);
    drawing = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (cairo_font_face_status(drawing) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(drawing);
      drawing = nullptr;
    }
    return drawing;
  }
};

// Opened by the first font and closed with the last one: the faces' fonts live until the library
// unloads, a face for print only while it is drawn.
std::shared_ptr<FaceFontFile> OpenFaceFontFile() {
  static std::weak_ptr<FaceFontFile> open;
  std::shared_ptr<FaceFontFile> file = open.lock();
  if (file) return file;
  KeepFaceLibrariesLoaded();
  file = std::make_shared<FaceFontFile>();
  open = file;
  return file;
}

}  // namespace

struct FaceFont::State {
  std::shared_ptr<FaceFontFile> file;
  hb_font_t* shaping = nullptr;
  cairo_scaled_font_t* drawing = nullptr;
  hb_feature_t features[3] = {};
  int characterExtra = 0;
  int ascent = 0;

  ~State() {
    if (drawing != nullptr) cairo_scaled_font_destroy(drawing);
    if (shaping != nullptr) hb_font_destroy(shaping);
  }

  // GDI places each glyph at whole-pixel advances (the font's advance at the size, rounded),
  // neither kerned nor joined, with the extra spacing after every character.
  int Shape(const std::u16string& text, std::vector<cairo_glyph_t>* glyphs, double x,
            double baseline) const {
    if (text.empty()) return 0;
    const std::string utf8 = Utf16ToUtf8(text);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                       static_cast<int>(utf8.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaping, buffer, features, 3);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    int width = 0;
    if (glyphs != nullptr) glyphs->reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      if (glyphs != nullptr) {
        glyphs->push_back(cairo_glyph_t{infos[i].codepoint,
                                        x + width + positions[i].x_offset / 1024.0,
                                        baseline - positions[i].y_offset / 1024.0});
      }
      width += (positions[i].x_advance + 512) / 1024 + characterExtra;
    }
    hb_buffer_destroy(buffer);
    return width;
  }
};

FaceFont::FaceFont(int cellHeight, int characterExtra, bool smooth)
    : state_(std::make_unique<State>()) {
  std::shared_ptr<FaceFontFile> file = OpenFaceFontFile();
  if (!file->usable()) return;
  const int cell = file->cellAscent + file->cellDescent;
  // Whole pixels to the em, rounded, one fewer where the rounded size's cell would pass the height.
  int pixelsPerEm = MulDiv(file->unitsPerEm, cellHeight, cell);
  if (pixelsPerEm > 1 && MulDiv(cell, pixelsPerEm, file->unitsPerEm) > cellHeight) --pixelsPerEm;
  if (pixelsPerEm <= 0) return;
  cairo_font_face_t* face = file->Drawing(smooth);
  if (face == nullptr) return;

  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, pixelsPerEm, pixelsPerEm);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options,
                                    smooth ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_scaled_font_t* drawing = cairo_scaled_font_create(face, &size, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(drawing) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(drawing);
    return;
  }

  state_->shaping = hb_font_create(file->face);
  hb_font_set_scale(state_->shaping, pixelsPerEm * 1024, pixelsPerEm * 1024);
  hb_font_set_ptem(state_->shaping, static_cast<float>(pixelsPerEm * 72.0 / 96.0));
  const char* settings[] = {"kern=0", "liga=0", "clig=0"};
  for (int i = 0; i < 3; ++i) hb_feature_from_string(settings[i], -1, &state_->features[i]);
  state_->drawing = drawing;
  state_->ascent = MulDiv(file->cellAscent, pixelsPerEm, file->unitsPerEm);
  state_->characterExtra = characterExtra;
  state_->file = std::move(file);
}

FaceFont::~FaceFont() = default;

bool FaceFont::usable() const { return state_->drawing != nullptr; }

int FaceFont::WidthPixels(const std::u16string& text) const {
  if (!usable()) return 0;
  return state_->Shape(text, nullptr, 0, 0);
}

void FaceFont::Draw(cairo_t* cairo, const std::u16string& text, int x, int y) const {
  if (!usable()) return;
  std::vector<cairo_glyph_t> glyphs;
  state_->Shape(text, &glyphs, x, y + state_->ascent);
  if (glyphs.empty()) return;
  cairo_set_source_rgb(cairo, 0, 0, 0);
  cairo_set_scaled_font(cairo, state_->drawing);
  cairo_show_glyphs(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
}

}  // namespace idmod
