// Arbitrary key arrays through the network's factory of engine state
// interpolators: the first byte is the key count (up to 64), then per key
// four quaternion floats, three position floats and a 32-bit time, in any
// order of times (equal ones too); the rest are the times asked. Nothing
// may crash or read outside the keys, a time at or before the first key
// answers the first key's position exactly, one after every key the last
// key's, and finite keys of ascending times give finite results.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_state_interpolator.h"
#include "fuzz/support/fuzz_entry.h"

namespace state_interpolator_fuzz {

constexpr size_t kKeyBytes = 7 * sizeof(float) + sizeof(int32_t);

template <class T>
T Read(const uint8_t*& data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  data += sizeof(T);
  return value;
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The same bits: a key's own value, NaN included.
bool Same(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// Small enough that no blend of two overflows.
bool Moderate(float value) {
  return std::abs(value) < 1e30f;
}

}  // namespace state_interpolator_fuzz

extern "C" int VORN_FUZZ_ENTRY(state_interpolator_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  using namespace state_interpolator_fuzz;
  if (size < 1) return 0;
  const size_t count = std::min<size_t>(data[0] % 65, (size - 1) / kKeyBytes);
  const uint8_t* at = data + 1;
  std::vector<Quaternion> orientations;
  std::vector<Vector3> positions;
  std::vector<int32_t> times;
  bool finite = true;
  bool ascending = true;
  for (size_t i = 0; i < count; ++i) {
    Quaternion q;
    q.x = Read<float>(at);
    q.y = Read<float>(at);
    q.z = Read<float>(at);
    q.w = Read<float>(at);
    Vector3 p;
    p.x = Read<float>(at);
    p.y = Read<float>(at);
    p.z = Read<float>(at);
    const int32_t time = Read<int32_t>(at);
    finite = finite && Moderate(p.x) && Moderate(p.y) && Moderate(p.z) && std::abs(q.x) < 1e6f &&
             std::abs(q.y) < 1e6f && std::abs(q.z) < 1e6f && std::abs(q.w) < 1e6f;
    ascending = ascending && (times.empty() || time > times.back());
    orientations.push_back(q);
    positions.push_back(p);
    times.push_back(time);
  }
  const std::unique_ptr<StateInterpolator> interpolator =
      MakeEngineStateInterpolator(orientations, positions, times);
  if (count == 0) {
    if (interpolator != nullptr) std::abort();
    return 0;
  }
  if (interpolator == nullptr) std::abort();
  std::vector<int32_t> asked{INT32_MIN, INT32_MAX, times.front(), times.back()};
  const uint8_t* const end = data + size;
  while (end - at >= static_cast<ptrdiff_t>(sizeof(int32_t))) asked.push_back(Read<int32_t>(at));
  for (const int32_t time : asked) {
    Matrix3 orientation;
    Vector3 position;
    interpolator->Evaluate(time, orientation, position);
    if (ascending && time <= times.front() && !Same(position, positions.front())) std::abort();
    if (ascending && time > times.back() && !Same(position, positions.back())) std::abort();
    if (ascending && finite && !Finite(position)) std::abort();
  }
  return 0;
}
