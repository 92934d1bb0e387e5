/*
 * Creates, parses, copies and frees property values held in untyped blocks whose layout is known
 * only from a type code. PropertyValueSize decides which codes have a value: size 0 makes the
 * creating functions answer null. A block comes from malloc and goes back through
 * PropertyValueFree with the code it was made with, since strings, objects, resource names and
 * arrays hold something to release. Array values are a PropertyArray header with a separate
 * element buffer, which PropertyArrayAppend grows.
 */
#include "core/zrn/property_value.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/zrn/module.h"
#include "core/zrn/resource_name_ref.h"
#include "core/zrn/short_string.h"

namespace zrn {
namespace {

// The first 12 floats also serve as the 3x4 identity: rows 1 0 0 0, 0 1 0 0 and 0 0 1 0.
constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The range tests depend on the numeric order of the type codes, so a code inserted between these
// bounds gains an array form.
bool HasArrayForm(int32_t element) {
  return (element >= kPropertyFloat && element <= kPropertyInt) ||
         (element >= kPropertyBool && element <= kPropertyHandle) || element == kPropertyObject;
}

void* Allocate(uint32_t size) {
  void* const block = std::malloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

ShortString& StringAt(void* block) {
  return *static_cast<ShortString*>(block);
}
const Item*& ObjectAt(void* block) {
  return *static_cast<const Item**>(block);
}
const ResourceNameRef*& NameAt(void* block) {
  return *static_cast<const ResourceNameRef**>(block);
}

// Releases what the elements own and the buffer itself.
void FreeArray(int32_t arrayCode, PropertyArray& array) {
  const int32_t element = arrayCode - kPropertyArray;
  const uint32_t size = PropertyArrayElementSize(arrayCode);
  auto* const bytes = static_cast<unsigned char*>(array.elements);
  for (uint32_t i = 0; i < array.count && bytes != nullptr; ++i) {
    void* const at = bytes + static_cast<size_t>(i) * size;
    if (element == kPropertyString) StringAt(at).~ShortString();
    if (element == kPropertyObject && ObjectAt(at) != nullptr) ObjectAt(at)->Release();
  }
  std::free(array.elements);
  array = PropertyArray{};
}

// The target is raw memory: a string is constructed there rather than assigned, and a copied
// object pointer takes its own reference.
void CopyElement(int32_t element, void* target, const void* source, uint32_t size) {
  if (element == kPropertyString) {
    new (target) ShortString(*static_cast<const ShortString*>(source));
  } else {
    std::memcpy(target, source, size);
    if (element == kPropertyObject && ObjectAt(target) != nullptr) ObjectAt(target)->AddRef();
  }
}

}  // namespace

// Pointer-like values count as 8 bytes, which presumes 64-bit pointers. For an array code the
// answer is the size of the header, not of its elements, and 0 when the element has no array form.
uint32_t PropertyValueSize(int32_t code) {
  switch (code) {
    case kPropertyFloat:
    case kPropertyInt:
    case kPropertyPlain4:
      return 4;
    case kPropertyVector2:
    case kPropertyString:
    case kPropertyHandle:
    case kPropertyObject:
    case kPropertyResourceName:
      return 8;
    case kPropertyVector3:
      return 12;
    case kPropertyVector4:
    case kPropertyColor:
      return 16;
    case kPropertyMatrix44:
      return 64;
    case kPropertyMatrix34:
      return 48;
    case kPropertyBool:
      return 1;
    default:
      return PropertyArrayElementSize(code) != 0 ? sizeof(PropertyArray) : 0;
  }
}

uint32_t PropertyArrayElementSize(int32_t arrayCode) {
  if (!IsPropertyArrayCode(arrayCode) || !HasArrayForm(arrayCode - kPropertyArray)) return 0;
  return PropertyValueSize(arrayCode - kPropertyArray);
}

// Expects raw memory: whatever the block held before is overwritten without being released. Zero
// bytes are the default for the codes the switch doesn't name.
bool PropertyValueInit(void* block, int32_t code) {
  const uint32_t size = PropertyValueSize(code);
  if (size == 0 || block == nullptr) return false;
  std::memset(block, 0, size);
  switch (code) {
    case kPropertyMatrix44:
      std::memcpy(block, kIdentity44, sizeof(kIdentity44));
      break;
    case kPropertyMatrix34:
      std::memcpy(block, kIdentity44, 12 * sizeof(float));
      break;
    case kPropertyString:
      new (block) ShortString();
      break;
    default:
      if (IsPropertyArrayCode(code)) new (block) PropertyArray();
      break;
  }
  return true;
}

void* PropertyValueCreate(int32_t code) {
  const uint32_t size = PropertyValueSize(code);
  if (size == 0) return nullptr;
  void* const block = Allocate(size);
  PropertyValueInit(block, code);
  return block;
}

// Reads leading digits and clamps to the 32-bit range: "12abc" gives 12, "abc" gives 0 and
// "3000000000" gives 2147483647.
int32_t PropertyIntFromText(const char* text) {
  if (text == nullptr) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Stops at the first text that isn't a number and leaves the remaining outputs untouched: "1 2;3"
// with a count of 3 writes 1 and 2 and answers 2.
uint32_t ReadPropertyFloats(const char* text, float* out, uint32_t count) {
  if (text == nullptr) return 0;
  const char* cursor = text;
  uint32_t read = 0;
  while (read < count && *cursor != '\0') {
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    // No progress means no number was found; without this exit the loop would store zeros until
    // count was reached.
    if (end == cursor) break;
    out[read++] = value;
    cursor = end;
    if (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
  }
  return read;
}

// True means the code is a vector or color, not that the text was complete. Components missing
// from the text keep what the block held, which is zero for a block fresh from
// PropertyValueCreate.
bool ReadPropertyVector(int32_t code, const char* text, void* block) {
  switch (code) {
    case kPropertyVector2:
    case kPropertyVector3:
    case kPropertyVector4:
    case kPropertyColor:
      ReadPropertyFloats(text, static_cast<float*>(block), PropertyValueSize(code) / sizeof(float));
      return true;
    default:
      return false;
  }
}

void* PropertyValueFromText(int32_t code, const char* text) {
  if (code == kPropertyPlain4) return nullptr;  // no text form
  void* const block = PropertyValueCreate(code);
  if (block == nullptr) return nullptr;
  const char* const source = text != nullptr ? text : "";
  if (ReadPropertyVector(code, source, block)) return block;
  switch (code) {
    case kPropertyFloat:
      *static_cast<float*>(block) = static_cast<float>(std::atof(source));
      break;
    case kPropertyInt:
      *static_cast<int32_t*>(block) = PropertyIntFromText(source);
      break;
    // Only the exact texts "1" and "true" count as true; "True" or "2" gives 0.
    case kPropertyBool:
      *static_cast<uint8_t*>(block) =
          std::strcmp(source, "1") == 0 || std::strcmp(source, "true") == 0 ? 1 : 0;
      break;
    case kPropertyString:
      StringAt(block).Assign(source, -1);
      break;
    case kPropertyResourceName:
      NameAt(block) = ResourceNameRef::FromName(source);
      break;
    default:  // matrices keep the identity; handles, objects and arrays start empty
      break;
  }
  return block;
}

// A null source yields the default value of the code. Otherwise the copy is independent: strings
// and array buffers are duplicated, while objects and resource names are shared with one more
// reference.
void* PropertyValueCopy(int32_t code, const void* source) {
  if (source == nullptr) return PropertyValueCreate(code);
  const uint32_t size = PropertyValueSize(code);
  if (size == 0) return nullptr;
  void* const block = Allocate(size);
  if (code == kPropertyString) {
    new (block) ShortString(*static_cast<const ShortString*>(source));
  } else if (IsPropertyArrayCode(code)) {
    const auto& from = *static_cast<const PropertyArray*>(source);
    auto* const to = new (block) PropertyArray();
    if (from.count != 0) {
      const uint32_t elementSize = PropertyArrayElementSize(code);
      to->elements = Allocate(from.count * elementSize);
      // The copy is sized to the count, not to the source's capacity: 3 elements in room for 7
      // become 3 in room for 3, so the next append grows it.
      to->capacity = from.count;
      for (uint32_t i = 0; i < from.count; ++i)
        CopyElement(code - kPropertyArray, PropertyArrayElement(*to, code, i),
                    PropertyArrayElement(from, code, i), elementSize);
      to->count = from.count;
    }
  } else {
    // The bytes carry the pointer over, and the added reference pays for the release that
    // PropertyValueFree makes for each copy.
    std::memcpy(block, source, size);
    if (code == kPropertyObject && ObjectAt(block) != nullptr) ObjectAt(block)->AddRef();
    if (code == kPropertyResourceName && NameAt(block) != nullptr) NameAt(block)->AddRef();
  }
  return block;
}

void PropertyValueFree(int32_t code, void* block) {
  if (block == nullptr) return;
  if (code == kPropertyString) StringAt(block).~ShortString();
  if (code == kPropertyObject && ObjectAt(block) != nullptr) ObjectAt(block)->Release();
  if (code == kPropertyResourceName && NameAt(block) != nullptr) NameAt(block)->Release();
  if (IsPropertyArrayCode(code) && PropertyArrayElementSize(code) != 0)
    FreeArray(code, *static_cast<PropertyArray*>(block));
  std::free(block);
}

// Answers the new element, already set to its default. The pointer holds only until a later append
// grows the buffer, since growing moves the elements to a new block.
void* PropertyArrayAppend(PropertyArray& array, int32_t arrayCode) {
  const uint32_t size = PropertyArrayElementSize(arrayCode);
  if (size == 0) return nullptr;
  const int32_t element = arrayCode - kPropertyArray;
  if (array.count == array.capacity) {
    // Capacity runs 0, 1, 3, 7, 15; the added one lets an empty array grow.
    const uint32_t capacity = array.capacity * 2 + 1;
    void* const grown = Allocate(capacity * size);
    for (uint32_t i = 0; i < array.count; ++i) {
      void* const from = PropertyArrayElement(array, arrayCode, i);
      void* const to = static_cast<unsigned char*>(grown) + static_cast<size_t>(i) * size;
      if (element == kPropertyString) {
        new (to) ShortString(std::move(StringAt(from)));
        StringAt(from).~ShortString();
      } else {
        // An object pointer moves with its reference, so the count stays as it is and the old
        // buffer is freed without releasing anything.
        std::memcpy(to, from, size);
      }
    }
    std::free(array.elements);
    array.elements = grown;
    array.capacity = capacity;
  }
  // The old count is the new element's index: with 3 elements it lands at index 3 and the count
  // becomes 4.
  void* const added = PropertyArrayElement(array, arrayCode, array.count++);
  PropertyValueInit(added, element);
  return added;
}

}  // namespace zrn
