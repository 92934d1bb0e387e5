/*
 * Generates textures from "#(...)" names instead of reading files. ParseProcTexName splits such a
 * name into format, size, level count, kind and argument text; CreateProceduralTexture reads the
 * arguments and picks the source class for the kind. Init on that source then lays out the level
 * headers, and GetMipmapData computes the pixels of one level each time it is asked, in that
 * level's dstFormat. Most sources derive from TextureSourceSimple and supply only Fill; Dither has
 * its own level layout. The factory at the end runs this chain, and its class and kind queries
 * stop before Init.
 */
#include "textures/texture_source_procedural.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/diagnostics.h"
#include "core/noise/gradient_noise.h"
#include "textures/texture_usage.h"

namespace {

// Level sides are stored as int16_t, so the bound on the sides a name may ask for has to stay
// below 32768.
constexpr int kMaxSide = 4096;
constexpr size_t kMaxWord = 63;

// ParseProcTexName tests positions in this list: 1 and 2 give ARGB8888, the others AI88. Moving a
// word changes the format it selects.
constexpr const char* kChannelWords[] = {"AI", "ARGB", "RGB", "A", "I"};
// A word's position is cast straight to ProcTexType, so this list and the enumerators must keep
// the same order.
constexpr const char* kKindWords[] = {
    "Irradiance",      "Color",        "Dither",    "PerlinNoise",
    "WaterIrradiance", "FresnelGlass", "TreeCrown", "TreeCrownAmb",
    "Point",           "Fresnel",      "R2T"};

bool IsPowerOfTwo(int32_t value) {
  // A power of two has one bit set, so clearing the lowest bit leaves 0: 8 & 7 is 0, while 12 & 11
  // is 8. The sign test comes first, which refuses 0 and keeps value - 1 from overflowing.
  return value > 0 && (value & (value - 1)) == 0;
}

// clamp(rint(x * 255), 0, 255); 0 for a value that is not finite.
uint32_t Byte(float x) {
  // With the default rounding mode halves go to the even neighbour: 0.5 gives 127.5 and then 128.
  // The finite test must come before the cast, because converting a NaN to an integer is
  // undefined.
  const float scaled = x * 255.0f;
  if (!std::isfinite(scaled)) return 0;
  return static_cast<uint32_t>(std::clamp(std::rint(scaled), 0.0f, 255.0f));
}

// Byte's conversion for narrower channels, where top is the channel's largest value: 0.5 with top
// 31 is 15.5 and becomes 16, but with top 1 it is 0.5 and becomes 0.
uint32_t Scaled(float x, float top) {
  const float scaled = x * top;
  if (!std::isfinite(scaled)) return 0;
  return static_cast<uint32_t>(std::clamp(std::rint(scaled), 0.0f, top));
}

// A word up to `end` (at most 63 characters) looked up case-insensitively.
template <size_t N>
int LookUpWord(const char*& at, char end, const char* const (&words)[N]) {
  // The whole text up to the end character must match, so "A" is not taken for "AI" and the order
  // of the words does not affect the match. On failure -1 is returned and the read position stays
  // where it was.
  const char* const stop = std::strchr(at, end);
  if (stop == nullptr || static_cast<size_t>(stop - at) > kMaxWord) return -1;
  const size_t length = static_cast<size_t>(stop - at);
  for (size_t i = 0; i < N; ++i) {
    if (std::strlen(words[i]) == length && strncasecmp(words[i], at, length) == 0) {
      at = stop + 1;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A decimal integer beginning with a digit, followed by `end`.
bool ReadInteger(const char*& at, char end, int32_t& value) {
  if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
  int64_t n = 0;
  while (std::isdigit(static_cast<unsigned char>(*at))) {
    // Long digit runs stick at INT32_MAX instead of wrapping round to a small number that would
    // pass the later range checks.
    n = std::min<int64_t>(n * 10 + (*at - '0'), INT32_MAX);
    ++at;
  }
  if (*at != end) return false;
  ++at;
  value = static_cast<int32_t>(n);
  return true;
}

// x / y, with the quotients of tiny divisors bounded as the tables expect.
float SafeDivide(float x, float y) {
  constexpr float kTiny = 1.17549435e-38f;  // 2^-126
  // With a usable divisor this is a plain division. Otherwise a sizeable x gives plus or minus
  // FLT_MAX by the two signs, and two tiny values count as equal and give 1, so no infinity comes
  // from dividing by zero.
  if (std::fabs(y) >= kTiny) return x / y;
  if (std::fabs(x) >= kTiny) return std::signbit(x) != std::signbit(y) ? -FLT_MAX : FLT_MAX;
  return 1.0f;
}

// Both ends of the range are sampled: size 4 gives 0, 1/3, 2/3 and 1. A size of 1 gives 0 times
// infinity, a NaN, which Byte turns into 0.
float UnitCoordinate(int index, int size) {
  return static_cast<float>(index) * (1.0f / static_cast<float>(size - 1));
}

// One level being written: rows of 16- or 32-bit pixels.
struct LevelRows {
  uint8_t* data;
  size_t pitch;
  int width;
  int height;
  PacFormat format;

  // Writes fn(i, j) for every pixel; false when the rows do not fit dst or
  // the format is not 16- or 32-bit.
  template <class Fn>
  bool Write(std::span<uint8_t> dst, Fn fn) const {
    // Whatever is not ARGB8888 is written as 2 bytes a pixel, so the Fill methods settle the
    // format before they call Write.
    const size_t bytes = format == PacFormat::ARGB8888 ? 4 : 2;
    // The last row needs only its pixels, not a full pitch: 4 rows of four 16-bit pixels at pitch
    // 16 need 3 * 16 + 8 = 56 bytes, not 64.
    if (pitch < bytes * static_cast<size_t>(width) ||
        (static_cast<size_t>(height) - 1) * pitch + bytes * static_cast<size_t>(width) >
            dst.size()) {
      return false;
    }
    for (int i = 0; i < height; ++i) {
      uint8_t* const row = data + static_cast<size_t>(i) * pitch;
      for (int j = 0; j < width; ++j) {
        const uint32_t value = fn(i, j);
        // The low byte goes first whatever the machine's byte order, so a 32-bit ARGB value lands
        // in memory as blue, green, red, alpha.
        for (size_t k = 0; k < bytes; ++k)
          row[static_cast<size_t>(j) * bytes + k] = static_cast<uint8_t>(value >> (8 * k));
      }
    }
    return true;
  }
};

// The fixed replies a generated source gives to queries. They are set at construction and no pixel
// is read for them, so they can be asked for before Init.
struct KindAnswers {
  int32_t usageClass;
  int32_t kindCode;
  bool alpha;
  bool alphaNonOpaque;
  int32_t flags;
  uint32_t average;
};

constexpr KindAnswers kLookupTable{4, 1, true, false, 3, 0xFFFFFFFFu};
constexpr KindAnswers kTreeCrown{6, 1, true, false, 3, 0xFFFFFFFFu};

bool ReportUnsupported() {
  ErrF("Unsupported format");
  return false;
}

// The generated sources of fixed size: levels by halving.
class TextureSourceSimple : public ITextureSource {
 public:
  TextureSourceSimple(PacFormat format, int width, int height, int mips, KindAnswers answers)
      : format_(format), width_(width), height_(height), mips_(mips), answers_(answers) {}

  bool Init(PacLevelMem* levels, int maxLevels) override {
    int made = 0;
    // Fills at most maxLevels headers, each side half of the one before, and lowers mips_ to the
    // number really made. Until then GetMipmapCount returns the number the source was built with.
    for (int i = 0; i < std::min(mips_, maxLevels); ++i) {
      PacLevelMem& level = levels[i];
      level = PacLevelMem{};
      level.width = static_cast<int16_t>(width_ >> i);
      level.height = static_cast<int16_t>(height_ >> i);
      level.srcFormat = level.dstFormat = static_cast<int8_t>(format_);
      ++made;
      // Stops after the first level with a short side, before a shift could bring a side to 0: 8x2
      // with 4 levels asked for yields 8x2 and 4x1 and then ends. For DXT formats the last level
      // is the first with a side of 4 or less.
      const int least = IsDxtFormat(static_cast<int32_t>(format_)) ? 5 : 2;
      if (level.width < least || level.height < least) break;
    }
    mips_ = made;
    return true;
  }
  int32_t GetMipmapCount() const override { return mips_; }
  PacFormat GetFormat() const override { return format_; }
  int32_t GetUsageClass() const override { return answers_.usageClass; }
  int32_t GetKindCode() const override { return answers_.kindCode; }
  bool IsAlpha() const override { return answers_.alpha; }
  bool IsAlphaNonOpaque() const override { return answers_.alphaNonOpaque; }
  bool IsTransparent() const override { return false; }
  uint32_t GetAverageColor() const override { return answers_.average; }
  int32_t GetFlags() const override { return answers_.flags; }
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int, int) override {
    if (level.width <= 0 || level.height <= 0) return false;
    // The level's dstFormat decides the pixel layout, not format_, so a caller may change it after
    // Init to have the pixels made in another format. Each Fill decides which formats it takes.
    const PacFormat format = static_cast<PacFormat>(level.dstFormat);
    const size_t bytes = format == PacFormat::ARGB8888 ? 4 : 2;
    // Without a pitch in the level header the rows are packed with no gap between them.
    const size_t pitch = level.pitch > 0 ? static_cast<size_t>(level.pitch)
                                         : bytes * static_cast<size_t>(level.width);
    return Fill(dst, LevelRows{dst.data(), pitch, level.width, level.height, format});
  }

 protected:
  // Writes one level. The sides in rows are positive, and rows.format is the format wanted for
  // this level, which may be one the class must refuse.
  virtual bool Fill(std::span<uint8_t> dst, const LevelRows& rows) = 0;

  PacFormat format_;
  int width_;
  int height_;
  int mips_;
  KindAnswers answers_;
};

// Formats of the tables: AI88 or ARGB8888.
bool WriteTable(std::span<uint8_t> dst, const LevelRows& rows, uint32_t (*ai)(uint32_t, uint32_t),
                uint32_t (*argb)(uint32_t, uint32_t), const std::vector<uint32_t>& rowT,
                const std::vector<uint32_t>& colT) {
  // Each pixel depends on one row value and one column value, so the costly maths runs height +
  // width times rather than once per pixel: 512 instead of 65536 for 256x256. The two functions
  // only pack the pair into the format's bits.
  if (rows.format == PacFormat::AI88) {
    return rows.Write(dst, [&](int i, int j) {
      return ai(rowT[static_cast<size_t>(i)], colT[static_cast<size_t>(j)]);
    });
  }
  if (rows.format == PacFormat::ARGB8888) {
    return rows.Write(dst, [&](int i, int j) {
      return argb(rowT[static_cast<size_t>(i)], colT[static_cast<size_t>(j)]);
    });
  }
  return ReportUnsupported();
}

class TextureSourceIrradiance final : public TextureSourceSimple {
 public:
  TextureSourceIrradiance(PacFormat f, int w, int h, int m, float power, bool water)
      : TextureSourceSimple(f, w, h, m, kLookupTable), power_(power), water_(water) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    std::vector<uint32_t> rowT(static_cast<size_t>(rows.height));
    std::vector<uint32_t> colT(static_cast<size_t>(rows.width));
    // The row value is the coordinate raised to the given power. Both kinds share it; they differ
    // in the column value and in which of the two goes to alpha.
    for (int i = 0; i < rows.height; ++i)
      rowT[static_cast<size_t>(i)] = Byte(std::pow(UnitCoordinate(i, rows.height), power_));
    for (int j = 0; j < rows.width; ++j) {
      const float c = UnitCoordinate(j, rows.width);
      if (!water_) {
        colT[static_cast<size_t>(j)] = Byte(c);
        continue;
      }
      // Fresnel reflection between media of indices 1.0002927 and 1.337, with c the cosine of the
      // incoming angle. The factor 0.55974644 is the square of the ratio of those indices, which
      // makes t the cosine after refraction. At c = 0 the average of rs and rp squared is 1 and
      // gives 255; at c = 1 it is about 0.0208 and gives 5.
      const float t = std::sqrt(1.0f - (1.0f - c * c) * 0.55974644f);
      const float rs = (1.0002927f * c - 1.337f * t) / (1.0002927f * c + 1.337f * t);
      const float rp = (1.337f * c - 1.0002927f * t) / (1.337f * c + 1.0002927f * t);
      colT[static_cast<size_t>(j)] = Byte((rs * rs + rp * rp) * 0.5f);
    }
    // For water the column's reflection goes to alpha and the row's power to intensity or to all
    // three colours.
    if (water_) {
      return WriteTable(
          dst, rows, [](uint32_t r, uint32_t c) { return c << 8 | r; },
          [](uint32_t r, uint32_t c) { return c << 24 | r * 0x010101u; }, rowT, colT);
    }
    // Here the row's power is the alpha and the column the colour. A column value of 0 clears the
    // whole pixel, alpha included, so the first column is empty in every row.
    return WriteTable(
        dst, rows, [](uint32_t r, uint32_t c) { return c == 0 ? 0u : r << 8 | c; },
        [](uint32_t r, uint32_t c) { return c == 0 ? 0u : r << 24 | c * 0x010101u; }, rowT, colT);
  }

 private:
  float power_;
  bool water_;
};

// The tables of one row, the same in every row.
bool WriteRowTable(std::span<uint8_t> dst, const LevelRows& rows, const std::vector<uint32_t>& t) {
  // The value goes into alpha alone, the top byte in either format; the intensity or colour bits
  // stay 0.
  if (rows.format == PacFormat::AI88)
    return rows.Write(dst, [&](int, int j) { return t[static_cast<size_t>(j)] << 8; });
  if (rows.format == PacFormat::ARGB8888) {
    return rows.Write(dst, [&](int, int j) { return t[static_cast<size_t>(j)] << 24; });
  }
  return ReportUnsupported();
}

// Reflection of a material with refraction index n and absorption k, over the cosine of the angle.
// It depends on one variable, so the texture is a single row with one level, and the height and
// level count in the name have no effect.
class TextureSourceFresnel final : public TextureSourceSimple {
 public:
  TextureSourceFresnel(PacFormat f, int w, float n, float k)
      : TextureSourceSimple(f, w, 1, 1, kLookupTable), n_(n), k_(k) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    std::vector<uint32_t> t(static_cast<size_t>(rows.width));
    for (int j = 0; j < rows.width; ++j) {
      const float c = UnitCoordinate(j, rows.width);
      const float q = std::acos(c);
      const float s = std::sin(q);
      const float co = std::cos(q);
      const float ta = std::tan(q);
      // With e = n² - k² - s² and r = sqrt(4n²k² + e²), r is never below |e| apart from rounding,
      // so both square roots take values from 0 up. a and b are the two parts of the refracted
      // wave that rs and rp are built from.
      const float e = n_ * n_ - k_ * k_ - s * s;
      const float r = std::sqrt(4 * n_ * n_ * k_ * k_ + e * e);
      const float a = std::sqrt(SafeDivide(r + e, 2));
      const float b = std::sqrt(SafeDivide(r - e, 2));
      const float sum = a * a + b * b;
      const float rs = SafeDivide(sum - 2 * a * co + co * co, sum + 2 * a * co + co * co);
      // Entry 0 is the 90 degree angle, where the tangent has no usable value. The quotient tends
      // to 1 there, so rp is simply rs. With the default n and k, entry 0 becomes 255 and the last
      // entry of a row wider than one pixel becomes 0.
      const float rp = j > 0 ? rs * SafeDivide(sum - 2 * a * s * ta + s * s * ta * ta,
                                               sum + 2 * a * s * ta + s * s * ta * ta)
                             : rs;
      t[static_cast<size_t>(j)] = Byte(SafeDivide(rs + rp, 2));
    }
    return WriteRowTable(dst, rows, t);
  }

 private:
  float n_;
  float k_;
};

class TextureSourceFresnelGlass final : public TextureSourceSimple {
 public:
  TextureSourceFresnelGlass(PacFormat f, int w, float n)
      : TextureSourceSimple(f, w, 1, 1, kLookupTable), n_(n) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    std::vector<uint32_t> t(static_cast<size_t>(rows.width));
    for (int j = 0; j < rows.width; ++j) {
      // The small offset keeps the angle off 0. At the last entry the sines and tangents below
      // would otherwise be 0 / 0.
      const double q = static_cast<double>(std::acos(UnitCoordinate(j, rows.width))) + 0.000001;
      // If sin(q) * 1.0002927 / n_ passes 1, asin gives a NaN that runs through to Byte, and the
      // entry becomes 0. That happens only for n_ below 1.0002927.
      const double qt = std::asin(std::sin(q) * 1.0002927 / n_);
      const double rs = std::sin(q - qt) / std::sin(q + qt);
      const double rp = std::tan(q - qt) / std::tan(q + qt);
      const double reflect = (rs * rs + rp * rp) * 0.5;
      // 2R / (1 + R) adds the reflections between both faces of a pane to the reflection R of one
      // face. For n 1.7 at the last entry R is about 0.067, the result about 0.126 and the byte
      // 32.
      t[static_cast<size_t>(j)] = Byte(static_cast<float>(2 * reflect / (reflect + 1)));
    }
    return WriteRowTable(dst, rows, t);
  }

 private:
  float n_;
};

class TextureSourceTreeCrown final : public TextureSourceSimple {
 public:
  TextureSourceTreeCrown(PacFormat f, int w, int h, int m, float density, bool ambient)
      : TextureSourceSimple(f, w, h, m, kTreeCrown), density_(density), ambient_(ambient) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    if (rows.format != PacFormat::AI88 && rows.format != PacFormat::ARGB8888)
      return ReportUnsupported();
    const bool ai = rows.format == PacFormat::AI88;
    // The ambient form depends on the distance from the middle of the left edge, not on a product
    // of row and column, so it cannot use the two tables. d is the squared distance: the value is
    // density at d = 0 and rises to 1 at d = 1, where it meets the solid white beyond.
    if (ambient_) {
      return rows.Write(dst, [&](int i, int j) -> uint32_t {
        if (density_ <= 0) return 0;
        const float u = UnitCoordinate(j, rows.width);
        const float v = 2 * UnitCoordinate(i, rows.height) - 1;
        const float d = u * u + v * v;
        if (d >= 1) return ai ? 0xFFFFu : 0xFFFFFFFFu;
        const uint32_t t = Byte(std::exp((1 - d) * std::log(density_)));
        return ai ? t * 0x0101u : t * 0x01010101u;
      });
    }
    std::vector<uint32_t> rowT(static_cast<size_t>(rows.height), 0);
    std::vector<uint32_t> colT(static_cast<size_t>(rows.width), 0);
    // Each entry is density raised to the coordinate, computed through the logarithm. For density
    // 0.008 and width 4, column 1 is 0.008^(1/3) = 0.2 and gives 51. A density of 0 has no finite
    // logarithm, so the tables keep their zeros.
    if (density_ > 0) {
      const float lnD = std::log(density_);
      for (int i = 0; i < rows.height; ++i)
        rowT[static_cast<size_t>(i)] = Byte(std::exp(UnitCoordinate(i, rows.height) * lnD));
      for (int j = 0; j < rows.width; ++j)
        colT[static_cast<size_t>(j)] = Byte(std::exp(UnitCoordinate(j, rows.width) * lnD));
    }
    return WriteTable(
        dst, rows, [](uint32_t r, uint32_t c) { return r << 8 | c; },
        [](uint32_t r, uint32_t c) { return r << 24 | c * 0x010101u; }, rowT, colT);
  }

 private:
  float density_;
  bool ambient_;
};

class TextureSourcePerlin final : public TextureSourceSimple {
 public:
  TextureSourcePerlin(PacFormat f, int w, int h, int m, float xs, float ys, float minimum,
                      float maximum)
      : TextureSourceSimple(f, w, h, m, {2, 2, true, false, 0, 0x80808080u}),
        xs_(xs),
        ys_(ys),
        min_(minimum),
        max_(maximum) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    // Other formats are left as they are.
    if (rows.format != PacFormat::AI88 && rows.format != PacFormat::ARGB8888) return true;
    const bool ai = rows.format == PacFormat::AI88;
    return rows.Write(dst, [&](int i, int j) {
      // Samples at pixel centres as a fraction of the level's size, so each level covers the same
      // stretch of noise whatever its resolution.
      const float x = (static_cast<float>(j) + 0.5f) / static_cast<float>(rows.width) * xs_;
      const float y = (static_cast<float>(i) + 0.5f) / static_cast<float>(rows.height) * ys_;
      // Two-dimensional gradient noise: the third coordinate 0.
      const float n =
          std::isfinite(x) && std::isfinite(y) ? Noise3(kNoisePermutation, x, y, 0.0f) : 0.0f;
      // Moves noise from -1..1 to min_..max_: n = 0 with bounds 0.2 and 0.6 gives 0.4 and the byte
      // 102. Arguments such as 1e999 parse to infinity, hence the finite tests on the coordinates
      // and on this value.
      const float value = ((n + 1) * 0.5f * (max_ - min_) + min_) * 255.0f;
      const uint32_t g = std::isfinite(value)
                             ? static_cast<uint32_t>(std::clamp(std::rint(value), 0.0f, 255.0f))
                             : 0;
      return ai ? (g | g << 8) : g * 0x01010101u;
    });
  }

 private:
  float xs_, ys_, min_, max_;
};

class TextureSourcePoint final : public TextureSourceSimple {
 public:
  TextureSourcePoint(PacFormat f, int w, int h, int m)
      : TextureSourceSimple(f, w, h, m, {2, 2, true, false, 3, 0x80808080u}) {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    // Formats other than these two count as done with dst untouched, as in the noise source.
    if (rows.format != PacFormat::AI88 && rows.format != PacFormat::ARGB8888) return true;
    const bool ai = rows.format == PacFormat::AI88;
    return rows.Write(dst, [&](int i, int j) {
      // Both coordinates run from -1 to 1 about the centre. The alpha is 1 minus the distance and
      // the colour stays white; outside the circle the negative value is clamped to 0. In a 4x4
      // level pixel (1, 1) is at distance 0.471 and gets alpha 135, while the edge pixels get 0.
      const float dy = (UnitCoordinate(i, rows.height) - 0.5f) * 2;
      const float dx = (UnitCoordinate(j, rows.width) - 0.5f) * 2;
      const uint32_t g = Byte(1 - std::sqrt(dx * dx + dy * dy));
      return ai ? (g << 8 | 0xFF) : (g << 24 | 0xFFFFFF);
    });
  }
};

// Takes red, green, blue, alpha and packs them as ARGB: (1, 0.5, 0, 1) becomes 0xFFFF8000.
uint32_t PackedColor(const float (&c)[4]) {
  return Byte(c[3]) << 24 | Byte(c[0]) << 16 | Byte(c[1]) << 8 | Byte(c[2]);
}

// One colour needs one pixel, so the texture is 1x1 with one level whatever size the name gives.
// The alpha answers follow from the colour: below 1 it has alpha, below 0.05 it also reports
// non-opaque alpha.
class TextureSourceColor final : public TextureSourceSimple {
 public:
  TextureSourceColor(PacFormat f, const float (&rgba)[4], int32_t usageClass)
      : TextureSourceSimple(f, 1, 1, 1,
                            {usageClass, 0, rgba[3] < 1, rgba[3] < 0.05f, 0, PackedColor(rgba)}),
        c_{rgba[0], rgba[1], rgba[2], rgba[3]} {}

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    uint32_t pixel = 0;
    switch (rows.format) {
      case PacFormat::AI88:
        // The intensity is a weighted sum of the channels whose weights add up to 1, so a grey
        // keeps its own value.
        pixel = Byte(c_[3]) << 8 | Byte(0.587f * c_[1] + 0.299f * c_[0] + 0.114f * c_[2]);
        break;
      case PacFormat::ARGB1555:
        // The single alpha bit is set only for alpha above 0.5, since exactly 0.5 rounds to 0.
        pixel = Scaled(c_[3], 1) << 15 | Scaled(c_[0], 31) << 10 | Scaled(c_[1], 31) << 5 |
                Scaled(c_[2], 31);
        break;
      case PacFormat::ARGB4444:
        pixel = Scaled(c_[3], 15) << 12 | Scaled(c_[0], 15) << 8 | Scaled(c_[1], 15) << 4 |
                Scaled(c_[2], 15);
        break;
      case PacFormat::ARGB8888:
        pixel = PackedColor(c_);
        break;
      default:
        return ReportUnsupported();
    }
    return rows.Write(dst, [pixel](int, int) { return pixel; });
  }

 private:
  float c_[4];
};

// Stands for a render target by name. GetMipmapData only gives zeros, in any format.
class TextureSourceR2T final : public TextureSourceSimple {
 public:
  TextureSourceR2T(PacFormat f, int w, int h, std::string target)
      : TextureSourceSimple(f, w, h, 1, {14, 0, false, false, 0, 0xFFFFFFFFu}),
        target_(target.c_str()) {}
  RString GetRenderTargetName() const override { return target_; }
  float GetRenderTargetValue() const override { return 1.0f; }

 protected:
  bool Fill(std::span<uint8_t> dst, const LevelRows& rows) override {
    // The clear is cut to the size of dst, so a short buffer is filled as far as it goes and still
    // reported as success.
    const size_t bytes = std::min(dst.size(), rows.pitch * static_cast<size_t>(rows.height));
    std::fill_n(dst.begin(), bytes, uint8_t{0});
    return true;
  }

 private:
  RString target_;
};

class TextureSourceDither final : public ITextureSource {
 public:
  TextureSourceDither(PacFormat format, int size, int low, int high)
      : format_(format), size_(size), low_(low), high_(high) {}
  bool Init(PacLevelMem* levels, int maxLevels) override {
    int made = 0;
    // The level count in the name is not used here: levels halve until the 1x1 level or until
    // maxLevels are filled.
    for (int i = 0; i < maxLevels; ++i) {
      PacLevelMem& level = levels[i];
      level = PacLevelMem{};
      level.width = level.height = static_cast<int16_t>(size_ >> i);
      level.srcFormat = level.dstFormat = static_cast<int8_t>(format_);
      ++made;
      if (level.width < 2) break;
    }
    mips_ = made;
    return true;
  }
  int32_t GetMipmapCount() const override { return mips_; }
  PacFormat GetFormat() const override { return format_; }
  int32_t GetUsageClass() const override { return 10; }
  int32_t GetKindCode() const override { return 1; }
  bool IsAlpha() const override { return true; }
  bool IsAlphaNonOpaque() const override { return false; }
  bool IsTransparent() const override { return false; }
  uint32_t GetAverageColor() const override {
    // The midpoint of the bounds, repeated in all four bytes: 32 and 96 give 0x40404040.
    const uint32_t m = static_cast<uint32_t>((low_ + high_) / 2) & 0xFF;
    return m * 0x01010101u;
  }
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int, int) override {
    if (level.dstFormat != static_cast<int8_t>(PacFormat::AI88)) return ReportUnsupported();
    const int size = level.width;
    // The level is square, so width alone gives its size. Cells are written back to back at 2
    // bytes each, intensity byte first.
    if (size <= 0 || static_cast<size_t>(size) * static_cast<size_t>(size) * 2 > dst.size())
      return false;
    std::vector<uint16_t> cells(static_cast<size_t>(size) * static_cast<size_t>(size));
    BayerDither(cells.data(), size, low_, high_);
    for (size_t i = 0; i < cells.size(); ++i) {
      dst[2 * i] = static_cast<uint8_t>(cells[i]);
      dst[2 * i + 1] = static_cast<uint8_t>(cells[i] >> 8);
    }
    return true;
  }

 private:
  PacFormat format_;
  int size_;
  int low_;
  int high_;
  int mips_ = 0;
};

// The class a colour without a suffix gets: the nearest of these, when
// near enough.
int32_t ColorUsageClass(const float (&c)[4]) {
  struct Known {
    float rgba[4];
    int32_t usageClass;
  };
  constexpr Known kKnown[] = {
      {{0.5f, 0.5f, 0.5f, 1}, 2}, {{0.5f, 0.5f, 1, 1}, 3}, {{1, 1, 1, 1}, 1}, {{0, 0, 0, 0}, 7},
      {{1, 1, 1, 0}, 7},          {{1, 0, 0, 1}, 9},       {{1, 0, 1, 1}, 9}};
  float best = FLT_MAX;
  int32_t bestClass = 0;
  // Compares squared distances over all four channels; on a tie the earlier entry stays. (0.5,
  // 0.5, 0.9, 1) is 0.01 from the second entry and gets class 3. Pure opaque green is 0.75 from
  // its nearest entry, over the limit of 0.5, and gets 0.
  for (const Known& known : kKnown) {
    float d = 0;
    for (int i = 0; i < 4; ++i) d += (c[i] - known.rgba[i]) * (c[i] - known.rgba[i]);
    if (d < best) {
      best = d;
      bestClass = known.usageClass;
    }
  }
  return best < 0.5f ? bestClass : 0;
}

// A dither bound: values past a byte's range saturate every cell alike, so
// larger ones are kept from overflowing the sums.
int DitherValue(float x) {
  return std::isnan(x) ? 0 : static_cast<int>(std::clamp(std::rint(x), -65536.0f, 65536.0f));
}

// Reads count numbers separated by commas, the last one ending the text.
bool ReadNumbers(const char* at, float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ProcTexNumber(at, i + 1 < count ? ',' : '\0', values[i])) return false;
  }
  return true;
}

std::unique_ptr<ITextureSource> CreateColor(const ProcTexName& name) {
  float c[4] = {};
  const char* at = name.arguments.c_str();
  for (int i = 0; i < 3; ++i) {
    if (!ProcTexNumber(at, ',', c[i])) return nullptr;
  }
  const char* const afterAlpha = at;
  int32_t usageClass = 0;
  // The text may end after alpha, or go on with a comma and a suffix: "1,0,0,1", "1,0,0,1," and
  // "1,0,0,1,CO" are all accepted. The first two take the class from the colour itself.
  if (ProcTexNumber(at, '\0', c[3])) {
    usageClass = ColorUsageClass(c);
  } else {
    at = afterAlpha;
    if (!ProcTexNumber(at, ',', c[3])) return nullptr;
    if (*at == '\0') {
      usageClass = ColorUsageClass(c);
    } else {
      char suffix[32];
      // Puts the suffix in the form it has in a file name, so "CO" is looked up as "_co.". Up to
      // 29 characters keep the closing dot; longer text is cut.
      std::snprintf(suffix, sizeof suffix, "_%s.", at);
      for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      usageClass = TextureTypeFromSuffix(suffix, 0);
    }
  }
  return std::make_unique<TextureSourceColor>(name.format, c, usageClass);
}

}  // namespace

bool ProcTexNumber(const char*& at, char separator, float& value) {
  // The first character must be a digit, which rules out signs, blanks, a leading dot and words
  // such as "inf" that strtof would take. So "1, 2" and "-1" are refused, while "1e3" passes.
  if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
  char* end = nullptr;
  const float parsed = std::strtof(at, &end);
  if (end == at || *end != separator) return false;
  value = parsed;
  // Steps over a separator but never over the terminator, so the caller can go on reading from
  // here. On failure neither the position nor the value is changed.
  at = separator == '\0' ? end : end + 1;
  return true;
}

ProcTexType ParseProcTexName(const char* name, ProcTexName& out) {
  // Takes names of the form "#(argb,8,8,4)color(1,0,0,1)", reading strictly left to right. out is
  // written only when the whole parse succeeds.
  if (name == nullptr || name[0] != '#' || name[1] != '(') return ProcTexType::Invalid;
  const char* at = name + 2;
  const int channels = LookUpWord(at, ',', kChannelWords);
  if (channels < 0) return ProcTexType::Invalid;
  ProcTexName parsed;
  parsed.format = channels == 1 || channels == 2 ? PacFormat::ARGB8888 : PacFormat::AI88;
  if (!ReadInteger(at, ',', parsed.width) || !ReadInteger(at, ',', parsed.height) ||
      !ReadInteger(at, ')', parsed.mips)) {
    return ProcTexType::Invalid;
  }
  // The level sizes come from the name: sides are bounded.
  if (parsed.mips <= 0 || parsed.mips > 31 || !IsPowerOfTwo(parsed.width) ||
      !IsPowerOfTwo(parsed.height) || parsed.width > kMaxSide || parsed.height > kMaxSide ||
      std::max(parsed.width, parsed.height) < (int64_t{1} << (parsed.mips - 1))) {
    return ProcTexType::Invalid;
  }
  const int kind = LookUpWord(at, '(', kKindWords);
  if (kind < 0) return ProcTexType::Invalid;
  // The arguments end at the first closing bracket, or at the end of the name when there is none.
  // Anything after the bracket is ignored, and the arguments are checked only when the source is
  // created.
  const char* const close = std::strchr(at, ')');
  parsed.arguments.assign(at, close != nullptr ? static_cast<size_t>(close - at) : std::strlen(at));
  out = std::move(parsed);
  return static_cast<ProcTexType>(kind);
}

std::unique_ptr<ITextureSource> CreateProceduralTexture(ProcTexType kind, const ProcTexName& name) {
  const char* const args = name.arguments.c_str();
  const int w = name.width;
  const int h = name.height;
  const int m = name.mips;
  const PacFormat f = name.format;
  // Scratch room for up to four arguments. Too few, too many or unreadable numbers make the result
  // null.
  float v[4] = {};
  switch (kind) {
    case ProcTexType::Irradiance:
    case ProcTexType::WaterIrradiance:
      if (!ReadNumbers(args, v, 1)) return nullptr;
      return std::make_unique<TextureSourceIrradiance>(f, w, h, m, v[0],
                                                       kind == ProcTexType::WaterIrradiance);
    case ProcTexType::Color:
      return CreateColor(name);
    case ProcTexType::Dither:
      if (!ReadNumbers(args, v, 2)) return nullptr;
      return std::make_unique<TextureSourceDither>(f, std::max(w, h), DitherValue(v[0]),
                                                   DitherValue(v[1]));
    case ProcTexType::PerlinNoise:
      if (!ReadNumbers(args, v, 4)) return nullptr;
      return std::make_unique<TextureSourcePerlin>(f, w, h, m, v[0], v[1], v[2], v[3]);
    case ProcTexType::FresnelGlass: {
      float n = 1.7f;
      // Empty brackets keep the default index, but text that does not parse is refused.
      if (args[0] != '\0' && !ReadNumbers(args, &n, 1)) return nullptr;
      // An index of 0 is reported and replaced, so the texture is still made and the division by
      // n_ in Fill has a nonzero divisor.
      if (!(n > 0)) {
        LstF("Glass refraction index must be >0, given %g", n);
        n = 0.001f;
      }
      return std::make_unique<TextureSourceFresnelGlass>(f, w, n);
    }
    case ProcTexType::TreeCrown:
    case ProcTexType::TreeCrownAmb:
      if (!ReadNumbers(args, v, 1)) return nullptr;
      return std::make_unique<TextureSourceTreeCrown>(f, w, h, m, v[0],
                                                      kind == ProcTexType::TreeCrownAmb);
    case ProcTexType::Point:
      return std::make_unique<TextureSourcePoint>(f, w, h, m);
    case ProcTexType::Fresnel: {
      // Defaults for empty brackets. If arguments are given, both n and k are required.
      float nk[2] = {0.96977f, 0.0118f};
      if (args[0] != '\0' && !ReadNumbers(args, nk, 2)) return nullptr;
      if (!(nk[0] > 0)) {
        LstF("Fresnel n must be >0, given n=%g,k=%g", nk[0], nk[1]);
        nk[0] = 0.001f;
      }
      if (!(nk[1] > 0)) {
        LstF("Fresnel k must be >0, given n=%g,k=%g", nk[0], nk[1]);
        nk[1] = 0.001f;
      }
      return std::make_unique<TextureSourceFresnel>(f, w, nk[0], nk[1]);
    }
    case ProcTexType::R2T: {
      // The target's name is the text before the first comma, so it cannot contain one. A valid
      // number must follow it.
      const char* const comma = std::strchr(args, ',');
      if (comma == nullptr) return nullptr;
      const char* number = comma + 1;
      if (!ProcTexNumber(number, '\0', v[0])) return nullptr;
      return std::make_unique<TextureSourceR2T>(
          f, w, h, std::string(args, static_cast<size_t>(comma - args)));
    }
    default:
      ErrF("Unsupported procedural texture type");
      return nullptr;
  }
}

// Builds the noise source without a name, so the limits ParseProcTexName puts on sides and levels
// are not applied. The caller still has to call Init.
std::unique_ptr<ITextureSource> MakePerlinTexture(int32_t width, int32_t height, int32_t mips,
                                                  float xScale, float yScale, float minimum,
                                                  float maximum) {
  return std::make_unique<TextureSourcePerlin>(PacFormat::AI88, width, height, mips, xScale, yScale,
                                               minimum, maximum);
}

void BayerDither(uint16_t* cells, int size, int low, int high) {
  std::vector<int> sums(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  int a = low;
  int b = high;
  // Each pass splits every s by s tile into quadrants offset by 0, 2, 3 and 1 quarters of the
  // current range, then cuts the range to a quarter for the next, larger tile. The first pass has
  // the largest steps, so direct neighbours differ most. Size must be a power of two for the tiles
  // to fit.
  for (int s = 2; s <= size; s *= 2) {
    const int half = s / 2;
    const int quadrant[4] = {a, b + ((a - b) * 2) / 4, b - (b - a) / 4, b + ((a - b) * 3) / 4};
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int q = (y % s >= half ? 2 : 0) + (x % s >= half ? 1 : 0);
        sums[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] +=
            quadrant[q];
      }
    }
    b = (b - a) / 4;
    // The low bound went into the sums in the first pass; later passes add only offsets.
    a = 0;
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    // Adds half of the remaining step to centre the values in the range. For size 2 with bounds 0
    // and 64 the sums 0, 32, 48, 16 become 8, 40, 56, 24.
    int v = sums[i] + (b - a) / 2;
    if (v > 255 || v < 0) v = 255;
    // Intensity and alpha get the same value.
    cells[i] = static_cast<uint16_t>(v | v << 8);
  }
}

bool TextureSourceProcFactory::Check(const char* name) {
  ProcTexName parsed;
  // Tests the form of the name only. "#(argb,8,8,1)color(x)" passes here, yet Create returns null
  // for it.
  return ParseProcTexName(name, parsed) != ProcTexType::Invalid;
}

bool TextureSourceProcFactory::PreloadHeader(
    const char*, RequestableObject* request,
    std::unique_ptr<RequestableObject::RequestContext> context) {
  // Nothing has to be loaded, so the request is completed within this call. The context is freed
  // on return, so the pointer handed over is valid only during RequestDone.
  if (request != nullptr) request->RequestDone(context.get(), false);
  return true;
}

std::unique_ptr<ITextureSource> TextureSourceProcFactory::Create(const char* name,
                                                                 PacLevelMem* levels,
                                                                 int maxLevels) {
  ProcTexName parsed;
  const ProcTexType kind = ParseProcTexName(name, parsed);
  if (kind == ProcTexType::Invalid) return nullptr;
  std::unique_ptr<ITextureSource> source = CreateProceduralTexture(kind, parsed);
  // Init fills the caller's level headers, so they match the source only when the result is not
  // null.
  if (source == nullptr || !source->Init(levels, maxLevels)) return nullptr;
  return source;
}

int32_t TextureSourceProcFactory::GetUsageClass(const char* name) {
  ProcTexName parsed;
  const ProcTexType kind = ParseProcTexName(name, parsed);
  if (kind == ProcTexType::Invalid) return 0;
  // The class is fixed in the constructor, so a source without Init is enough and no pixels are
  // made. A bad name or bad arguments give 0.
  const std::unique_ptr<ITextureSource> source = CreateProceduralTexture(kind, parsed);
  return source != nullptr ? source->GetUsageClass() : 0;
}

int32_t TextureSourceProcFactory::GetKindCode(const char* name) {
  ProcTexName parsed;
  const ProcTexType kind = ParseProcTexName(name, parsed);
  // Failures answer 7, the same code that TextureSourcePacBase gives for its files.
  if (kind == ProcTexType::Invalid) return 7;
  const std::unique_ptr<ITextureSource> source = CreateProceduralTexture(kind, parsed);
  return source != nullptr ? source->GetKindCode() : 7;
}
