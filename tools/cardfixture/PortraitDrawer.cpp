/*
 * Paints a portrait from seeded random choices onto a canvas with sixteen samples per pixel, then
 * averages the samples into the final picture. Shapes are opaque and later ones cover earlier
 * ones, so the order of the drawing calls decides what is visible. The random draws form one
 * sequence: adding, removing or moving one changes the values of those after it, and with them the
 * picture a seed gives.
 */
#include "PortraitDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PhotoBitmap.h"

namespace idmod::cardfixture {
namespace {

// Channels run on the 0 to 255 scale but stay fractional until the final averaging.
struct Color {
  float r, g, b;
};

Color Scale(Color c, float f) { return {c.r * f, c.g * f, c.b * f}; }
// Blends linearly: t = 0 gives a, t = 1 gives b. From 40 to 240, t = 0.25 gives 90.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Shifts and multiplications by odd constants are each reversible modulo 2^32, so different inputs
// always give different outputs. The arithmetic must stay unsigned, where overflow wraps by
// definition.
uint32_t Mix32(uint32_t z) {
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

// A counter run through a mixer: small, and identical on every platform. The seed is mixed
// first, so that neighbouring seeds do not share a shifted sequence.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(Mix32(seed ^ 0x5BD1E995u)) {}
  uint32_t Next() { return Mix32(state_ += 0x9E3779B9u); }
  // The remainder runs from 0 to 10000, so both ends can occur. Uniform(2, 6) with remainder 2500
  // gives 2 + 4 x 0.25 = 3.
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() % 10001) / 10000.0f; }
  // Gives 0 to n - 1; n must be positive, as the remainder by zero is undefined.
  int Pick(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

 private:
  uint32_t state_;
};

// Samples four by four per pixel, so that edges come out smooth like a photograph's.
class Canvas {
 public:
  // Samples per pixel along each axis: a 102 x 126 picture is held as 408 x 504 samples.
  static constexpr int kScale = 4;

  Canvas(int width, int height, Color fill)
      : width_(width * kScale), height_(height * kScale), samples_(width_ * height_, fill) {}

  // Paints every sample inside the shape within the box (picture coordinates).
  template <typename Inside, typename Shade>
  void Fill(float x0, float y0, float x1, float y1, Inside inside, Shade shade) {
    // The box is rounded outwards and then cut to the canvas, so shapes may reach past the
    // picture, as the shoulders do. The box only limits the work; the inside test decides on each
    // sample.
    const int sx0 = std::max(0, static_cast<int>(std::floor(x0 * kScale)));
    const int sy0 = std::max(0, static_cast<int>(std::floor(y0 * kScale)));
    const int sx1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1 * kScale)));
    const int sy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1 * kScale)));
    for (int sy = sy0; sy <= sy1; ++sy) {
      const float y = (sy + 0.5f) / kScale;
      for (int sx = sx0; sx <= sx1; ++sx) {
        // Tests the centre of a sample, in picture coordinates: sample 41 lies at 41.5 / 4 =
        // 10.375.
        const float x = (sx + 0.5f) / kScale;
        if (inside(x, y)) samples_[sy * width_ + sx] = shade(x, y);
      }
    }
  }

  // Both radii must be positive, since the offsets are divided by them; the scaled distance is
  // then 1 on the outline.
  template <typename Shade>
  void Ellipse(float cx, float cy, float rx, float ry, Shade shade) {
    Fill(
        cx - rx, cy - ry, cx + rx, cy + ry,
        [=](float x, float y) {
          const float dx = (x - cx) / rx, dy = (y - cy) / ry;
          return dx * dx + dy * dy <= 1.0f;
        },
        shade);
  }

  void Ellipse(float cx, float cy, float rx, float ry, Color color) {
    Ellipse(cx, cy, rx, ry, [=](float, float) { return color; });
  }

  // An elliptical ring of the given thickness (glasses rims).
  void Ring(float cx, float cy, float rx, float ry, float thickness, Color color) {
    Fill(
        cx - rx - thickness, cy - ry - thickness, cx + rx + thickness, cy + ry + thickness,
        [=](float x, float y) {
          const float dx = (x - cx) / rx, dy = (y - cy) / ry;
          const float d = std::sqrt(dx * dx + dy * dy);
          const float scale = std::min(rx, ry);
          // Multiplying by the smaller radius turns the scaled distance into roughly pixels. It is
          // exact along the short axis and wider along the long one: a rim of 6.5 x 4.8 with
          // thickness 1.1 is 1.1 thick at the top and about 1.5 at the sides.
          return std::fabs(d - 1.0f) * scale <= thickness / 2;
        },
        [=](float, float) { return color; });
  }

  // A line segment with round ends.
  void Stroke(float ax, float ay, float bx, float by, float thickness, Color color) {
    const float r = thickness / 2;
    Fill(
        std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r,
        [=](float x, float y) {
          const float vx = bx - ax, vy = by - ay;
          // Here t is the position along the line of the point nearest to the sample. Clamping it
          // makes the ends round: on a line from 0 to 10, a sample at 12 has t = 1.2, is measured
          // from the end at 10, and lies 2 away. The two ends must differ, or this divides by
          // zero.
          float t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
          t = std::clamp(t, 0.0f, 1.0f);
          const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
          return dx * dx + dy * dy <= r * r;
        },
        [=](float, float) { return color; });
  }

  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Color color) {
    auto edge = [](float px, float py, float qx, float qy, float x, float y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    Fill(
        std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}),
        std::max({ay, by, cy}),
        [=](float x, float y) {
          const float e0 = edge(ax, ay, bx, by, x, y);
          const float e1 = edge(bx, by, cx, cy, x, y);
          const float e2 = edge(cx, cy, ax, ay, x, y);
          // The sign tells on which side of an edge the sample lies. Accepting all three of either
          // sign lets the corners be given in either direction.
          return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
        },
        [=](float, float) { return color; });
  }

  RgbImage Downsample() const {
    RgbImage image(width_ / kScale, height_ / kScale);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        float sum[3] = {0, 0, 0};
        for (int j = 0; j < kScale; ++j) {
          for (int i = 0; i < kScale; ++i) {
            const Color& c = samples_[(y * kScale + j) * width_ + x * kScale + i];
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
          }
        }
        uint8_t* p = image.At(x, y);
        for (int k = 0; k < 3; ++k) {
          // Averages the sixteen samples of a pixel. An edge pixel with eight samples of 40 and
          // eight of 255 averages 147.5 and becomes 148.
          const float v = std::round(sum[k] / (kScale * kScale));
          p[k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
      }
    }
    return image;
  }

 private:
  // samples_ is sized from width_ and height_, and members are initialised in order of
  // declaration, so it must stay last.
  int width_;
  int height_;
  std::vector<Color> samples_;
};

// The length of each palette is the divisor of its pick, so adding or removing a colour changes
// what existing seeds choose.
constexpr Color kSkinTones[] = {
    {238, 206, 179}, {226, 188, 158}, {212, 170, 135}, {190, 145, 110},
    {160, 115, 85},  {120, 84, 60},   {232, 196, 170}, {218, 180, 150},
};
constexpr Color kHairColors[] = {
    {24, 20, 20},   {38, 28, 24},    {62, 42, 30},    {96, 66, 42},
    {150, 110, 70}, {196, 160, 104}, {120, 118, 116}, {188, 186, 182},
};
constexpr Color kEyeColors[] = {
    {52, 34, 24}, {70, 48, 30}, {40, 40, 44}, {60, 96, 130}, {74, 100, 64}};
constexpr Color kJacketColors[] = {
    {30, 36, 56}, {44, 44, 48}, {70, 74, 82}, {92, 60, 50}, {40, 70, 110}, {110, 40, 50},
};
constexpr Color kShirtColors[] = {
    {236, 238, 240}, {200, 220, 240}, {232, 226, 210}, {214, 216, 218}};
constexpr Color kTints[] = {{196, 222, 244}, {214, 228, 240}, {226, 230, 232}, {232, 222, 214}};

template <typename T, size_t N>
const T& PickFrom(Random& random, const T (&items)[N]) {
  return items[random.Pick(static_cast<int>(N))];
}

// DrawPortrait casts a pick of 0 to 3 to this type, so the values must stay consecutive from 0 and
// their number must match that pick.
enum class HairStyle { kShort, kLong, kSideParting, kReceding };

}  // namespace

// Draws from back to front: backdrop, long hair, clothes and neck, hair, ears, face, features,
// glasses. No call takes more than one random value among its arguments, because C++ leaves their
// order of evaluation open and the sequence could then differ between compilers.
RgbImage DrawPortrait(uint32_t seed, PortraitBackground background) {
  Random random(seed);
  const Color skin = PickFrom(random, kSkinTones);
  const Color hair = PickFrom(random, kHairColors);
  const Color eye = PickFrom(random, kEyeColors);
  const Color jacket = PickFrom(random, kJacketColors);
  const Color shirt = PickFrom(random, kShirtColors);
  const Color tint = PickFrom(random, kTints);
  const HairStyle style = static_cast<HairStyle>(random.Pick(4));
  const bool glasses = random.Chance(25);

  // The head's centre varies by up to 2 pixels around column 51, the middle of the picture, and
  // row 55.
  const float cx = 51 + random.Uniform(-2, 2);
  const float cy = 55 + random.Uniform(-2, 2);
  const float rx = random.Uniform(20, 24.5f);
  const float ry = random.Uniform(27, 31);

  const int width = photo::kPhotoWidth;
  const int height = photo::kPhotoHeight;
  Canvas canvas(width, height,
                background == PortraitBackground::kWhite ? Color{255, 255, 255} : tint);
  // The tint is scaled by 1.02 at the top and falls to 0.96 at the bottom. A white backdrop skips
  // this and stays exactly 255.
  if (background == PortraitBackground::kTinted) {
    // A little light from the top, as a studio backdrop has.
    canvas.Fill(
        0, 0, width, height, [](float, float) { return true; },
        [=](float, float y) { return Scale(tint, 1.02f - 0.06f * y / height); });
  }

  // The chin lies at cy + ry, which leaves 14 pixels of neck: a centre of 55 and a half-height of
  // 29 put the shoulders at 98.
  const float shoulderTop = cy + ry + 14;
  if (style == HairStyle::kLong) {
    canvas.Fill(
        cx - rx - 7, cy - 10, cx + rx + 7, shoulderTop + 14,
        [=](float x, float y) {
          // The fourth power of dy keeps the sides nearly straight. Halfway down, the hair still
          // has 97 percent of its full width, where an ellipse would have 87. The shoulders drawn
          // next cover its lower end.
          const float dx = (x - cx) / (rx + 7), dy = (y - (cy - 10)) / (shoulderTop + 14 - cy);
          return dx * dx + dy * dy * dy * dy <= 1.0f;
        },
        [=](float, float) { return Scale(hair, 0.9f); });
  }

  // Shoulders: jacket, shirt front, and the neck with an open collar.
  canvas.Ellipse(
      width / 2.0f, height + 6, random.Uniform(50, 56), height + 6 - shoulderTop,
      [=](float x, float) { return Scale(jacket, 1.0f - 0.1f * std::fabs(x - cx) / 50); });
  canvas.Triangle(cx - 14, shoulderTop - 1, cx + 14, shoulderTop - 1, cx, height + 2, shirt);
  canvas.Triangle(cx - 6, shoulderTop - 1, cx + 6, shoulderTop - 1, cx, height + 2,
                  Mix(jacket, shirt, 0.25f));
  const Color neck = Scale(skin, 0.86f);
  // The neck starts 12 pixels above the chin, so the face painted over it leaves no gap. Its lower
  // edge curves from shoulderTop + 4 in the middle to shoulderTop - 2 at the sides, where the
  // collar triangle begins.
  canvas.Fill(
      cx - 10, cy + ry - 12, cx + 10, shoulderTop + 4,
      [=](float x, float y) {
        const float dx = (x - cx) / 10;
        return y <= shoulderTop + 4 - 6 * dx * dx;
      },
      [=](float, float) { return neck; });
  canvas.Triangle(cx - 9, shoulderTop - 2, cx + 9, shoulderTop - 2, cx, shoulderTop + 9, neck);

  // Hair behind the head, then ears, then the face clipped at the hairline.
  const float hairTop = cy - ry - random.Uniform(2, 6);
  // Reaches from hairTop to 8 pixels below the head's centre and 3.5 pixels beyond the face on
  // each side; that margin remains visible once the face is painted.
  canvas.Ellipse(cx, (hairTop + cy + 8) / 2, rx + 3.5f, (cy + 8 - hairTop) / 2, hair);
  const Color ear = Scale(skin, 0.92f);
  canvas.Ellipse(cx - rx + 0.5f, cy + 3, 4, 7, ear);
  canvas.Ellipse(cx + rx - 0.5f, cy + 3, 4, 7, ear);

  float hairline = cy - ry * 0.5f;
  float hairlineSlope = 0;
  // This draw happens for one hair style only, so the draws after it shift for those seeds. A
  // slope of 0.35 moves the hairline by 7 pixels at 20 pixels from the centre.
  if (style == HairStyle::kSideParting) hairlineSlope = random.Chance(50) ? 0.35f : -0.35f;
  if (style == HairStyle::kReceding) hairline = cy - ry * 0.72f;
  const float lightX = cx - rx * 0.35f, lightY = cy - ry * 0.3f;
  canvas.Fill(
      cx - rx, cy - ry, cx + rx, cy + ry,
      [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy > 1.0f) return false;
        // The fringe dips towards the middle, and hair covers the temples.
        const float fringe = hairline + hairlineSlope * (x - cx) + 3.0f * dx * dx;
        // Rows grow downwards, so samples above the curve stay unpainted and show the hair
        // beneath. Slope aside, the curve lies 3 pixels lower at the face's edges than at its
        // centre.
        return y >= fringe;
      },
      [=](float x, float y) {
        const float dx = (x - lightX) / rx, dy = (y - lightY) / ry;
        // Skin is brightest at a point to the upper left of the centre and darkens with the square
        // of the distance, which makes the face look round.
        return Scale(skin, 1.04f - 0.16f * (dx * dx + dy * dy));
      });

  // Brows, eyes, nose, mouth.
  const float eyeY = cy - 2;
  const float eyeDx = rx * 0.42f;
  const Color brow = Scale(hair, 0.8f);
  // Takes -1 and then 1, so one set of offsets serves both eyes; multiplying by side mirrors the
  // brows, whose outer ends lie a pixel higher. White, iris, pupil and lid line must keep this
  // order, as each covers part of the one before.
  for (int side = -1; side <= 1; side += 2) {
    const float ex = cx + side * eyeDx;
    canvas.Stroke(ex - side * 4.5f, eyeY - 6.5f, ex + side * 4.5f, eyeY - 7.5f, 1.8f, brow);
    canvas.Ellipse(ex, eyeY, 4.2f, 2.3f, Color{238, 236, 230});
    canvas.Ellipse(ex, eyeY, 2.0f, 2.0f, eye);
    canvas.Ellipse(ex, eyeY, 0.9f, 0.9f, Color{12, 10, 10});
    canvas.Stroke(ex - 4.2f, eyeY - 1.2f, ex + 4.2f, eyeY - 1.4f, 0.7f, Scale(skin, 0.55f));
  }
  canvas.Stroke(cx + 0.5f, eyeY + 2, cx + 1.5f, cy + 9, 0.9f, Scale(skin, 0.85f));
  canvas.Ellipse(cx, cy + 10, 3.8f, 1.8f, Scale(skin, 0.8f));
  const float mouthY = cy + ry * 0.58f;
  canvas.Ellipse(cx, mouthY, random.Uniform(6, 8), 2.2f, Mix(skin, Color{170, 60, 60}, 0.5f));
  canvas.Stroke(cx - 6, mouthY, cx + 6, mouthY, 0.7f, Mix(skin, Color{80, 30, 30}, 0.6f));

  if (glasses) {
    const Color rim{40, 36, 34};
    canvas.Ring(cx - eyeDx, eyeY, 6.5f, 4.8f, 1.1f, rim);
    canvas.Ring(cx + eyeDx, eyeY, 6.5f, 4.8f, 1.1f, rim);
    // The bridge spans the gap between the rims. Even the narrowest face, with rx = 20, has eyeDx
    // = 8.4 and leaves a bridge of 3.8 pixels.
    canvas.Stroke(cx - eyeDx + 6.5f, eyeY - 1, cx + eyeDx - 6.5f, eyeY - 1, 1.0f, rim);
  }
  return canvas.Downsample();
}

}  // namespace idmod::cardfixture
