#pragma once
// Random values of every data type, each in the range its method is made
// for, for the round-trip and size checks of the codec tests.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/strings/rstring.h"
#include "network/formats/network_data_type.h"
#include "network/formats/network_string_tables.h"
#include "network/formats/network_value_types.h"

namespace vorn::test {

// Types whose encoded size is exact rather than a fixed figure or an estimate.
bool IsExactlySized(NetworkDataType type);

// The value range a float method is made for, and half its step; all zero
// for raw bits.
struct FloatRange {
  double low, high, halfStep;
};
FloatRange RangeOf(NetworkCompression method);

class ValueMaker {
 public:
  explicit ValueMaker(uint32_t seed) : random_(seed) {}

  int Count(int most) { return Uniform(0, most); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  uint32_t Bits() { return static_cast<uint32_t>(random_()); }
  int32_t Int() {
    // Small and large magnitudes both matter for the variable-length forms.
    const int shift = Uniform(0, 31);
    return static_cast<int32_t>(Bits()) >> shift;
  }
  int64_t Int64() {
    return static_cast<int64_t>((uint64_t{Bits()} << 32) | Bits()) >> Uniform(0, 63);
  }

  float Float(NetworkCompression method) {
    const FloatRange range = RangeOf(method);
    if (range.halfStep == 0.0) {
      const uint32_t bits = Bits();
      float value;
      std::memcpy(&value, &bits, 4);
      return value;
    }
    return static_cast<float>(
        std::uniform_real_distribution<double>(range.low, range.high)(random_));
  }

  RString Text(NetworkCompression method) {
    switch (Uniform(0, 3)) {
      case 0:
        return RString(
            NetworkFrequentStrings().GetName(Uniform(0, kNetworkFrequentStringCount - 1)).CStr());
      case 1:
        return RString(
            NetworkActionNames().GetName(Uniform(0, kNetworkActionNameCount - 1)).CStr());
      default: {
        std::string text(static_cast<size_t>(Count(12)), 'x');
        for (char& c : text) c = static_cast<char>(Uniform(1, 127));
        return RString(text.c_str());
      }
    }
  }

  NetworkRef Ref() { return {Int(), Int64()}; }

  Vector3 Vector(NetworkCompression method) {
    if (method == NetworkCompression::UnitByte) {
      Vector3 v(Unit(), Unit(), Unit());
      return v.SquaredSize() > 1e-6f ? v.Normalized() : Vector3(0, 1, 0);
    }
    if (method == NetworkCompression::WorldPosition) {
      static constexpr float kScales[4] = {1.0f, 2.0f, 8.0f, 64.0f};
      const float s = kScales[Uniform(0, 3)];
      return {6400.0f + 6400.0f * s * Unit(), 500.0f + 500.0f * s * Unit(),
              6400.0f + 6400.0f * s * Unit()};
    }
    return {Float(NetworkCompression::None), Float(NetworkCompression::None),
            Float(NetworkCompression::None)};
  }

  Matrix3 Matrix(NetworkCompression method) {
    Matrix3 m;
    if (method == NetworkCompression::Orientation) {
      return Quaternion(Unit(), Unit(), Unit(), Unit() + 0.01f).Normalize().ToMatrix();
    }
    for (float& part : m.m) part = Float(NetworkCompression::None);
    return m;
  }

  // A random value of the type, in the range its method is made for.
  void Fill(NetworkDataType type, NetworkCompression method, void* value);

 private:
  float Unit() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_); }

  std::mt19937 random_;
};

}  // namespace vorn::test
