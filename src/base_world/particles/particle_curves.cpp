/*
 * Turns keyed curves into single values, 32-entry tables and bytes of a texel row. Evaluate is the
 * common path behind EvalCurve2, EvalCurve4 and EvalPointList; the sampling and baking functions
 * call these at steps along 0 to 1, except that SampleAscending walks keys in ascending time once
 * instead of searching them. Table entries and bytes pass through Unit, while evaluated values and
 * the constants of SampleCurve32 are not clamped. No state is kept between calls, and rows are
 * changed in place in the caller's memory.
 */
#include "src/base_world/particles/particle_curves.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace zrn {
namespace particle_curves {

// Clamped to [0, 1]; a value that is not a number reads as 0 so that the
// byte conversion after it stays defined.
float Unit(float value) {
  // The test is negated because NaN fails every comparison: written as value <= 0 it would let NaN
  // through, and the next line would turn it into 1.
  if (!(value > 0)) return 0;
  return value < 1 ? value : 1;
}

uint8_t UnitByte(float value) {
  // The conversion truncates: 0.5 becomes 127.5 and is stored as 127, and only a value of 1 or
  // more gives 255.
  return static_cast<uint8_t>(Unit(value) * 255);
}

// The shared steps of every curve evaluation over keys of N components,
// the first of them the time.
template <size_t N, typename Key>
std::array<float, N> Evaluate(std::span<const Key> keys, float x) {
  std::array<float, N> result{};
  const size_t count = keys.size();
  if (count == 0) return result;
  // The time component is blended too: keys (0.5, 2) and (0.9, 6) at x = 0.25 give (0.6, 3).
  if (count == 2) {
    for (size_t c = 0; c < N; ++c) result[c] = keys[0][c] + (keys[1][c] - keys[0][c]) * x;
    return result;
  }
  // Negated so that an x that is not a number takes the first key instead of entering the search.
  if (count == 1 || !(x > 0)) return keys[0];
  if (x >= 1) return keys[count - 1];
  size_t i = 0;
  for (; i < count; ++i) {
    // The last key's segment runs to 1, which is how that key holds after its time. The first
    // match wins, so an x equal to an inner key's time belongs to the segment ending there.
    const float boundary = i + 1 < count ? keys[i + 1][0] : 1.0f;
    if (keys[i][0] <= x && x <= boundary) break;
  }
  // No segment holds x, for example x = 0.1 with a first key at 0.3; the result is zeros.
  if (i == count) return result;
  if (i == count - 1) return keys[count - 1];
  const Key& p1 = keys[i];
  const Key& p2 = keys[i + 1];
  const float span = p2[0] - p1[0];
  // Two keys at the same time would divide by zero; dividing by 1 gives u = 0 instead, since x
  // equals that time.
  const float u = (x - p1[0]) / (span == 0 ? 1.0f : span);
  for (size_t c = 0; c < N; ++c) {
    // At either end the missing neighbour is extended in a straight line: values 1 and 3 give p0 =
    // -1.
    const float p0 = i > 0 ? keys[i - 1][c] : 2 * p1[c] - p2[c];
    const float p3 = i + 2 < count ? keys[i + 2][c] : 2 * p2[c] - p1[c];
    result[c] = CatmullRom(u, p0, p1[c], p2[c], p3);
  }
  return result;
}

bool Differs(float value, float first) {
  return value < first || value > first;
}

bool Ascending(std::span<const CurveKey2> keys) {
  // Equal times pass. A time that is not a number fails the negated test, which sends the curve to
  // the searching path.
  for (size_t i = 1; i < keys.size(); ++i)
    if (!(keys[i - 1][0] <= keys[i][0])) return false;
  return true;
}

// The samples of EvalCurve2 over keys in ascending time (three or more),
// with the segment walked along as the time grows instead of searched
// again for each sample, and the value alone computed. The first segment
// that holds a time is the one EvalCurve2 finds, and it never moves back.
void SampleAscending(std::span<const CurveKey2> keys, CurveTable& table) {
  const size_t count = keys.size();
  size_t i = 0;
  for (uint32_t s = 0; s < kCurveSamples; ++s) {
    const float x = static_cast<float>(s) * 0.03125f;
    float value = 0;
    if (!(x > 0)) {
      value = keys[0][1];
    } else {
      while (i < count && keys[i][0] <= x && !(x <= (i + 1 < count ? keys[i + 1][0] : 1.0f))) ++i;
      if (i == count || keys[i][0] > x) {
        value = 0;  // before the first key: no segment holds the time
      } else if (i == count - 1) {
        value = keys[count - 1][1];
      } else {
        const CurveKey2& p1 = keys[i];
        const CurveKey2& p2 = keys[i + 1];
        const float span = p2[0] - p1[0];
        const float u = (x - p1[0]) / (span == 0 ? 1.0f : span);
        const float p0 = i > 0 ? keys[i - 1][1] : 2 * p1[1] - p2[1];
        const float p3 = i + 2 < count ? keys[i + 2][1] : 2 * p2[1] - p1[1];
        value = CatmullRom(u, p0, p1[1], p2[1], p3);
      }
    }
    table[s] = Unit(value);
  }
}

// Sets the bytes of every texel of the row that the mask selects to those
// of the value, a whole texel a step.
void FillTexelBytes(uint8_t* row, uint32_t mask, uint32_t value) {
  static_assert(std::endian::native == std::endian::little, "byte c of a texel is bits 8c");
  for (uint32_t i = 0; i < kRowTexels; ++i) {
    uint32_t texel;
    // Copying through memcpy puts no alignment demand on the row, which is a plain byte pointer.
    std::memcpy(&texel, row + i * 4, 4);
    texel = (texel & ~mask) | (value & mask);
    std::memcpy(row + i * 4, &texel, 4);
  }
}

}  // namespace particle_curves

using particle_curves::Evaluate;
using particle_curves::FillTexelBytes;
using particle_curves::UnitByte;

CurveKey2 MakeKey(float time, float value) {
  return CurveKey2{time, value};
}

// Gives p1 at u = 0 and p2 at u = 1; p0 and p3 only set the slopes there. The curve can leave the
// range of its keys: 0, 1, 1, 0 at u = 0.5 gives 1.125, so samples need the clamp in Unit.
float CatmullRom(float u, float p0, float p1, float p2, float p3) {
  const float u2 = u * u;
  const float u3 = u2 * u;
  return 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u2 +
                 (3 * p1 - p0 - 3 * p2 + p3) * u3);
}

CurveKey2 EvalCurve2(std::span<const CurveKey2> keys, float x) {
  return Evaluate<2>(keys, x);
}

CurveKey4 EvalCurve4(std::span<const CurveKey4> keys, float x) {
  return Evaluate<4>(keys, x);
}

float EvalPointList(const PointList& list, float x) {
  return Evaluate<2>(list.Points(), x)[1];
}

// With no keys the loop body never runs, so keys[0] is not touched.
bool IsConstantCurve2(std::span<const CurveKey2> keys) {
  for (const CurveKey2& key : keys)
    if (particle_curves::Differs(key[1], keys[0][1])) return false;
  return true;
}

bool IsConstantCurve4(std::span<const CurveKey4> keys) {
  for (const CurveKey4& key : keys)
    for (size_t c = 1; c < 4; ++c)
      if (particle_curves::Differs(key[c], keys[0][c])) return false;
  return true;
}

SampledCurve SampleCurve32(std::span<const CurveKey2> keys, const CurveKey4& defaultKey) {
  SampledCurve sampled;
  if (keys.empty()) {
    sampled.constant = defaultKey[1];
    return sampled;
  }
  // Exactly equal values: the table would hold one value throughout.
  if (keys.size() == 1 || (keys.size() == 2 && keys[0][1] == keys[1][1])) {
    sampled.constant = keys[0][1];
    return sampled;
  }
  sampled.table = std::make_unique<CurveTable>();
  // Two keys must take EvalCurve2 for its linear blend, which SampleAscending lacks. Unordered
  // keys need its search from the start, since the walk cannot step back.
  if (keys.size() == 2 || !particle_curves::Ascending(keys)) {
    for (uint32_t i = 0; i < kCurveSamples; ++i)
      (*sampled.table)[i] =
          particle_curves::Unit(EvalCurve2(keys, static_cast<float>(i) * 0.03125f)[1]);
  } else {
    particle_curves::SampleAscending(keys, *sampled.table);
  }
  return sampled;
}

float ReadCurveTable(const CurveTable& table, float p) {
  if (!(p > 0)) return table[0];
  // Returning here keeps s + 1 within the table. Below it, p = 2.25 gives three quarters of entry
  // 2 and one quarter of entry 3.
  if (p >= kCurveSamples - 1) return table[kCurveSamples - 1];
  const auto s = static_cast<uint32_t>(p);
  return table[s] + (table[s + 1] - table[s]) * (p - static_cast<float>(s));
}

void BakeCurveChannel(uint8_t* row, uint32_t channel, std::span<const CurveKey2> keys,
                      const CurveKey4& defaultKey) {
  // Wraps the channel to 0 to 3, so the writes stay inside their own texel.
  channel &= 3;
  if (keys.size() <= 1) {
    const float value = keys.empty() ? defaultKey[1] : keys[0][1];
    FillTexelBytes(row, 0xFFu << (8 * channel), uint32_t{UnitByte(value)} << (8 * channel));
    return;
  }
  for (uint32_t i = 0; i < kRowTexels; ++i)
    row[i * 4 + channel] = UnitByte(EvalCurve2(keys, static_cast<float>(i) * 0.003921569f)[1]);
}

void BakeColorCurve(uint8_t* row, std::span<const CurveKey4> keys, const CurveKey4& defaultKey) {
  if (keys.size() <= 1) {
    const CurveKey4& colour = keys.empty() ? defaultKey : keys[0];
    const uint32_t rgb = uint32_t{UnitByte(colour[1])} | uint32_t{UnitByte(colour[2])} << 8 |
                         uint32_t{UnitByte(colour[3])} << 16;
    // The mask leaves byte 3 as it was, so colour and alpha can be baked in either order.
    FillTexelBytes(row, 0x00FFFFFFu, rgb);
    return;
  }
  for (uint32_t i = 0; i < kRowTexels; ++i) {
    const CurveKey4 colour = EvalCurve4(keys, static_cast<float>(i) * 0.003921569f);
    for (uint32_t c = 0; c < 3; ++c) row[i * 4 + c] = UnitByte(colour[c + 1]);
  }
}

bool SortedArrayFindIndexFloat(const float* array, uint32_t count, float key, uint32_t& index) {
  index = 0;
  if (count == 0) return false;
  if (key > array[count - 1]) {
    index = count;
    return false;
  }
  // A key below the first element, or one that is not a number, ends here with index 0.
  if (!(key >= array[0])) return false;
  // In 64 bits the sum lo + hi cannot wrap for any 32-bit count. For {1, 3, 5} and key 4, the
  // search passes 3, sets index to 2, then stops below 5 and returns false.
  int64_t lo = 0;
  int64_t hi = static_cast<int64_t>(count) - 1;
  while (hi >= lo) {
    const int64_t mid = (lo + hi) / 2;
    const float element = array[mid];
    if (element > key) {
      hi = mid - 1;
    } else if (element == key) {
      return true;
    } else {
      lo = mid + 1;
      index = static_cast<uint32_t>(lo);
    }
  }
  return false;
}

// The span views the array's own memory and is valid only while that lives. A null or empty array
// gives an empty span, which the samplers answer with the default key.
std::span<const CurveKey2> CurveKeys2(const PropertyArray* array) {
  if (array == nullptr || array->count == 0) return {};
  return {static_cast<const CurveKey2*>(array->elements), array->count};
}

std::span<const CurveKey4> CurveKeys4(const PropertyArray* array) {
  if (array == nullptr || array->count == 0) return {};
  return {static_cast<const CurveKey4*>(array->elements), array->count};
}

}  // namespace zrn
