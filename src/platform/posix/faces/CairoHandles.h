// Owning handles for the cairo surfaces and contexts the faces are drawn with.
#pragma once

#include <cairo.h>

#include <memory>

namespace idmod {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoRelease {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using UniqueSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using UniqueCairo = std::unique_ptr<cairo_t, CairoRelease>;

}  // namespace idmod
