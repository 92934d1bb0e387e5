#pragma once
// Value blocks of reflected properties: one heap block per value, laid out
// by the property's type code. Codes 1 to 15 are single values, 128 plus a
// code an array of that kind:
//
//   1 Float 4 bytes, 2 Vector2 8, 3 Vector3 12, 4 Vector4 16, 5 Matrix44 64
//   (identity), 6 Matrix34 48 (identity rows), 7 Color 16, 8 Int 4, 10 Bool 1,
//   11 String (a ShortString handle), 12 plain 8 bytes, 13 plain 4 bytes,
//   14 Object (an Item holding one reference), 15 ResourceName (a
//   ResourceNameRef holding one reference); arrays are a PropertyArray.
//
// Codes 9, 137, 141 and codes above 142 hold nothing: creating a value for
// them gives null. A block owns what it points to: freeing it releases
// strings, object references, names and array elements.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace zrn {

// Type codes of property definitions. 128 + a code is an array of that kind.
enum PropertyType : int32_t {
  kPropertyFloat = 1,
  kPropertyVector2 = 2,
  kPropertyVector3 = 3,
  kPropertyVector4 = 4,
  kPropertyMatrix44 = 5,
  kPropertyMatrix34 = 6,
  kPropertyColor = 7,
  kPropertyInt = 8,
  kPropertyTexture = 9,
  kPropertyBool = 10,
  kPropertyString = 11,
  kPropertyHandle = 12,
  kPropertyPlain4 = 13,
  kPropertyObject = 14,
  kPropertyResourceName = 15,
  kPropertyArray = 128,
};

using PropertyVector2 = std::array<float, 2>;
using PropertyVector3 = std::array<float, 3>;
using PropertyVector4 = std::array<float, 4>;
using PropertyColor = std::array<float, 4>;
// Three rows of four.
using PropertyMatrix34 = std::array<float, 12>;
// Four rows of four.
using PropertyMatrix44 = std::array<float, 16>;

// The value of an array code: its elements, laid out like single values of
// the element kind.
struct PropertyArray {
  uint32_t count = 0;
  void* elements = nullptr;
  uint32_t capacity = 0;
};

constexpr bool IsPropertyArrayCode(int32_t code) {
  return code > kPropertyArray;
}

// The block size of the code, 0 for codes without storage.
uint32_t PropertyValueSize(int32_t code);
// The element size of an array code, 0 for codes without an array form.
uint32_t PropertyArrayElementSize(int32_t arrayCode);

// Writes the initial contents into a block of PropertyValueSize(code) bytes;
// false, nothing written, for codes without storage.
bool PropertyValueInit(void* block, int32_t code);
// A new block with the initial contents, or null.
void* PropertyValueCreate(int32_t code);
// A new block read from the text (null text reads as empty), or null:
// numbers with atof / atol, up to n numbers for vectors and colours, the
// identity for matrices whatever the text, Bool true for exactly "1" or
// "true", String the text, ResourceName FromName of the text; code 13 has
// no text form (null), the rest their initial contents.
void* PropertyValueFromText(int32_t code, const char* text);
// A new block holding a copy of the value: texts copied, object and name
// references added, arrays with their own exactly sized element buffer.
void* PropertyValueCopy(int32_t code, const void* source);
// Releases what the value owns, then frees the block; null does nothing.
void PropertyValueFree(int32_t code, void* block);

// A decimal integer from the start of the text (0 for none), saturated to
// 32 bits rather than wrapped.
int32_t PropertyIntFromText(const char* text);

// Reads up to count numbers from the start of the text into out (each may
// be followed by one white-space character); the rest keep their contents.
// Answers how many were read.
uint32_t ReadPropertyFloats(const char* text, float* out, uint32_t count);

// Reads a vector kind's numbers (Vector2, Vector3, Vector4, Color) from the
// text into its block; false, with the block untouched, for any other kind.
bool ReadPropertyVector(int32_t code, const char* text, void* block);

// Appends one element with the kind's initial contents (a Matrix44's fourth
// row (0, 0, 0, 1)) and answers it; null for codes without an array form.
// The buffer grows to capacity * 2 + 1.
void* PropertyArrayAppend(PropertyArray& array, int32_t arrayCode);
// Element i of the array (no check).
inline void* PropertyArrayElement(const PropertyArray& array, int32_t arrayCode, uint32_t i) {
  return static_cast<unsigned char*>(array.elements) +
         static_cast<size_t>(i) * PropertyArrayElementSize(arrayCode);
}

// A value block with its code, freed when the holder goes.
class OwnedPropertyValue {
 public:
  OwnedPropertyValue() = default;
  // Takes over the block.
  OwnedPropertyValue(int32_t code, void* block) : code_(code), block_(block) {}
  OwnedPropertyValue(OwnedPropertyValue&& other) noexcept
      : code_(other.code_), block_(std::exchange(other.block_, nullptr)) {}
  OwnedPropertyValue& operator=(OwnedPropertyValue&& other) noexcept {
    if (this != &other) {
      Reset();
      code_ = other.code_;
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  OwnedPropertyValue(const OwnedPropertyValue&) = delete;
  OwnedPropertyValue& operator=(const OwnedPropertyValue&) = delete;
  ~OwnedPropertyValue() { Reset(); }

  static OwnedPropertyValue FromText(int32_t code, const char* text) {
    return OwnedPropertyValue(code, PropertyValueFromText(code, text));
  }

  void Reset() {
    PropertyValueFree(code_, block_);
    block_ = nullptr;
  }
  int32_t Code() const { return code_; }
  void* Block() { return block_; }
  const void* Block() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  int32_t code_ = 0;
  void* block_ = nullptr;
};

}  // namespace zrn
