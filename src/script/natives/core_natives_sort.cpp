// In-place sorting of the fixed-size arrays scripts pass.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/strings/c_string.h"
#include "src/script/natives/core_natives.h"
#include "src/script/vm/script_context.h"

namespace zrn::core_natives {
namespace {

int CompareInts(const void* a, const void* b) {
  int32_t left = 0;
  int32_t right = 0;
  std::memcpy(&left, a, sizeof left);
  std::memcpy(&right, b, sizeof right);
  return (left > right) - (left < right);
}

int CompareFloats(const void* a, const void* b) {
  float left = 0;
  float right = 0;
  std::memcpy(&left, a, sizeof left);
  std::memcpy(&right, b, sizeof right);
  if (left < right) return -1;
  return left > right ? 1 : 0;
}

int CompareTexts(const void* a, const void* b) {
  const char* left = nullptr;
  const char* right = nullptr;
  std::memcpy(&left, a, sizeof left);
  std::memcpy(&right, b, sizeof right);
  return StrICmp(left != nullptr ? left : "", right != nullptr ? right : "");
}

}  // namespace

void SortElements(void* elements, uint16_t kind, uint32_t count) {
  if (elements == nullptr || count < 2) return;
  switch (kind) {
    case kKindInt:
      std::qsort(elements, count, sizeof(int32_t), &CompareInts);
      break;
    case kKindFloat:
      std::qsort(elements, count, sizeof(float), &CompareFloats);
      break;
    case kKindString:
      std::qsort(elements, count, sizeof(const char*), &CompareTexts);
      break;
    default:
      break;
  }
}

void Sort(void** arguments, Variable*) {
  ScriptContext* context = ScriptContext::Current();
  if (context == nullptr || arguments == nullptr || arguments[0] == nullptr) return;
  const Variable* declared = context->GetNativeArgType(0);
  if (declared == nullptr || !declared->IsStaticArray() ||
      (declared->flags & (kVarConst | kVarProtected)) != 0) {
    return;
  }
  int32_t count = 0;
  if (arguments[1] != nullptr) std::memcpy(&count, arguments[1], sizeof count);
  if (count <= 0) return;
  // Never past the array's own elements, whatever count says.
  const uint32_t sorted = std::min(static_cast<uint32_t>(count), declared->ElementCount());
  void* elements = nullptr;
  std::memcpy(&elements, arguments[0], sizeof elements);
  SortElements(elements, declared->Kind(), sorted);
}

}  // namespace zrn::core_natives
