#include "platform/posix/faces/FaceText.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include FT_TRUETYPE_TABLES_H

#include <string>
#include <vector>

#include "core/text/Utf8.h"

namespace idmod {

namespace {

constexpr const char* kFaceFamily = "WenQuanYi Zen Hei";

// Once a face is drawn, pango and the libraries below it stay loaded: pango registers its types
// with GObject, which never unloads, so a pango unloaded with this library would leave those types
// pointing into freed code when the host loads the library again.
void KeepFaceLibrariesLoaded() {
  const void* inEachLibrary[] = {reinterpret_cast<const void*>(&pango_itemize),
                                 reinterpret_cast<const void*>(&pango_fc_font_map_set_config),
                                 reinterpret_cast<const void*>(&pango_cairo_font_map_new)};
  for (const void* symbol : inEachLibrary) {
    Dl_info library;
    if (dladdr(symbol, &library) != 0 && library.dli_fname != nullptr) {
      dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }
}

// Where fc-cache keeps the system's font caches.
constexpr const char* kSystemCacheSetting =
    "<fontconfig><cachedir>/var/cache/fontconfig</cachedir></fontconfig>";

// The faces of the face font file from the system's font cache of its folder, when that folder
// holds the file alone. Reading the file itself works out every face's character coverage, some
// milliseconds of a new process's first face; the cache holds the same description of each face.
bool AddCachedFaceFont(FcConfig* config, const std::string& file) {
  const size_t cut = file.rfind('/');
  if (cut == std::string::npos || cut == 0) return false;
  const std::string folder = file.substr(0, cut);
  if (!FcConfigParseAndLoadFromMemory(
          config, reinterpret_cast<const FcChar8*>(kSystemCacheSetting), FcFalse) ||
      !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()))) {
    return false;
  }
  const FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
  if (fonts == nullptr || fonts->nfont == 0) return false;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) != FcResultMatch ||
        file != reinterpret_cast<const char*>(name)) {
      return false;
    }
  }
  return true;
}

// A fontconfig configuration that knows the face font file alone.
FcConfig* FaceFontConfig() {
  const std::string file = IDMOD_FACE_FONT_FILE;
  FcConfig* config = FcConfigCreate();
  if (config == nullptr || AddCachedFaceFont(config, file)) return config;
  // Another font beside it, or no cache: the file is read.
  FcConfigDestroy(config);
  config = FcConfigCreate();
  if (config == nullptr) return nullptr;
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

// One font map for the process, over a fontconfig configuration that knows the face font file
// alone: no host rule, substitute or other font can take part in a face. It is kept with pango's
// font map type, so that a host that loads the library again draws with the same map instead of
// making one more.
PangoFontMap* PinnedFontMap() {
  static PangoFontMap* const fontMap = []() -> PangoFontMap* {
    KeepFaceLibrariesLoaded();
    const GQuark key = g_quark_from_string("idmod-face-font-map");
    if (auto* kept = static_cast<PangoFontMap*>(g_type_get_qdata(PANGO_TYPE_FC_FONT_MAP, key))) {
      return kept;
    }
    FcConfig* config = FaceFontConfig();
    if (config == nullptr) return nullptr;
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map != nullptr) {
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
      g_type_set_qdata(PANGO_TYPE_FC_FONT_MAP, key, map);
    }
    FcConfigDestroy(config);
    return map;
  }();
  return fontMap;
}

// GDI's rounding of a * b / c.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((product + c / 2) / c);
}

struct FontUnits {
  int unitsPerEm = 0;
  int cellAscent = 0;
  int cellDescent = 0;
};

// The face's own design metrics: GDI sizes a font so that its Windows ascent and descent fill
// the cell height, and puts the baseline that ascent below the cell's top.
FontUnits CellUnits(PangoFont* font) {
  FontUnits units;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
  if (scaled == nullptr) return units;
  FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
  if (face == nullptr) return units;
  units.unitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
    units.cellAscent = os2->usWinAscent;
    units.cellDescent = os2->usWinDescent;
  } else {
    units.cellAscent = face->ascender;
    units.cellDescent = -face->descender;
  }
  cairo_ft_scaled_font_unlock_face(scaled);
  return units;
}


}  // namespace

struct FaceFont::Shaped {
  struct Run {
    PangoFont* font;
    PangoGlyphString* glyphs;
    int width;
  };
  std::vector<Run> runs;
  int width = 0;

  Shaped() = default;
  Shaped(const Shaped&) = delete;
  Shaped& operator=(const Shaped&) = delete;
  ~Shaped() {
    for (Run& run : runs) {
      pango_glyph_string_free(run.glyphs);
      g_object_unref(run.font);
    }
  }
};

struct FaceFont::State {
  PangoContext* context = nullptr;
  PangoAttrList* attributes = nullptr;
  int characterExtra = 0;
  int ascent = 0;

  ~State() {
    if (attributes != nullptr) pango_attr_list_unref(attributes);
    if (context != nullptr) g_object_unref(context);
  }

  // GDI places each glyph at whole-pixel advances, neither kerned nor joined, with the extra
  // spacing after every character.
  void Shape(const std::u16string& text, Shaped& shaped) const {
    const std::string utf8 = Utf16ToUtf8(text);
    if (utf8.empty()) return;
    GList* items =
        pango_itemize(context, utf8.data(), 0, static_cast<int>(utf8.size()), attributes, nullptr);
    for (GList* item = items; item != nullptr; item = item->next) {
      auto* piece = static_cast<PangoItem*>(item->data);
      if (piece->analysis.font == nullptr) {
        pango_item_free(piece);
        continue;
      }
      PangoGlyphString* glyphs = pango_glyph_string_new();
      pango_shape_with_flags(utf8.data() + piece->offset, piece->length, utf8.data(),
                             static_cast<int>(utf8.size()), &piece->analysis, glyphs,
                             PANGO_SHAPE_ROUND_POSITIONS);
      int width = 0;
      for (int i = 0; i < glyphs->num_glyphs; ++i) {
        PangoGlyphGeometry& geometry = glyphs->glyphs[i].geometry;
        const int advance = PANGO_PIXELS(geometry.width) + characterExtra;
        geometry.width = advance * PANGO_SCALE;
        width += advance;
      }
      shaped.runs.push_back(
          {static_cast<PangoFont*>(g_object_ref(piece->analysis.font)), glyphs, width});
      shaped.width += width;
      pango_item_free(piece);
    }
    g_list_free(items);
  }
};

FaceFont::FaceFont(int cellHeight, int characterExtra, bool smooth)
    : state_(std::make_unique<State>()) {
  PangoFontMap* map = PinnedFontMap();
  if (map == nullptr) return;
  PangoContext* context = pango_font_map_create_context(map);
  if (context == nullptr) return;
  state_->context = context;
  pango_cairo_context_set_resolution(context, 96);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options,
                                    smooth ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);

  PangoFontDescription* description = pango_font_description_from_string(kFaceFamily);
  pango_font_description_set_absolute_size(description, 64 * PANGO_SCALE);
  PangoFont* probe = pango_font_map_load_font(map, context, description);
  const FontUnits units = probe != nullptr ? CellUnits(probe) : FontUnits();
  if (probe != nullptr) g_object_unref(probe);
  const int cell = units.cellAscent + units.cellDescent;
  // Whole pixels to the em, rounded, one fewer where the rounded size's cell would pass the height.
  int pixelsPerEm = MulDiv(units.unitsPerEm, cellHeight, cell);
  if (pixelsPerEm > 1 && MulDiv(cell, pixelsPerEm, units.unitsPerEm) > cellHeight) --pixelsPerEm;
  if (pixelsPerEm > 0) {
    state_->ascent = MulDiv(units.cellAscent, pixelsPerEm, units.unitsPerEm);
    state_->characterExtra = characterExtra;
    pango_font_description_set_absolute_size(description, pixelsPerEm * PANGO_SCALE);
    pango_context_set_font_description(context, description);
    state_->attributes = pango_attr_list_new();
    pango_attr_list_insert(state_->attributes,
                           pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  }
  pango_font_description_free(description);
}

FaceFont::~FaceFont() = default;

bool FaceFont::usable() const { return state_->attributes != nullptr; }

int FaceFont::WidthPixels(const std::u16string& text) const {
  if (!usable()) return 0;
  Shaped shaped;
  state_->Shape(text, shaped);
  return shaped.width;
}

void FaceFont::Draw(cairo_t* cairo, const std::u16string& text, int x, int y) const {
  if (!usable()) return;
  Shaped shaped;
  state_->Shape(text, shaped);
  cairo_set_source_rgb(cairo, 0, 0, 0);
  int pen = x;
  for (const Shaped::Run& run : shaped.runs) {
    cairo_move_to(cairo, pen, y + state_->ascent);
    pango_cairo_show_glyph_string(cairo, run.font, run.glyphs);
    pen += run.width;
  }
}

}  // namespace idmod
