/*
 * Moves objects, text and vectors between engine natives and the script's argument and result
 * cells. An object cell holds either a weak-pointer tracker or a bare instance pointer. The
 * declared type decides which, and reading and writing consult the same rule so that they agree on
 * the cell's content.
 */
#include "src/script/classes/native_args.h"

#include <string>

#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn::native_args {
namespace {

// Whether argument n holds a counted reference.
bool CountedArgument(int n) {
  // The declaration comes from the current context, so the answer holds only while that context is
  // running the native whose arguments are being read.
  ScriptContext* const context = ScriptContext::Current();
  const Variable* const declared =
      context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
  return declared == nullptr || VarType::IsStrongClassRef(*declared);
}

Instance* TargetOf(void* tracker) {
  if (tracker == nullptr) return nullptr;
  WeakPtrBase* const target = static_cast<WeakPtrTracker*>(tracker)->Target();
  // A tracker can outlive its object, in which case the target is null and so is the result.
  return target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
}

void StoreObject(void*& cell, bool counted, Instance* object) {
  if (counted) {
    // The cell is passed by reference because Get updates the tracker pointer in it.
    WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(cell), WeakAnchorOf(object));
  } else {
    cell = object;
  }
}

}  // namespace

Instance* Object(void** arguments, int n) {
  if (arguments == nullptr || arguments[n] == nullptr) return nullptr;
  void* word = nullptr;
  std::memcpy(&word, arguments[n], sizeof word);
  // The plain case casts straight back from void*, which works because StoreObject puts an
  // Instance* there. A pointer to another base of the object must not be stored in such a cell.
  return CountedArgument(n) ? TargetOf(word) : static_cast<Instance*>(word);
}

void AssignText(void** arguments, int n, std::string_view text) {
  if (arguments == nullptr || arguments[n] == nullptr) return;
  // A string_view need not end in a null character, but ScriptStringSet takes a C string, so the
  // text is copied first. Text after an embedded null is lost.
  const std::string copy(text);
  ScriptStringSet(static_cast<const char**>(arguments[n]), copy.c_str());
}

void AssignObject(void** arguments, int n, Instance* object) {
  if (arguments == nullptr || arguments[n] == nullptr) return;
  StoreObject(*static_cast<void**>(arguments[n]), CountedArgument(n), object);
}

void ResultInt(Variable* result, int32_t value) {
  if (result != nullptr) result->value.i = value;
}

void ResultFloat(Variable* result, float value) {
  if (result != nullptr) result->value.f = value;
}

void ResultText(Variable* result, std::string_view text) {
  if (result == nullptr) return;
  const std::string copy(text);
  ScriptStringSet(&result->value.text, copy.c_str());
}

void ResultObject(Variable* result, Instance* object) {
  if (result == nullptr) return;
  StoreObject(result->value.p, VarType::IsStrongClassRef(*result), object);
}

void ResultVector(Variable* result, const float* xyz) {
  // The result must already point to storage for three floats; without it the value is dropped.
  if (result != nullptr && result->value.p != nullptr)
    std::memcpy(result->value.p, xyz, 3 * sizeof(float));
}

}  // namespace zrn::native_args
