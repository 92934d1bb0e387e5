/*
 * Stores each entry twice: in an array indexed by id, which answers name queries, and in a map
 * keyed by name, which answers id queries. Both adding methods search the map first and reach
 * AppendValue only for a name it lacks, so repeating a name returns its existing id. The closed
 * state has no flag of its own; it is read from the last array entry.
 */
#include "core/dyn_enum.h"

#include "core/diagnostics.h"
#include "core/strings/string_bank.h"

namespace {

// A lower-cased copy of at most 255 characters of the name.
struct LowerCaseName {
  explicit LowerCaseName(const char* name) {
    int n = 0;
    if (name != nullptr) {
      // The limit leaves room for the terminating zero; a null name gives empty text.
      for (; n < DynEnum::kMaxLowerCaseName && name[n] != 0; ++n) text[n] = FoldAsciiCase(name[n]);
    }
    text[n] = 0;
  }
  char text[DynEnum::kMaxLowerCaseName + 1];
};

}  // namespace

DynEnum::DynEnum(const char* const* names, int count) {
  for (int i = 0; i < count; ++i) AddValueChecked(names[i]);
  Close();
}

int32_t DynEnum::AddValue(const char* name) {
  const LowerCaseName lower(name);
  // Searching by the folded text makes "Foo" and "FOO" share one id, whereas AddValueChecked keeps
  // them apart.
  const int32_t id = GetValue(lower.text);
  if (id != kNotFound) return id;
  return AppendValue(InternedString(lower.text));
}

int32_t DynEnum::AddValueChecked(const char* name) {
  const int32_t id = GetValue(name);
  if (id != kNotFound) return id;
  if (IsClosed()) {
    ErrF("DynEnum has already been closed, cannot add more items");
    return kNotFound;
  }
  return AppendValue(InternedString(name != nullptr ? name : ""));
}

int32_t DynEnum::AppendValue(const InternedString& name) {
  DynEnumValue value;
  // Taken before the entry is added, so the id equals its array index: with two entries stored,
  // the third gets 2.
  value.id = values_.Size();
  value.name = name;
  byName_.Add(value);
  values_.Add(value);
  return value.id;
}

int32_t DynEnum::GetValue(const char* name) const {
  const DynEnumValue& value = byName_.Get(name);
  return decltype(byName_)::IsNull(value) ? kNotFound : value.id;
}

int32_t DynEnum::GetValueLowerCase(const char* name) const {
  return GetValue(LowerCaseName(name).text);
}

const InternedString& DynEnum::GetName(int32_t id) const {
  static const InternedString kNoName;
  return id >= 0 && id < values_.Size() ? values_[id].name : kNoName;
}

void DynEnum::Close() {
  if (IsClosed()) return;
  DynEnumValue terminator;
  // Goes into the array alone, so no name lookup can return it.
  terminator.id = -1;
  values_.Add(terminator);
}

bool DynEnum::IsClosed() const {
  // The emptiness test keeps the index from becoming -1.
  return !values_.Empty() && values_[values_.Size() - 1].id == -1;
}

void DynEnum::Clear() {
  values_.Clear();
  byName_.Clear(true);
}

DynEnum& TheGlobalDynEnum() {
  // The string bank its names live in is made first, so it is destroyed last.
  TheStringBank();
  static DynEnum values;
  return values;
}
