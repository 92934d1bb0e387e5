/*
 * Renders script values as bounded text. ValueToText works out where the bytes lie and how many
 * elements there are, then formats each element into a local piece and hands it to BoundedText,
 * returning as soon as one is refused. A single value and a static array share that loop. Class
 * references go through InstanceToText, which asks the context about a pointer before reading
 * through it.
 */
#include "src/script/vm/value_printer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

namespace zrn {

namespace {

// Appends pieces while they fit; the first piece that does not ends the
// text for good.
class BoundedText {
 public:
  BoundedText(char* buffer, size_t size, size_t reserve)
      : buffer_(buffer), size_(size), reserve_(reserve) {
    if (size_ != 0) buffer_[0] = '\0';
  }
  // The sum counts the terminator and one spare byte: with size 16 and no reserve the text can
  // reach 14 characters, and a piece leading to 15 is refused whole. full_ then keeps out shorter
  // later pieces too, so the text never has a gap in the middle.
  bool Append(const char* piece) {
    if (full_) return false;
    const size_t length = std::strlen(piece);
    if (used_ + length + 2 + reserve_ > size_) {
      full_ = true;
      return false;
    }
    std::memcpy(buffer_ + used_, piece, length + 1);
    used_ += length;
    return true;
  }
  size_t Used() const { return used_; }

 private:
  char* buffer_;
  size_t size_;
  size_t reserve_;
  size_t used_ = 0;
  bool full_ = false;
};

uint32_t Low32(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

// The liveness test has to come before GetClass: a pointer the context does not report as live is
// printed without being dereferenced. A live instance that has no class also prints as INVALID.
void InstanceToText(const ScriptContext& context, char* buffer, size_t size,
                    const Instance* instance) {
  if (size == 0) return;
  if (instance == nullptr) {
    std::snprintf(buffer, size, "NULL");
  } else if (context.IsLiveInstance(instance) && instance->GetClass() != nullptr) {
    std::snprintf(buffer, size, "%s<%x>", instance->GetClass()->Name(), Low32(instance));
  } else {
    std::snprintf(buffer, size, "INVALID");
  }
}

void ValueToText(const ScriptContext& context, const Variable& variable, char* buffer, size_t size,
                 bool withTypeName, bool withVariableName) {
  if (buffer == nullptr || size == 0) return;
  // A name starting with '@' is left out even when names are asked for.
  const bool named = withVariableName && variable.name != nullptr && variable.name[0] != '@';
  // Room kept for the name and " = " while the type name is written.
  BoundedText text(buffer, size, 0);
  const VarType* const type = VarType::GetTypeInfo(variable);
  char piece[512];
  if (withTypeName) {
    std::snprintf(piece, sizeof piece, "%s ", type != nullptr ? type->Name() : "?");
    if (!text.Append(piece)) return;
  }
  if (named) {
    if (!text.Append(variable.name) || !text.Append(" = ")) return;
  }
  if (withTypeName) {
    // Pads the lead to 14 characters: a type named int and a variable x give "int x = ", 8
    // characters, so 6 spaces follow. A longer lead gets none.
    while (text.Used() < 14) {
      if (!text.Append(" ")) return;
    }
  }
  const bool array = variable.IsStaticArray();
  const uint16_t kind = variable.Kind();
  uint32_t count = 1;
  // A single value is read from the variable itself; for an array this is replaced by the block
  // its pointer refers to.
  const uint8_t* values = reinterpret_cast<const uint8_t*>(&variable.value);
  if (array) {
    // A second dimension of 0 counts as 1, so 4 and 0 give 4 elements.
    count = static_cast<uint32_t>(variable.dim1) * (variable.dim2 == 0 ? 1u : variable.dim2);
    // Vector dimensions count floats, so a product of 6 means 2 vectors.
    if (kind == kKindVector) count /= 3;
    values = static_cast<const uint8_t*>(variable.value.p);
    // The 16 digits hold just the low 32 bits of the address, so the upper 8 are zeros.
    std::snprintf(piece, sizeof piece, count != 0 ? "0x%016x {" : "0x%016x",
                  Low32(variable.value.p));
    if (!text.Append(piece)) return;
    // A vector without storage still prints its one element as "null".
    if (values == nullptr && kind != kKindVector) count = 0;
  }
  const bool resourceArray = array && type != nullptr && strcasecmp(type->Name(), "vobject") == 0;
  const uint32_t valueSize = kind == kKindVector ? 12u : (type != nullptr ? type->ValueSize() : 4u);
  for (uint32_t i = 0; i < count; ++i) {
    if (i != 0 && !text.Append(",")) return;
    const uint8_t* const at =
        values != nullptr && array ? values + static_cast<size_t>(i) * valueSize : values;
    switch (kind) {
      case kKindInt:
        if (resourceArray) {
          // Resource names are not kept by this server.
          std::snprintf(piece, sizeof piece, "%s", LoadValue<int32_t>(at) == 0 ? "NULL" : "''");
        } else {
          std::snprintf(piece, sizeof piece, "%d", LoadValue<int32_t>(at));
        }
        break;
      case kKindFloat:
        std::snprintf(piece, sizeof piece, "%g", static_cast<double>(LoadValue<float>(at)));
        break;
      case kKindVector: {
        // Array elements lie inline, 12 bytes apart, while a single vector's value is a pointer to
        // its three floats.
        const float* const components = array ? reinterpret_cast<const float*>(at)
                                              : static_cast<const float*>(variable.value.p);
        if (components == nullptr) {
          std::snprintf(piece, sizeof piece, "null");
        } else {
          float xyz[3];
          std::memcpy(xyz, components, sizeof xyz);
          std::snprintf(piece, sizeof piece, "<%g,%g,%g>", static_cast<double>(xyz[0]),
                        static_cast<double>(xyz[1]), static_cast<double>(xyz[2]));
        }
        break;
      }
      case kKindString: {
        const char* const value = LoadValue<const char*>(at);
        std::snprintf(piece, sizeof piece, "'%s'", value != nullptr ? value : "");
        break;
      }
      case kKindClass: {
        void* pointer = LoadValue<void*>(at);
        // A counted reference stores a tracker, not the instance, so the pointer must go through
        // Target() first; once the object is gone that gives null and the text is NULL. The
        // context's This and Super variables are told apart by address and hold the instance
        // pointer directly, so treating them as trackers would misread the object.
        const bool counted = VarType::IsStrongClassRef(variable) && &variable != context.This() &&
                             &variable != context.Super();
        const Instance* instance = static_cast<const Instance*>(pointer);
        if (counted && pointer != nullptr) {
          WeakPtrBase* const target = static_cast<WeakPtrTracker*>(pointer)->Target();
          instance = dynamic_cast<const Instance*>(target);
        }
        InstanceToText(context, piece, sizeof piece, instance);
        break;
      }
      case kKindTypename: {
        const auto* const named_type = LoadValue<const VarType*>(at);
        std::snprintf(piece, sizeof piece, "%s",
                      named_type != nullptr ? named_type->Name() : "NULL");
        break;
      }
      default:
        std::snprintf(piece, sizeof piece, "'%x'", LoadValue<uint32_t>(at));
        break;
    }
    if (!text.Append(piece)) return;
  }
  // Not reached when an element was refused, so a cut list has no closing brace.
  if (array && count != 0) text.Append("}");
}

}  // namespace zrn
