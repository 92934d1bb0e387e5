#pragma once
// Curves of emitter parameters: keys over a particle's life or over the
// effect's time, evaluated as a Catmull-Rom spline through the keys, and
// the forms the simulation and the renderer read instead of evaluating the
// spline per particle: a constant or a table of 32 samples, and rows of 256
// texels with one byte per channel.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "core/zrn/property_value.h"

namespace zrn {

// (time, value).
using CurveKey2 = PropertyVector2;
// (time, red, green, blue).
using CurveKey4 = PropertyVector4;

// The points of one curve of the keyword form of a .ptc file.
struct PointList {
  static constexpr uint32_t kCapacity = 32;
  uint32_t count = 0;
  std::array<CurveKey2, kCapacity> points{};

  std::span<const CurveKey2> Points() const { return {points.data(), count}; }
};

// 32 samples at i / 32, each in [0, 1].
inline constexpr uint32_t kCurveSamples = 32;
using CurveTable = std::array<float, kCurveSamples>;

// A sampled curve: a table, or a constant when the curve needs none.
struct SampledCurve {
  std::unique_ptr<CurveTable> table;
  float constant = 1;
};

// Texels of a parameter row, four bytes each.
inline constexpr uint32_t kRowTexels = 256;
inline constexpr uint32_t kRowBytes = kRowTexels * 4;

CurveKey2 MakeKey(float time, float value);

// p1 + the spline towards p2 at u, for one component.
float CatmullRom(float u, float p0, float p1, float p2, float p3);

// The curve at x (0 to 1). Two keys blend linearly in x whatever their
// times; one key, or x not above 0, gives the first; x from 1 on the last.
// Past the last key's time the last key holds. An empty curve gives zeros.
CurveKey2 EvalCurve2(std::span<const CurveKey2> keys, float x);
CurveKey4 EvalCurve4(std::span<const CurveKey4> keys, float x);
// The value alone; 0 for an empty list.
float EvalPointList(const PointList& list, float x);

// At most one key, or every value equal to the first's (values that are
// not numbers count as equal).
bool IsConstantCurve2(std::span<const CurveKey2> keys);
// The same over red, green and blue.
bool IsConstantCurve4(std::span<const CurveKey4> keys);

// No key: the constant is the default key's value (its second number); one
// key or two of equal value: that value; otherwise a table sampled at i / 32
// (so never at 1).
SampledCurve SampleCurve32(std::span<const CurveKey2> keys, const CurveKey4& defaultKey);
// A reader's sample at position p (0 <= p <= 31), interpolated.
float ReadCurveTable(const CurveTable& table, float p);

// Writes one byte of every texel of the row (kRowBytes bytes): texel i is
// the curve at i / 255, clamped to [0, 1] and scaled to 255.
// With no key, the default key's value (its second number) throughout.
void BakeCurveChannel(uint8_t* row, uint32_t channel, std::span<const CurveKey2> keys,
                      const CurveKey4& defaultKey);
// Writes bytes 0 to 2 (red, green, blue) of every texel; byte 3 is left to
// the alpha channel. With no key, the default key's second to fourth
// numbers give red, green and blue.
void BakeColorCurve(uint8_t* row, std::span<const CurveKey4> keys, const CurveKey4& defaultKey);

// Whether key is in the ascending array; index is where it would be
// inserted when it is not.
bool SortedArrayFindIndexFloat(const float* array, uint32_t count, float key, uint32_t& index);

// The keys of a curve property's array (element codes 2 and 4).
std::span<const CurveKey2> CurveKeys2(const PropertyArray* array);
std::span<const CurveKey4> CurveKeys4(const PropertyArray* array);

}  // namespace zrn
