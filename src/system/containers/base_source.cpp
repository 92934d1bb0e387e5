/*
 * Keeps a container's values in a vector indexed by property number, where a null pointer means
 * unset. Blocks are made on the first write through OwnValueRef and freed by the type that the
 * current class declares for that index. The class and the slots must therefore change together:
 * values are freed first, then the class is replaced, then the slots are made again.
 */
#include "src/system/containers/base_source.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace zrn {
namespace {

// Setting bit 0x20 folds ASCII upper case to lower, so 'T' (0x54) becomes 't' (0x74). The first
// mismatch returns, so nothing past the terminator is read.
bool IsTrueIgnoringCase(const char* text) {
  static constexpr char kTrue[] = "true";
  for (size_t i = 0; i < 4; ++i)
    if (text[i] == '\0' || (text[i] | 0x20) != kTrue[i]) return false;
  return text[4] == '\0';
}

}  // namespace

const TypeInfo BaseSource::kTypeInfo{"BaseSource"};

BaseSource::BaseSource(const ReflectedClass* reflected, std::string_view name)
    : BaseContainer(reflected, name) {
  MakeSlots();
}

BaseSource::~BaseSource() {
  ClearAll();
}

void BaseSource::MakeSlots() {
  // Overwrites the pointers without freeing them, so the slots must be empty when this runs.
  slots_.assign(class_ != nullptr ? class_->PropertyCount() : 0, nullptr);
}

void BaseSource::SetClass(const ReflectedClass* reflected) {
  if (reflected == class_) return;
  // Must come before class_ changes, because the blocks are freed by the old class's definitions.
  ClearAll();
  class_ = reflected;
  MakeSlots();
}

void BaseSource::Clear() {
  ClearAll();
  MakeSlots();
}

void BaseSource::CopyFrom(const BaseContainer& other) {
  // Without this test, Clear would destroy the values about to be copied.
  if (&other == this) return;
  SetName(other.Name());
  Clear();
  SetClass(other.Class());
  for (size_t index = 0; index < slots_.size(); ++index) {
    const auto at = static_cast<int32_t>(index);
    const void* const block = other.GetValuePtr(at);
    if (block != nullptr) slots_[index] = PropertyValueCopy(Definition(at)->Type(), block);
  }
}

void BaseSource::SetFromText(int32_t index, const char* text) {
  // Creates the block if needed, so the property counts as set even when the text turns out
  // unreadable.
  void* const block = OwnValueRef(index);
  if (block == nullptr) return;
  const BaseVariableDef& definition = *Definition(index);
  const char* const source = text != nullptr ? text : "";
  if (ReadPropertyVector(definition.Type(), source, block)) return;
  int32_t choice = 0;
  switch (definition.Type()) {
    case kPropertyFloat:
      *static_cast<float*>(block) = definition.FindChoice(source, choice)
                                        ? static_cast<float>(choice)
                                        : static_cast<float>(std::atof(source));
      break;
    case kPropertyInt:
      if (!definition.FindChoice(source, choice)) choice = PropertyIntFromText(source);
      *static_cast<int32_t*>(block) = choice;
      break;
    case kPropertyBool:
      *static_cast<uint8_t*>(block) =
          std::strcmp(source, "1") == 0 || IsTrueIgnoringCase(source) ? 1 : 0;
      break;
    case kPropertyString:
      if (text == nullptr || !static_cast<ShortString*>(block)->Assign(source, -1))
        static_cast<ShortString*>(block)->Assign("", 0);
      break;
    case kPropertyResourceName: {
      auto& name = *static_cast<const ResourceNameRef**>(block);
      // The new reference is taken before the old one is released, so setting the same name again
      // cannot drop its last reference in between.
      const ResourceNameRef* const replaced = ResourceNameRef::FromName(source);
      if (name != nullptr) name->Release();
      name = replaced;
      break;
    }
    default:  // the block keeps its initial contents
      break;
  }
}

void* BaseSource::OwnValueRef(int32_t index) {
  if (!IsSlot(index)) return nullptr;
  void*& slot = slots_[static_cast<size_t>(index)];
  if (slot == nullptr) slot = PropertyValueCreate(Definition(index)->Type());
  return slot;
}

void BaseSource::ClearProperty(int32_t index) {
  if (!IsSlot(index)) return;
  void*& slot = slots_[static_cast<size_t>(index)];
  PropertyValueFree(Definition(index)->Type(), slot);
  slot = nullptr;
}

int32_t BaseSource::Next(int32_t index, bool fromStart) const {
  // A negative index would wrap: -1 + 1 is slot 0, restarting a finished walk. With only slots 1
  // and 3 set, the walk gives 1, 3, -1.
  if (!fromStart && index < 0) return -1;
  for (size_t at = fromStart ? 0 : static_cast<size_t>(index) + 1; at < slots_.size(); ++at)
    if (slots_[at] != nullptr) return static_cast<int32_t>(at);
  return -1;
}

void BaseSource::ClearAll() {
  for (size_t index = 0; index < slots_.size(); ++index) {
    PropertyValueFree(Definition(static_cast<int32_t>(index))->Type(), slots_[index]);
    slots_[index] = nullptr;
  }
}

const PropertyArray* BaseSource::ArrayInUse(int32_t index, int32_t code, bool byName) const {
  if (!Declares(index, code)) return nullptr;
  const void* block = OwnValuePtr(index);
  // The class default stands in for an unset array only when byName is false.
  if (block == nullptr && !byName) block = Definition(index)->DefaultValue();
  return static_cast<const PropertyArray*>(block);
}

}  // namespace zrn
