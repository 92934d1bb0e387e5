/*
 * Reads and writes named members of a configuration tree for archives. The generic ClassEntry
 * methods build every typed read on FindEntry, at the cost of one entry object per lookup, while
 * ParamClassEntry overrides them to work on the tree directly. There a lookup tries the class's
 * own members first, starting from a cursor that successive reads share, and turns to the base
 * class only for a name the class lacks. ParamClassDb owns the tree, adds member indexes once a
 * load has succeeded, and hands out root entries that point into it.
 */
#include "config/class_db.h"

#include <algorithm>

#include "banks/streams/output_stream.h"
#include "config/param_array.h"
#include "core/diagnostics.h"

namespace {

// An empty pair becomes a null pointer, so callers test the pointer and never get an entry that
// stands for nothing.
std::unique_ptr<ClassEntry> Wrap(ParamEntryPtr entry) {
  if (!entry) return nullptr;
  return std::make_unique<ParamClassEntry>(std::move(entry));
}

// Archives keep thousands of objects side by side in one class: a hashed
// member index keeps each lookup from growing with the class.
constexpr int kIndexedMemberCount = 16;

// Walks the tree with an explicit stack rather than recursion, so deep nesting uses no call stack.
void IndexLargeClasses(ParamClass& root) {
  AutoArray<ParamEntryPtr> pending;
  pending.Add(ParamEntryPtr(&root, &root));
  while (pending.Size() > 0) {
    // The pair is copied out before its stack slot is deleted; a reference would dangle after the
    // Delete, or once the Adds below move the array.
    const ParamEntryPtr current = pending[pending.Size() - 1];
    pending.Delete(pending.Size() - 1);
    ParamClass* const owner = current->GetClassInterface();
    if (owner == nullptr || !owner->IsDefined()) continue;
    const int count = owner->GetEntryCount();
    // A class of 15 members is left as it is, one of 16 gets an index. Small classes still go
    // through the loop below, since a large class may lie inside a small one.
    if (count >= kIndexedMemberCount && owner->GetMemberIndex() == nullptr &&
        !owner->IsRestorable()) {
      owner->OptimizeFind();
    }
    for (int i = 0; i < count; ++i) {
      ParamEntryPtr member = owner->GetEntryByIndex(i);
      if (member->IsClass()) pending.Add(std::move(member));
    }
  }
}

}  // namespace

// The generic form keeps the found entry as an object owned by the slot; a missing member empties
// the slot and gives null.
ClassEntry* ClassEntry::OpenEntry(const char* name, ClassEntrySlot& slot) const {
  return slot.Hold(FindEntry(name));
}

ClassEntry* ClassEntry::AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot) {
  return slot.Hold(AddClass(name, forceNew));
}

// The count is held to 0..32, so each name has its own bit in the 32-bit result of HasEntries; of
// 40 names the last 8 are dropped. A null name is kept as an empty one. Names whose keys are 3, 5
// and 3 give key bits 8 | 32 = 40: equal keys share a bit, so the bits can rule names out but not
// prove one present.
MemberNames::MemberNames(const char* const* names, int count) : count_(std::clamp(count, 0, kMax)) {
  for (int i = 0; i < count_; ++i) {
    names_[i] = names[i] != nullptr ? names[i] : "";
    keys_[i] = ParamClass::MemberNameKey(names_[i]);
    // The shift needs every key to be below 64.
    keyBits_ |= uint64_t{1} << keys_[i];
  }
}

// The list's own array may go away after construction, as the pointers in it are copied; the
// characters they point to must outlive this object.
MemberNames::MemberNames(std::initializer_list<const char*> names)
    : MemberNames(names.begin(), static_cast<int>(names.size())) {}

// With names a, b, c of which a and c are found, the result is 1 | 4 = 5.
uint32_t ClassEntry::HasEntries(const MemberNames& names) const {
  uint32_t present = 0;
  for (int i = 0; i < names.Count(); ++i) {
    if (HasEntry(names.Name(i))) present |= uint32_t{1} << i;
  }
  return present;
}

namespace {

// Hands read the member FindEntry finds; false when missing.
template <class Read>
bool ReadFoundEntry(const ClassEntry& owner, const char* name, Read&& read) {
  // The entry lives only until this function returns, so read must take what it needs and keep no
  // reference to it.
  const std::unique_ptr<ClassEntry> found = owner.FindEntry(name);
  if (found == nullptr) return false;
  read(*found);
  return true;
}

}  // namespace

bool ClassEntry::ReadInt(const char* name, int32_t& value) const {
  return ReadFoundEntry(*this, name, [&value](const ClassEntry& found) { value = found.GetInt(); });
}

bool ClassEntry::ReadInt64(const char* name, int64_t& value) const {
  return ReadFoundEntry(*this, name, [&value](const ClassEntry& found) { value = found.GetInt64(); });
}

bool ClassEntry::ReadFloat(const char* name, float& value) const {
  return ReadFoundEntry(*this, name, [&value](const ClassEntry& found) { value = found.GetFloat(); });
}

bool ClassEntry::ReadString(const char* name, RString& value) const {
  return ReadFoundEntry(*this, name, [&value](const ClassEntry& found) { value = found.GetValueString(); });
}

bool ClassEntry::ReadEntry(const char* name, ClassEntryReader& reader) const {
  return ReadFoundEntry(*this, name, [&reader](const ClassEntry& found) { reader.Read(found); });
}

// A member that is found but too short still reports its size: asked for 3 numbers of an array of
// 2, this returns 2 and leaves values alone.
int ClassEntry::ReadFloats(const char* name, float* values, int count) const {
  int size = 0;
  ReadFoundEntry(*this, name, [&](const ClassEntry& found) {
    size = found.GetSize();
    if (size >= count) found.GetItemFloats(values, count);
  });
  return size;
}

bool ClassEntry::ReadClassFloatRows(const char* name, const char* const* rows, int count, int size,
                                    float* values) const {
  // The slot holds the class open for all the rows and lets go of it on every return.
  ClassEntrySlot slot;
  const ClassEntry* const held = OpenEntry(name, slot);
  if (held == nullptr) return false;
  for (int row = 0; row < count; ++row) {
    // Row 2 of size 3 starts at values + 6; the index is widened before the multiplication so that
    // it cannot overflow an int. The first short row ends the read with the earlier rows already
    // written.
    if (held->ReadFloats(rows[row], values + static_cast<ptrdiff_t>(row) * size, size) < size) return false;
  }
  return true;
}

// An item that cannot be had reads as 0.
float ClassEntry::GetItemFloat(int index) const {
  const std::unique_ptr<ClassArrayItem> item = GetItem(index);
  return item != nullptr ? item->GetFloat() : 0.0f;
}

void ClassEntry::GetItemFloats(float* values, int count) const {
  for (int i = 0; i < count; ++i) values[i] = GetItemFloat(i);
}

RString ClassEntry::GetItemString(int index) const {
  const std::unique_ptr<ClassArrayItem> item = GetItem(index);
  return item != nullptr ? item->GetValueString() : RString();
}

ParamClassDb::ParamClassDb() {
  // The root asks for its member index while still empty, without waiting for the member count
  // that other classes must reach.
  file_.OptimizeFind();
}

ParamClassArrayItem::ParamClassArrayItem(const IParamArrayValue& item) : item_(&item) {}
ParamClassArrayItem::~ParamClassArrayItem() = default;
float ParamClassArrayItem::GetFloat() const {
  return item_->GetFloat();
}
int32_t ParamClassArrayItem::GetInt() const {
  return item_->GetInt();
}
// For an array item the text and string forms are the same value.
RString ParamClassArrayItem::GetValueText() const {
  return item_->GetValue();
}
RString ParamClassArrayItem::GetValueString() const {
  return item_->GetValue();
}

std::unique_ptr<ClassEntry> ParamClassEntry::GetEntryByIndex(int index) const {
  return Wrap(entry_->GetEntryByIndex(index));
}

const ParamClass* ParamClassEntry::OwnerClass() const {
  // A class's pair holds the class in both halves.
  const ParamClass* const held = entry_.GetClass();
  // A value's pair holds the class around it and the value itself. Without comparing the halves, a
  // value x in class C would be taken for C, and lookups on it would search its siblings. The cast
  // brings both pointers to one type for the comparison.
  if (held != nullptr && static_cast<const ParamEntry*>(held) == entry_.GetPointer()) return held;
  return entry_->GetClassInterface();
}

ParamEntryPtr ParamClassEntry::Find(const char* name, bool advance) const {
  // The cursor is mutable, so even this const lookup can move it when advance is set.
  if (const ParamClass* const owner = OwnerClass()) return owner->FindEntryFrom(name, cursor_, advance);
  return entry_->FindEntry(name);
}

std::unique_ptr<ClassEntry> ParamClassEntry::FindEntry(const char* name) const {
  return Wrap(Find(name, true));
}

ClassEntry* ParamClassEntry::OpenEntry(const char* name, ClassEntrySlot& slot) const {
  // An own member's pair is made here, not handed through the full lookup.
  if (const ParamClass* const owner = OwnerClass()) {
    if (ParamEntry* const own = owner->FindOwnFrom(name, cursor_, true)) {
      // A nested class is paired with itself, which lets OwnerClass recognise it at once; a value
      // or an array is paired with the class that holds it.
      ParamClass* const nested = own->GetClassInterface();
      return slot.Hold(nested != nullptr ? ParamEntryPtr(nested, nested)
                                         : ParamEntryPtr(const_cast<ParamClass*>(owner), own));
    }
    // Own members hide those of the base, which is searched only now. The lookup ends before Hold
    // lets go of the slot's old entry.
    const ParamClass* const base = owner->GetBaseClass();
    return base != nullptr ? slot.Hold(base->FindEntry(name)) : slot.Hold(ParamEntryPtr());
  }
  return slot.Hold(entry_->FindEntry(name));
}

bool ParamClassEntry::ReadEntry(const char* name, ClassEntryReader& reader) const {
  const ParamClass* const owner = OwnerClass();
  ParamEntryPtr found;
  // An entry that is not a class has no cursor to search from and takes the tree's general lookup.
  if (owner == nullptr) {
    found = entry_->FindEntry(name);
  } else if (ParamEntry* const own = owner->FindOwnFrom(name, cursor_, true)) {
    // Most reads are of the class's own members: their pair is made here,
    // not handed through the full lookup.
    ParamClass* const nested = own->GetClassInterface();
    // The entry is a local one, valid only during the Read call; a reader must not keep its
    // address.
    const ParamClassEntry member(nested != nullptr ? ParamEntryPtr(nested, nested)
                                                   : ParamEntryPtr(const_cast<ParamClass*>(owner), own));
    reader.Read(member);
    return true;
  } else if (const ParamClass* const base = owner->GetBaseClass()) {
    found = base->FindEntry(name);
  }
  // Every way of missing the member ends here with an empty pair, and the reader is not called.
  if (!found) return false;
  const ParamClassEntry member(std::move(found));
  reader.Read(member);
  return true;
}

template <class Read>
bool ParamClassEntry::ReadFound(const char* name, Read&& read) const {
  const ParamClass* const owner = OwnerClass();
  if (owner != nullptr) {
    if (const ParamEntry* const own = owner->FindOwnFrom(name, cursor_, true)) {
      read(*own);
      return true;
    }
    // Past this point an owner always has a base class, which the lookup below relies on when it
    // calls through GetBaseClass unchecked.
    if (owner->GetBaseClass() == nullptr) return false;
  }
  // The pair is named so that it lasts until read has finished; a member of a base is not covered
  // by the lock this entry holds.
  const ParamEntryPtr held =
      owner != nullptr ? owner->GetBaseClass()->FindEntry(name) : entry_->FindEntry(name);
  if (!held) return false;
  read(*held);
  return true;
}

bool ParamClassEntry::ReadInt(const char* name, int32_t& value) const {
  return ReadFound(name, [&value](const ParamEntry& found) { value = found.GetInt(); });
}

bool ParamClassEntry::ReadInt64(const char* name, int64_t& value) const {
  return ReadFound(name, [&value](const ParamEntry& found) { value = found.GetInt64(); });
}

bool ParamClassEntry::ReadFloat(const char* name, float& value) const {
  return ReadFound(name, [&value](const ParamEntry& found) { value = found.GetFloat(); });
}

bool ParamClassEntry::ReadString(const char* name, RString& value) const {
  return ReadFound(name, [&value](const ParamEntry& found) { value = found.GetValueString(); });
}

int ParamClassEntry::ReadFloats(const char* name, float* values, int count) const {
  int size = 0;
  // The array checks its own length against count and reports its size; a missing member leaves
  // the 0.
  ReadFound(name, [&](const ParamEntry& found) { size = found.ReadItemFloats(values, count); });
  return size;
}

bool ParamClassEntry::ReadClassFloatRows(const char* name, const char* const* rows, int count, int size,
                                         float* values) const {
  // An own member class whose rows are its own members is read here, held
  // by a pair only while it is read; anything else (a class or a row from a
  // base, a row too short) goes the long way.
  const ParamClass* const owner = OwnerClass();
  ParamEntry* const own = owner != nullptr ? owner->FindOwnFrom(name, cursor_, true) : nullptr;
  ParamClass* const nested = own != nullptr ? own->GetClassInterface() : nullptr;
  if (nested == nullptr) return ClassEntry::ReadClassFloatRows(name, rows, count, size, values);
  const ParamEntryPtr held(nested, nested);
  // The rows get a cursor of their own, from the nested class's first member, so this entry's
  // cursor stays where finding the class left it.
  int cursor = 0;
  for (int row = 0; row < count; ++row) {
    // A missing or short row starts the whole read again from row 0 in the generic version, which
    // also searches bases; rows already written are simply written again.
    const ParamEntry* const array = nested->FindOwnFrom(rows[row], cursor, true);
    if (array == nullptr || array->ReadItemFloats(values + static_cast<ptrdiff_t>(row) * size, size) < size)
      return ClassEntry::ReadClassFloatRows(name, rows, count, size, values);
  }
  return true;
}

uint32_t ParamClassEntry::HasEntries(const MemberNames& names) const {
  const ParamClass* const owner = OwnerClass();
  if (owner == nullptr) return ClassEntry::HasEntries(names);
  // The key bits let a class that can hold none of the names skip the search of its members.
  uint32_t present = owner->MayHoldAnyKeyOf(names.KeyBits())
                         ? owner->OwnMembersAmong(names.Names(), names.Keys(), names.Count())
                         : 0;
  if (const ParamClass* const base = owner->GetBaseClass()) {
    for (int i = 0; i < names.Count(); ++i) {
      // Only names still unset are looked for in the base. If the class has name 0 and the base
      // has name 2, present goes from 1 to 5.
      if ((present >> i & 1u) == 0 && base->FindEntry(names.Name(i))) present |= uint32_t{1} << i;
    }
  }
  return present;
}

// A test for a member is mostly followed by its read, which the cursor is
// left to meet.
bool ParamClassEntry::HasEntry(const char* name) const {
  const ParamClass* const owner = OwnerClass();
  if (owner == nullptr) return static_cast<bool>(entry_->FindEntry(name));
  // No pair is needed to answer.
  if (owner->FindOwnFrom(name, cursor_, false) != nullptr) return true;
  // Members of the base count as present too, just as FindEntry would find them.
  const ParamClass* const base = owner->GetBaseClass();
  return base != nullptr && static_cast<bool>(base->FindEntry(name));
}

// Reads the tree's item directly, without the wrapper object the generic version makes.
float ParamClassEntry::GetItemFloat(int index) const { return entry_->GetItem(index).GetFloat(); }

RString ParamClassEntry::GetItemString(int index) const { return entry_->GetItem(index).GetValue(); }

void ParamClassEntry::GetItemFloats(float* values, int count) const {
  entry_->GetItemFloats(values, count);
}

std::unique_ptr<ClassArrayItem> ParamClassEntry::GetItem(int index) const {
  return std::make_unique<ParamClassArrayItem>(entry_->GetItem(index));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddArray(const char* name) {
  return Wrap(entry_->AddArray(name));
}

std::unique_ptr<ClassEntry> ParamClassEntry::AddClass(const char* name, bool forceNew) {
  ParamClass* const added = entry_->AddClass(name, forceNew);
  if (added == nullptr) return nullptr;
  // The new class is paired with itself, as OwnerClass expects of a class.
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(added, added));
}

ClassEntry* ParamClassEntry::AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot) {
  ParamClass* const added = entry_->AddClass(name, forceNew);
  if (added == nullptr) {
    // A refusal empties the slot as well, so it does not go on holding the class opened before.
    slot.Clear();
    return nullptr;
  }
  return slot.Hold(ParamEntryPtr(added, added));
}

std::unique_ptr<ClassEntry> ParamClassDb::GetRoot() {
  // Each call gives a new entry with its own read cursor. The entry points into this object's
  // file, so it must not outlive the database.
  return std::make_unique<ParamClassEntry>(ParamEntryPtr(&file_, &file_));
}

bool ParamClassDb::LoadStream(QIStream& in, bool binarized, GameVarSpace* parent,
                              GameDataNamespace* space) {
  // The old tree goes before the new one is read, so a failed load does not bring it back.
  file_.Clear();
  if (binarized) return Indexed(file_.ParseBinStream(in, nullptr, parent, space));
  return Indexed(file_.ParseStream(in, nullptr, parent, space) == LSOK);
}

bool ParamClassDb::LoadFile(const char* path, bool binarized, int flag, GameVarSpace* parent,
                            GameDataNamespace* space) {
  file_.Clear();
  if (binarized) return Indexed(file_.ParseBin(path, nullptr, parent, space));
  return Indexed(file_.Parse(path, nullptr, parent, space) == LSOK);
}

bool ParamClassDb::Indexed(bool loaded) {
  // Indexes are built only for a tree that loaded whole; the result is passed through unchanged.
  if (loaded) IndexLargeClasses(file_);
  return loaded;
}

bool ParamClassDb::SaveStream(QOStream& out, bool binarized) {
  // Both the tree's own result and the stream's state must be good; the text form below is judged
  // by the stream alone.
  if (binarized) return file_.SaveBinStream(out) && !out.IsFail();
  file_.SaveText(out, 0, "\r\n");
  return !out.IsFail();
}

bool ParamClassDb::SaveFile(const char* path, bool binarized, int flag) {
  // The whole file is made in memory first, so a tree that fails to write
  // never touches the disk. The file stream then writes beside an existing
  // file, forces the new one to disk and only then renames it over the old
  // one: a crash or a failed write while saving never loses the file saved
  // before.
  QOStrStream made;
  if (!SaveStream(made, binarized)) return false;
  QOFStream out(path);
  if (made.GetTotal() > 0) out.Write(made.GetData(), made.GetTotal());
  // The file is closed here rather than by the destructor, so that a failure while closing still
  // shows in the result.
  out.Close();
  return !out.IsFail();
}

ParamClassDbFunctions& ParamClassDbFunctions::Instance() {
  // Built on the first call, which the language makes safe across threads, and kept until the
  // program ends.
  static ParamClassDbFunctions functions;
  return functions;
}
