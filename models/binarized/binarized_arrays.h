#pragma once
// The array framings of binarized model files, each one routine for both
// directions. A counted array is its count and then its elements as one
// block (compressed when asked and the block is 1,024 bytes or more);
// arrays of 32-bit integers store each element on its own and are never
// compressed. A condensed array is its logical count, a byte saying whether
// it is condensed, then either the one value or the block. Writing never
// condenses: callers condense uniform arrays first.
//
// Reading checks every count before anything is allocated: a negative
// count, one above the caller's limit, or a block that cannot fit in the
// bytes left (raw blocks exactly, compressed ones at the coders' best
// ratio) fails the read with a reason; the target is left empty.

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "banks/serialize_bin_stream.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "models/condensed_array.h"

namespace binarized {

// The most elements of a per-vertex or index array: vertex and face
// indices are 16-bit.
inline constexpr int32_t kMaxElements = 65535;
// Texts in model files end within this many bytes.
inline constexpr int32_t kMaxStringLength = 64 * 1024;

// What a model read keeps beside its stream: the first reason a read
// failed, for the report naming the file.
struct ReadContext {
  RString reason;
};

// Sets the stream's decoding error and, with a read context installed, the
// first reason.
void FailFormat(SerializeBinStream& stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline bool Failed(const SerializeBinStream& stream) { return stream.GetError() != LSOK; }

// Whether a block of count elements of elementSize bytes can be read from
// what is left: raw blocks by their size, compressed ones by the least the
// coders store for them.
bool BlockFits(const SerializeBinStream& stream, int32_t count, int32_t elementSize, bool compressed);
// Reads a count and checks it against the limit and the bytes left; false
// (the stream failed) otherwise. what names the array in the reason.
bool ReadCount(SerializeBinStream& stream, int32_t& count, int32_t limit, int32_t elementSize, bool compressed,
               const char* what);

inline void TransferVector3(SerializeBinStream& stream, Vector3& v) {
  stream.Transfer(v.x);
  stream.Transfer(v.y);
  stream.Transfer(v.z);
}

// Strings stop at kMaxStringLength with an error.
void TransferString(SerializeBinStream& stream, RString& text);
void TransferInternedString(SerializeBinStream& stream, InternedString& text);

template <class T>
void TransferCounted(SerializeBinStream& stream, AutoArray<T>& array, bool compressed, int32_t limit,
                     const char* what) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr int32_t size = static_cast<int32_t>(sizeof(T));
  if (stream.IsSaving()) {
    int32_t count = array.Size();
    stream.Transfer(count);
    stream.TransferBuffer(array.Data(), count * size, compressed);
    return;
  }
  array.Clear();
  int32_t count = 0;
  if (!ReadCount(stream, count, limit, size, compressed, what)) return;
  array.Resize(count);
  stream.TransferBuffer(array.Data(), count * size, compressed);
  if (Failed(stream)) array.Clear();
}

// 32-bit integers, each on its own, never compressed.
void TransferIntArray(SerializeBinStream& stream, AutoArray<int32_t>& array, int32_t limit, const char* what);

template <class T>
void TransferCondensed(SerializeBinStream& stream, CondensedArray<T>& array, bool compressed, int32_t limit,
                       const char* what) {
  static_assert(std::is_trivially_copyable_v<T>);
  constexpr int32_t size = static_cast<int32_t>(sizeof(T));
  if (stream.IsSaving()) {
    int32_t count = array.Size();
    stream.Transfer(count);
    if (array.IsCondensed() || (array.Size() > 0 && array.PlainArray().Size() == 0)) {
      int32_t one = 1;
      stream.TransferBinary(&one, 1);
      T value = array.CondensedValue();
      stream.TransferBinary(&value, size);
    } else {
      int32_t zero = 0;
      stream.TransferBinary(&zero, 1);
      stream.TransferBuffer(array.PlainArray().Data(), count * size, compressed);
    }
    return;
  }
  array.Clear();
  int32_t count = 0;
  stream.Transfer(count);
  if (Failed(stream)) return;
  if (count < 0 || count > limit) {
    FailFormat(stream, "%s: count %d outside 0 to %d", what, count, limit);
    return;
  }
  uint8_t condensed = 0;
  stream.TransferBinary(&condensed, 1);
  if (condensed == 1) {
    T value{};
    stream.TransferBinary(&value, size);
    if (!Failed(stream)) array.SetCondensed(value, count);
    return;
  }
  if (condensed != 0) {
    FailFormat(stream, "%s: condensed flag %d", what, condensed);
    return;
  }
  if (!BlockFits(stream, count, size, compressed)) {
    FailFormat(stream, "%s: %d elements run past the end of the data", what, count);
    return;
  }
  array.PlainArray().Resize(count);
  stream.TransferBuffer(array.PlainArray().Data(), count * size, compressed);
  if (Failed(stream)) array.Clear();
}

}  // namespace binarized
