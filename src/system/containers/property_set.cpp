/*
 * Keeps the values set on one container as a vector of entries sorted by property index, where
 * each entry owns a block laid out by the declared type of its property. New and replaced blocks
 * go in through Put. The two bit masks mirror the vector: FindEntry and LowerBound work out
 * positions from them, so a change to the entries must be followed by the matching change to the
 * masks.
 */
#include "src/system/containers/property_set.h"

namespace zrn {

const TypeInfo PropertySet::kTypeInfo{"PropertySet"};

PropertySet::~PropertySet() {
  ClearAll();
}

int32_t PropertySet::CodeOf(uint32_t index) const {
  const BaseVariableDef* const definition = Definition(static_cast<int32_t>(index));
  return definition != nullptr ? definition->Type() : 0;
}

// High indices share bits: 70 and 134 both use bit 6 of highMask_. Removing one of them can't
// simply clear the bit, so both masks are built again from the entries that are left.
void PropertySet::RebuildMask() {
  lowMask_ = 0;
  highMask_ = 0;
  for (const Entry& entry : entries_) AddToMask(entry.index);
}

void PropertySet::SetClass(const ReflectedClass* reflected) {
  if (reflected == class_) return;
  // The old blocks must go before the class changes, as CodeOf needs their definitions to free
  // them.
  ClearAll();
  class_ = reflected;
}

void PropertySet::Put(int32_t index, void* block) {
  const auto wanted = static_cast<uint32_t>(index);
  // With own entries 3 and 70, index 5 has one low bit below it and goes to position 1.
  const size_t at = LowerBound(wanted);
  if (at < entries_.size() && entries_[at].index == wanted) {
    PropertyValueFree(CodeOf(wanted), entries_[at].block);
    entries_[at].block = block;
    return;
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Entry{wanted, block});
  AddToMask(wanted);
}

void PropertySet::CopyFrom(const BaseContainer& other) {
  if (&other == this) return;
  ClearAll();
  ContainerIterator it;
  for (other.First(it); it.index >= 0; it.index = other.Next(it.index)) {
    const BaseVariableDef* const from = other.Definition(it.index);
    const BaseVariableDef* const to = Definition(it.index);
    // Indices are only meaningful between containers of one layout.
    if (from == nullptr || to == nullptr || from->Type() != to->Type()) continue;
    if (void* const copy = PropertyValueCopy(from->Type(), other.OwnValuePtr(it.index)))
      Put(it.index, copy);
  }
}

void PropertySet::SetFromText(int32_t index, const char* text) {
  const BaseVariableDef* const definition = Definition(index);
  if (definition == nullptr) return;
  if (void* const block = PropertyValueFromText(definition->Type(), text)) Put(index, block);
}

const void* PropertySet::OwnValuePtr(int32_t index) const {
  const int32_t at = FindEntry(index);
  return at >= 0 ? entries_[static_cast<size_t>(at)].block : nullptr;
}

void* PropertySet::OwnValueRef(int32_t index) {
  const int32_t at = FindEntry(index);
  if (at >= 0) return entries_[static_cast<size_t>(at)].block;
  const BaseVariableDef* const definition = Definition(index);
  if (definition == nullptr) return nullptr;
  void* const block = PropertyValueCreate(definition->Type());
  if (block != nullptr) Put(index, block);
  return block;
}

void PropertySet::ClearProperty(int32_t index) {
  const int32_t at = FindEntry(index);
  if (at < 0) return;
  PropertyValueFree(CodeOf(static_cast<uint32_t>(index)), entries_[static_cast<size_t>(at)].block);
  entries_.erase(entries_.begin() + at);
  RebuildMask();
}

// The given index need not be present itself; the answer is the smallest own index above it, or
// -1.
int32_t PropertySet::Next(int32_t index) const {
  if (index < 0) return -1;
  const size_t at = LowerBound(static_cast<uint32_t>(index) + 1);
  return at < entries_.size() ? static_cast<int32_t>(entries_[at].index) : -1;
}

void PropertySet::ClearAll() {
  for (const Entry& entry : entries_) PropertyValueFree(CodeOf(entry.index), entry.block);
  entries_.clear();
  lowMask_ = 0;
  highMask_ = 0;
}

// Null detaches the set from its ancestor.
bool PropertySet::SetAncestor(const PropertySet* ancestor) {
  for (const PropertySet* link = ancestor; link != nullptr; link = link->ancestor_)
    if (link == this) return false;
  ancestor_ = ancestor;
  return true;
}

}  // namespace zrn
