#include "config/param_class.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "config/param_arena.h"
#include "config/param_array.h"
#include "config/param_entry_index.h"
#include "config/param_file.h"
#include "config/param_teardown.h"
#include "config/param_value.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

const char* NameText(const char* name) {
  return name != nullptr ? name : "";
}

// Member names are nearly always asked for in the case they were stored in:
// the library's exact compare settles those at once.
bool SameName(const char* held, const char* wanted) {
  return std::strcmp(held, wanted) == 0 || StrICmp(held, wanted) == 0;
}

// False for names that differ, in any case, in their first two characters,
// which is where most names sharing a key differ: SameName's two compares
// are left for the rest.
bool MayBeSameName(const char* held, const char* wanted) {
  if (FoldAsciiCase(held[0]) != FoldAsciiCase(wanted[0])) return false;
  return held[0] == 0 || FoldAsciiCase(held[1]) == FoldAsciiCase(wanted[1]);
}

ParamEntryPtr ErrorPair() {
  ParamEntryError& error = ParamEntryError::Instance();
  return ParamEntryPtr(&error, &error);
}

// The class interface of a loaded class member; null for values, arrays and
// placeholders (which have no writable class interface, so one call answers
// for the walks that visit every member).
ParamClass* LoadedClass(ParamEntry& entry) {
  return entry.GetClassInterface();
}

// A parser builds a member with all it holds (nested members, lists, items)
// before the next one, in one stretch of its arena: what lies between a
// member and the next is the earlier one's part of the tree. Taking the tree
// apart, that part is fetched while the later member goes, so that walking
// it does not wait for one node, then its list, then a nested node, in turn.
// Members apart from each other (in different blocks, or not built by a
// parser) give no stretch, or one too long to be theirs, and are left alone.
void PrefetchBuiltBetween(const ParamEntry* earlier, const ParamEntry* later) {
  constexpr uintptr_t kLine = 64;
  constexpr uintptr_t kLongest = 4096;
  const auto from = reinterpret_cast<uintptr_t>(earlier);
  const auto to = reinterpret_cast<uintptr_t>(later);
  // The earlier member itself is fetched ahead already; one line is all
  // that most members take.
  if (to <= from + 2 * kLine || to - from > kLongest) return;
  for (uintptr_t at = from + kLine; at < to; at += kLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    // The compiler counts a fetch as doing nothing and drops a loop of
    // nothing else, fetches and all: the empty statement keeps it.
    asm volatile("" : : "r"(at));
  }
}

}  // namespace

ParamClass::ParamClass(const char* name) : ParamEntry(name) {}

ParamClass::~ParamClass() {
  LeaveUnloadList();
  ReleaseSource();
  // Links first, so that no member gives up a lock on a sibling that is
  // already gone.
  if (!linksReleased_) ReleaseLinksRecursive();
  // A class taken apart by its file's teardown has nothing left here.
  if (members_.Data() != nullptr || extras_ != nullptr) DestroyMembers();
  extras_.reset();
}

size_t ParamClass::GetMemoryUsed() const {
  size_t bytes = ParamListStorage::BlockBytes(members_.Data(), members_.MaxSize(), sizeof(void*));
  if (extras_ != nullptr) bytes += ParamHeapBlockBytes(sizeof(ParamClassExtras));
  if (const IParamEntryIndex* const index = Index()) bytes += index->GetMemoryUsed();
  for (const std::unique_ptr<ParamEntry>& member : members_) {
    const bool arenaBorn = member->IsArenaBorn();
    bytes += member->GetMemoryUsed() + (arenaBorn ? ParamArena::NodeBytes(member->GetObjectSize())
                                                  : ParamHeapBlockBytes(member->GetObjectSize()));
    // The names of arena-born members are counted with the arena that keeps
    // them.
    if (!arenaBorn) bytes += ParamTextBytes(member->GetName());
  }
  return bytes;
}

// Sources.

void ParamClass::CopySource(const ParamEntry& from) {
  if (!from.IsClass()) {
    ErrF("Cannot get a source from non-class");
    return;
  }
  const ParamClass* const other = from.GetClassInterface();
  if (other == nullptr) {
    ErrF("Not a class?");
    return;
  }
  source_ = other->source_;
  SetSourceRegion(other->GetSourceOffset(), other->GetSourceSize());
}

int32_t ParamClass::GetSourceOffset() const {
  return extras_ != nullptr ? extras_->sourceOffset : -1;
}

uint32_t ParamClass::GetSourceSize() const {
  return extras_ != nullptr ? extras_->sourceSize : 0;
}

void ParamClass::SetSourceRegion(int32_t offset, uint32_t size) {
  // No region needs no room.
  if (extras_ == nullptr && offset == -1 && size == 0) return;
  Extras().sourceOffset = offset;
  Extras().sourceSize = size;
}

void ParamClass::SetSource(IParamClassSource* source, bool recursive) {
  LeaveUnloadList();
  source_ = source;
  if (lockCount_ == 0 && IsRestorable()) JoinUnloadList();
  if (!recursive) return;
  for (std::unique_ptr<ParamEntry>& member : members_) {
    if (member->IsClass()) member->SetSource(source, true);
  }
}

void ParamClass::DisableStreaming(bool recursive) {
  LeaveUnloadList();
  source_.Free();
  if (!recursive) return;
  for (int i = 0; i < members_.Size(); ++i) {
    if (members_[i]->IsClass()) LoadedMember(i)->DisableStreaming(true);
  }
}

RString ParamClass::GetOwnerName() const {
  if (source_.IsNull()) {
    ErrF("No owner");
    return RString();
  }
  return source_->GetOwnerName();
}

RString ParamClass::GetOwnerDescription() const {
  if (source_.IsNull()) {
    ErrF("No owner");
    return RString();
  }
  return source_->GetOwnerDescription();
}

void ParamClass::ReleaseSource() {
  source_.Free();
}

bool ParamClass::RequestLoad(const char* name, bool withBases) {
  if (source_.IsNull()) return true;
  const int index = FindOwnIndex(name);
  if (index < 0) {
    ErrF("Base class requested not found");
    return true;
  }
  if (const ParamClassPlaceholder* placeholder = members_[index]->GetPlaceholderInterface()) {
    IParamClassSource* const source = placeholder->GetPlaceholderSource();
    if (source != nullptr) {
      if (!source->RequestRegion(placeholder->GetSourceOffset(), placeholder->GetSourceSize()))
        return false;
      RString baseName;
      source->ReadBaseName(baseName, *placeholder);
      if (!baseName.IsEmpty() && !RequestLoad(baseName.CStr(), withBases)) return false;
    }
    LoadedMember(index);
  }
  const ParamEntryPtr found = FindEntry(name);
  const ParamClass* const loaded = found ? found->GetClassInterface() : nullptr;
  return loaded == nullptr || loaded->RequestPlaceholderRegions(withBases);
}

bool ParamClass::RequestPlaceholderRegions(bool withBases) const {
  bool ready = true;
  for (const ParamClass* walked = this; walked != nullptr;
       walked = withBases ? walked->base_ : nullptr) {
    for (const std::unique_ptr<ParamEntry>& member : walked->members_) {
      if (const ParamClassPlaceholder* placeholder = member->GetPlaceholderInterface()) {
        IParamClassSource* const source = placeholder->GetPlaceholderSource();
        if (source != nullptr &&
            !source->RequestRegion(placeholder->GetSourceOffset(), placeholder->GetSourceSize())) {
          ready = false;
        }
      } else if (const ParamClass* nested = member->GetClassInterface()) {
        if (!nested->RequestPlaceholderRegions(withBases)) ready = false;
      }
    }
  }
  return ready;
}

// Access levels and visibility.

void ParamClass::SetAccessRecursive(int level) {
  access_ = level;
  for (std::unique_ptr<ParamEntry>& member : members_) member->SetAccessRecursive(level);
}

void ParamClass::ResolveAccess() {
  if (access_ != -1) return;
  if (base_ != nullptr && base_->access_ >= 0) {
    access_ = base_->access_;
    return;
  }
  for (const ParamClass* enclosing = parent_; enclosing != nullptr;
       enclosing = enclosing->parent_) {
    if (enclosing->access_ >= 0) {
      access_ = enclosing->access_;
      return;
    }
    if (enclosing->base_ != nullptr && enclosing->base_->access_ >= 0) {
      access_ = enclosing->base_->access_;
      return;
    }
  }
}

bool ParamClass::IsVisible(const IParamVisibleTest& test) const {
  if (parent_ == nullptr) return test.IsRootVisible(*this);
  return test.IsVisible(*parent_, *this) && parent_->IsVisible(test);
}

void ParamClass::SetFile(ParamFile* file) {
  for (std::unique_ptr<ParamEntry>& member : members_) member->SetFile(file);
}

void ParamClass::ForgetFile(const ParamFile& file) {
  for (std::unique_ptr<ParamEntry>& member : members_) member->ForgetFile(file);
}

// Members.

int ParamClass::FindOwnIndex(const char* name, const uint32_t* foldedHash) const {
  if (const IParamEntryIndex* const index = Index()) {
    return foldedHash != nullptr ? index->FindHashed(NameText(name), *foldedHash)
                                 : index->Find(NameText(name));
  }
  return ScanOwnMembers(NameText(name), 0);
}

int ParamClass::ScanOwnMembers(const char* wanted, int from) const {
  const char first = FoldAsciiCase(wanted[0]);
  for (int i = from; i < members_.Size(); ++i) {
    // Most members differ from the name in their first character.
    const char* const held = members_[i]->GetName().CStr();
    if (FoldAsciiCase(held[0]) != first) continue;
    if (SameName(held, wanted)) return i;
  }
  return -1;
}

// Inline in its callers: a test for a member that was never written ends
// here.
[[gnu::always_inline]] inline int ParamClass::FindDistinctIndex(const char* wanted,
                                                                uint32_t key) const {
  // Most names asked for out of order were never written.
  if ((nameBits_ & uint64_t{1} << key) == 0) return -1;
  for (uint64_t matches = TagMatches(key); matches != 0; matches &= matches - 1) {
    const int i = __builtin_ctzll(matches) >> 3;
    const char* const held = members_[i]->GetName().CStr();
    if (MayBeSameName(held, wanted) && SameName(held, wanted)) return i;
  }
  if (members_.Size() <= kTaggedMembers) return -1;
  if (const IParamEntryIndex* const index = Index()) return index->Find(wanted);
  return ScanOwnMembers(wanted, kTaggedMembers);
}

uint32_t ParamClass::OwnMembersAmong(const char* const* names, const uint32_t* keys, int count) const {
  // The filter holds the key of every own member: a clear bit rules a name
  // out before the tags are compared.
  const uint64_t filter = nameBits_;
  uint32_t present = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t key = keys[i];
    if ((filter >> key & 1u) == 0) continue;
    const int index = distinctNames_ != 0 ? FindDistinctIndex(names[i], key) : FindOwnIndex(names[i]);
    if (index >= 0) present |= uint32_t{1} << i;
  }
  return present;
}

ParamEntry* ParamClass::LoadedPlaceholderMember(int index) const {
  ParamEntry* const entry = members_[index].get();
  const ParamClassPlaceholder* const placeholder = entry->GetPlaceholderInterface();
  if (placeholder == nullptr) return entry;

  // Reading a class back changes the tree under a const lookup, as loading on
  // demand does everywhere.
  ParamClass* const self = const_cast<ParamClass*>(this);
  // The class read back shares the name block it had before.
  auto loaded = std::make_unique<ParamRegionClass>(nullptr);
  loaded->SetSharedName(placeholder->GetName());
  loaded->source_ = placeholder->GetPlaceholderSource();
  loaded->SetSourceRegion(placeholder->GetSourceOffset(), placeholder->GetSourceSize());
  loaded->parent_ = self;
  loaded->linksReleased_ = 0;
  Lock();
  ParamClass* const result = loaded.get();
  self->members_[index] = std::move(loaded);
  if (!result->source_.IsNull()) result->source_->Load(*result);
  return result;
}

void ParamClass::AppendMember(std::unique_ptr<ParamEntry> entry) {
  if (members_.Size() != 0) distinctNames_ = 0;
  const uint32_t key = NameKey(entry->GetName().CStr());
  nameBits_ |= uint64_t{1} << key;
  const int position = members_.Add(std::move(entry));
  TagMember(position, key);
  if (IParamEntryIndex* const index = Index()) index->Add(members_[position]->GetName(), position);
}

void ParamClass::AppendParsedMember(std::unique_ptr<ParamEntry> entry, uint32_t foldedHash,
                                    uint32_t memberKey) {
  nameBits_ |= uint64_t{1} << memberKey;
  const int position = members_.Add(std::move(entry));
  TagMember(position, memberKey);
  if (IParamEntryIndex* const index = Index())
    index->AddAbsent(members_[position]->GetName(), foldedHash, position);
}

void ParamClass::AddEntry(std::unique_ptr<ParamEntry> entry) {
  if (entry == nullptr) return;
  if (ParamClass* added = LoadedClass(*entry); added != nullptr) {
    if (added->parent_ != this) {
      if (added->parent_ != nullptr) added->parent_->Unlock();
      added->parent_ = this;
      added->linksReleased_ = 0;
      Lock();
    }
  } else if (entry->GetPlaceholderInterface() != nullptr) {
    mayHoldPlaceholders_ = 1;
  }
  AppendMember(std::move(entry));
}

void ParamClass::AddInt64(const char* name, int64_t value) {
  const int index = FindOwnIndex(name);
  if (index >= 0) {
    LoadedMember(index)->SetValue(value);
  } else {
    AppendMember(std::make_unique<ParamValueInt64>(name, value));
  }
}

void ParamClass::AddInt(const char* name, int32_t value) {
  const int index = FindOwnIndex(name);
  if (index >= 0) {
    LoadedMember(index)->SetValue(value);
  } else {
    AppendMember(std::make_unique<ParamValueInt>(name, value));
  }
}

void ParamClass::AddFloat(const char* name, float value) {
  DeleteMember(name);
  AppendMember(std::make_unique<ParamValueFloat>(name, value));
}

void ParamClass::Add(const char* name, const char* value) {
  if (access_ > 1) return;
  const int index = FindOwnIndex(name);
  if (index < 0) {
    AppendMember(std::make_unique<ParamValueText>(name, value));
  } else if (access_ < 1) {
    LoadedMember(index)->SetValue(value);
  }
}

ParamClass* ParamClass::AddClass(const char* name, bool forceNew, bool declaration) {
  if (access_ >= 2) return nullptr;
  if (!forceNew) {
    const int index = FindOwnIndex(name);
    if (index >= 0) return LoadedMember(index)->GetClassInterface();
  }
  std::unique_ptr<ParamClass> added;
  if (declaration) {
    added = std::make_unique<ParamClassDecl>(name);
  } else {
    added = std::make_unique<ParamClass>(name);
  }
  added->parent_ = this;
  Lock();
  ParamClass* const result = added.get();
  AppendMember(std::move(added));
  return result;
}

ParamEntryPtr ParamClass::AddArray(const char* name) {
  if (access_ >= 2) return ParamEntryPtr();
  const int index = FindOwnIndex(name);
  if (index >= 0) {
    ParamEntry* const existing = LoadedMember(index);
    existing->Clear();
    return ParamEntryPtr(this, existing);
  }
  auto added = std::make_unique<ParamArray>(name);
  ParamEntry* const result = added.get();
  AppendMember(std::move(added));
  return ParamEntryPtr(this, result);
}

void ParamClass::DeleteMember(const char* name) {
  const int index = FindOwnIndex(name);
  if (index < 0) return;
  if (ParamClass* removed = LoadedClass(*members_[index])) removed->ReleaseLinksRecursive();
  members_.Delete(index);
  RetagMembers();
  if (Index() != nullptr) RebuildIndex();
}

void ParamClass::RetagMembers() {
  const int tagged = std::min(members_.Size(), kTaggedMembers);
  for (int i = 0; i < tagged; ++i) TagMember(i, NameKey(members_[i]->GetName().CStr()));
}

void ParamClass::CompactInto(ParamArena& arena, MemberList* spare) {
  const int count = members_.Size();
  void* const block =
      count > 0 ? ParamListStorage::AllocInArena(arena, count, sizeof(members_[0])) : nullptr;
  if (block == nullptr) {
    Compact();
    return;
  }
  auto* const moved = static_cast<std::unique_ptr<ParamEntry>*>(block);
  if (spare != nullptr && members_.Data() != nullptr &&
      !ParamListStorage::InArena(members_.Data())) {
    members_.MoveToBlockHandingOld(moved, count, *spare);
  } else {
    members_.MoveToBlock(moved, count);
  }
}

void ParamClass::DestroyMembers() {
  members_.Clear();
  if (IParamEntryIndex* const index = Index()) index->Clear();
}

ParamEntryPtr ParamClass::GetEntryByIndex(int index) const {
  if (index < 0 || index >= members_.Size()) {
    char element[32];
    std::snprintf(element, sizeof element, "#%d", index);
    ErrorMessageLevelF(3, "No entry '%s'.", GetContext(element).CStr());
    return ErrorPair();
  }
  ParamEntry* const entry = LoadedMember(index);
  if (ParamClass* member = entry->GetClassInterface()) return ParamEntryPtr(member, member);
  return ParamEntryPtr(const_cast<ParamClass*>(this), entry);
}

// Member index.

void ParamClass::OptimizeFind() {
  if (IsRestorable()) {
    LstF("%s: Cannot optimize entry find for restorable classes", GetContext().CStr());
    return;
  }
  BuildMemberIndex();
}

void ParamClass::BuildMemberIndex() {
  auto index = std::make_unique<ParamEntryIndex>();
  index->Reserve(members_.Size());
  for (int i = 0; i < members_.Size(); ++i) index->Add(members_[i]->GetName(), i);
  Extras().index = std::move(index);
}

void ParamClass::DropMemberIndex() {
  if (extras_ == nullptr) return;
  if (IsInUnloadList()) {
    extras_->index.reset();
  } else {
    extras_.reset();
  }
}

void ParamClass::RebuildIndex() {
  IParamEntryIndex& index = *Index();
  index.Clear();
  for (int i = 0; i < members_.Size(); ++i) index.Add(members_[i]->GetName(), i);
}

// Lookups.

ParamEntryPtr ParamClass::Lookup(const char* name, const IParamVisibleTest& test, bool bases,
                                 bool parents, const uint32_t* foldedHash) const {
  const int index = FindOwnIndex(name, foldedHash);
  if (index >= 0 && test.IsVisible(*this, *members_[index])) {
    ParamEntry* const entry = LoadedMember(index);
    if (ParamClass* member = entry->GetClassInterface()) return ParamEntryPtr(member, member);
    return ParamEntryPtr(const_cast<ParamClass*>(this), entry);
  }
  if (bases && base_ != nullptr) {
    ParamEntryPtr inherited = base_->Lookup(name, test, true, false, foldedHash);
    if (inherited) return inherited;
  }
  if (parents && parent_ != nullptr) return parent_->Lookup(name, test, bases, parents, foldedHash);
  return ParamEntryPtr();
}

ParamEntryPtr ParamClass::FindEntryNoInheritance(const char* name,
                                                 const IParamVisibleTest& test) const {
  return Lookup(name, test, false, false);
}

ParamEntryPtr ParamClass::FindEntry(const char* name, const IParamVisibleTest& test) const {
  return Lookup(name, test, true, false);
}

ParamEntryPtr ParamClass::FindEntryWithParents(const char* name,
                                               const IParamVisibleTest& test) const {
  return Lookup(name, test, true, true);
}

ParamEntryPtr ParamClass::FindEntryWithParents(const char* name, uint32_t foldedHash) const {
  return Lookup(name, ParamEntryAllVisible::Instance(), true, true, &foldedHash);
}

ParamEntry* ParamClass::FindOwnAwayFrom(const char* name, int& cursor, bool advance) const {
  const char* const wanted = NameText(name);
  int index = -1;
  if (distinctNames_ != 0) {
    // The member at the cursor was tried in the case it was stored in
    // (the null name, the empty one, is tried here); the keys then answer
    // whatever the case.
    const int at = cursor;
    if (name == nullptr && static_cast<unsigned>(at) < static_cast<unsigned>(members_.Size()) &&
        members_[at]->GetName().CStr()[0] == 0) {
      index = at;
    }
    if (index < 0) index = FindDistinctIndex(wanted, NameKey(wanted));
  } else if ((nameBits_ & NameBit(wanted)) != 0) {
    index = FindOwnIndex(wanted);
  }
  if (index < 0) return nullptr;
  cursor = advance ? index + 1 : index;
  return LoadedMember(index);
}

ParamEntryPtr ParamClass::FindEntryFrom(const char* name, int& cursor, bool advance) const {
  if (ParamEntry* const entry = FindOwnFrom(name, cursor, advance)) {
    if (ParamClass* member = entry->GetClassInterface()) return ParamEntryPtr(member, member);
    return ParamEntryPtr(const_cast<ParamClass*>(this), entry);
  }
  if (base_ != nullptr) return base_->Lookup(name, ParamEntryAllVisible::Instance(), true, false);
  return ParamEntryPtr();
}

ParamEntryPtr ParamClass::GetEntry(const char* name) const {
  ParamEntryPtr found = FindEntry(name);
  if (found) return found;
  ErrorMessageLevelF(3, "No entry '%s'.", GetContext(name).CStr());
  return ErrorPair();
}

bool ParamClass::VisitEntries(const char* name, IParamEntryVisitor& visitor) const {
  const int index = FindOwnIndex(name);
  if (index >= 0 && visitor.Accept(*this, *LoadedMember(index), index)) return true;
  if (base_ != nullptr) return base_->VisitEntries(name, visitor);
  if (parent_ != nullptr) return parent_->VisitEntries(name, visitor);
  return false;
}

ParamEntryPtr ParamClass::FindClassByPath(const char* path) const {
  ParamClass* reached = const_cast<ParamClass*>(this);
  const char* rest = NameText(path);
  for (const char* slash = std::strchr(rest, '/'); slash != nullptr;
       slash = std::strchr(rest, '/')) {
    const std::string element(rest, slash);
    if (element.empty()) return ParamEntryPtr(reached, reached);
    const ParamEntryPtr found = reached->FindEntry(element.c_str());
    ParamClass* const inner = found ? found->GetClassInterface() : nullptr;
    if (inner == nullptr) return ParamEntryPtr(reached, reached);
    reached = inner;
    rest = slash + 1;
  }
  if (*rest != 0) {
    ParamEntryPtr found = reached->FindEntry(rest);
    if (found && found->GetClassInterface() != nullptr) return found;
  }
  return ParamEntryPtr(reached, reached);
}

ParamEntryPtr ParamClass::GetParent() const {
  return ParamEntryPtr(parent_, parent_);
}
ParamEntryPtr ParamClass::GetBase() const {
  return ParamEntryPtr(base_, base_);
}

void ParamClass::SetBase(ParamClass* base) {
  if (base != nullptr) {
    base->Lock();
    linksReleased_ = 0;
  }
  ParamClass* const old = base_;
  base_ = base;
  if (old != nullptr) old->Unlock();
}

void ParamClass::SetParent(ParamClass* parent) {
  if (parent != nullptr) {
    parent->Lock();
    linksReleased_ = 0;
  }
  ParamClass* const old = parent_;
  parent_ = parent;
  if (old != nullptr) old->Unlock();
}

// Verified content.

void ParamClass::AddVerifiedContentToHash(IVerifiedContentSink& sink) const {
  const int level = access_;
  for (int i = 0; i < members_.Size(); ++i) {
    const ParamEntry* const member = LoadedMember(i);
    if (level > 2 || member->IsClass()) member->AddVerifiedContentToHash(sink);
  }
  if (level > 2) {
    sink.Add(GetName().CStr(), GetName().GetLength());
    if (base_ != nullptr) sink.Add(base_->GetName().CStr(), base_->GetName().GetLength());
  }
}

bool ParamClass::HasVerifiedContent() const {
  if (access_ > 2) return true;
  for (int i = 0; i < members_.Size(); ++i) {
    if (!members_[i]->IsClass()) continue;
    if (LoadedMember(i)->HasVerifiedContent()) return true;
  }
  return false;
}

// Locks and the unload list.

bool ParamClass::IsRestorable() const {
  return parent_ != nullptr && !source_.IsNull() && source_->CanUnload();
}

void ParamClass::Lock() const {
  if (lockCount_++ == 0) LeaveUnloadList();
}

void ParamClass::Unlock() const {
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0 && IsRestorable()) JoinUnloadList();
}

void ParamClass::LockRecursive() const {
  Lock();
  for (int i = 0; i < members_.Size(); ++i) {
    if (!members_[i]->IsClass()) continue;
    if (const ParamClass* member = LoadedMember(i)->GetClassInterface()) member->LockRecursive();
  }
  if (base_ != nullptr) base_->LockRecursive();
}

void ParamClass::UnlockRecursive() const {
  if (base_ != nullptr) base_->UnlockRecursive();
  for (const std::unique_ptr<ParamEntry>& member : members_) {
    if (member->GetPlaceholderInterface() != nullptr) continue;
    if (const ParamClass* nested = member->GetClassInterface()) nested->UnlockRecursive();
  }
  Unlock();
}

void ParamClass::JoinUnloadList() const {
  ParamFile* const file = source_->GetFile();
  if (file == nullptr) {
    ErrF("We need a file for unloading");
    return;
  }
  LeaveUnloadList();
  file->AppendToUnloadList(*this);
}

void ParamClass::LeaveUnloadList() const {
  if (IsInUnloadList()) extras_->unload.list->RemoveFromUnloadList(*this);
}

ParamClassExtras::ParamClassExtras() = default;
ParamClassExtras::~ParamClassExtras() = default;

ParamClassExtras& ParamClass::Extras() const {
  if (extras_ == nullptr) extras_ = std::make_unique<ParamClassExtras>();
  return *extras_;
}

ParamClassUnloadLinks& ParamClass::UnloadLinks() const {
  return Extras().unload;
}

void ParamClass::ReleaseLinksRecursive() {
  for (std::unique_ptr<ParamEntry>& member : members_) {
    if (ParamClass* nested = LoadedClass(*member)) {
      nested->ReleaseLinksRecursive();
      nested->linksReleased_ = 1;
    }
  }
  ReleaseOwnLinks();
}

// Every class still in place then has all its members and, unless it was
// given up already, its links; a class destroyed had no class left linking
// to it, so no later release reaches a class that is gone. Members before
// the class, and a class's base before it in the text, make this order the
// one that never stops on a parsed tree.
// Inline in both of its callers: every class of a parsed tree passes here.
[[gnu::always_inline]] inline bool ParamClass::DestroyMembersKeepingList(ParamTeardown& teardown) {
  // The base, given up after the members, lies anywhere in the tree: it is
  // fetched while the members are taken apart.
  if (base_ != nullptr) __builtin_prefetch(base_, 1);
  // Plain members are passed over by their address, never read; the others
  // lie where the parser made them, seldom in the cache by now. The slots
  // are scanned a batch of other members at a time, last first, each
  // fetched as it is found, then the batch is taken apart in that order.
  constexpr int kBatch = 8;
  std::unique_ptr<ParamEntry>* const first = members_.Data();
  std::unique_ptr<ParamEntry>* const end = first + members_.Size();
  std::unique_ptr<ParamEntry>* next = end;
  std::unique_ptr<ParamEntry>* found[kBatch];
  while (next != first) {
    int batch = 0;
    while (next != first) {
      --next;
      const ParamEntry* const member = next->get();
      if (teardown.IsPlain(member)) continue;
      __builtin_prefetch(member);
      found[batch] = next;
      if (++batch == kBatch) break;
    }
    for (int i = 0; i < batch; ++i) {
      std::unique_ptr<ParamEntry>* const slot = found[i];
      ParamEntry* const member = slot->get();
      if (slot != first) PrefetchBuiltBetween(slot[-1].get(), member);
      if (!member->TearDown(teardown)) {
        // The members after it are gone, or plain members whose memory goes
        // with the arena: their slots are given up before the list is cut.
        for (std::unique_ptr<ParamEntry>* gone = slot + 1; gone != end; ++gone) {
          static_cast<void>(gone->release());
        }
        members_.Resize(static_cast<int>(slot - first) + 1);
        return false;
      }
    }
    // Gone, or plain members: the slots go with the list, unwritten.
  }
  return true;
}

bool ParamClass::DestroyMembersReleasingLinks(ParamTeardown& teardown) {
  // The index would name members already gone.
  if (IParamEntryIndex* const index = Index()) index->Clear();
  if (!DestroyMembersKeepingList(teardown)) return false;
  members_.ClearGivenUp();
  return true;
}

[[gnu::always_inline]] inline ParamEntry::ArenaTearDown ParamClass::TearDownInArenaHere(
    ParamTeardown& teardown) {
  if (extras_ != nullptr || !source_.IsNull()) {
    return TearDownHeld(teardown) ? ArenaTearDown::RunDestructor : ArenaTearDown::Stopped;
  }
  // No extras: no index to clear.
  if (!DestroyMembersKeepingList(teardown)) return ArenaTearDown::Stopped;
  if (lockCount_ != 0) {
    members_.ClearGivenUp();
    return ArenaTearDown::Stopped;
  }
  teardown.ListGone(members_.Data(), members_.MaxSize(), sizeof(void*));
  if (base_ != nullptr) base_->UnlockHeld();
  if (parent_ != nullptr) parent_->UnlockHeld();
  return ArenaTearDown::Gone;
}

ParamEntry::ArenaTearDown ParamClass::TearDownInArena(ParamTeardown& teardown) {
  return TearDownInArenaHere(teardown);
}

template <>
bool ParamArenaBorn<ParamClass>::TearDown(ParamTeardown& teardown) {
  return FinishTearDown(TearDownInArenaHere(teardown));
}

bool ParamClass::TearDownHeld(ParamTeardown& teardown) {
  if (!DestroyMembersReleasingLinks(teardown) || lockCount_ != 0) return false;
  ReleaseOwnLinks();
  linksReleased_ = 1;
  return true;
}

bool ParamClass::TearDown(ParamTeardown& teardown) {
  // The name's block, released as the class goes, lies anywhere in the
  // heap: fetched while the members are taken apart.
  if (!GetName().IsNull()) __builtin_prefetch(GetName().CStr(), 1);
  if (!TearDownHeld(teardown)) return false;
  delete this;
  return true;
}

void ParamClass::ReleaseOwnLinks() {
  if (base_ != nullptr) {
    ParamClass* const base = base_;
    base_ = nullptr;
    base->Unlock();
  }
  if (parent_ != nullptr) {
    ParamClass* const parent = parent_;
    parent_ = nullptr;
    parent->Unlock();
  }
}

// Declarations and deletions.

int ParamClassDecl::GetEntryCount() const {
  ReportMisuse("class '%s' is not defined");
  return 0;
}

ParamEntryPtr ParamClassDecl::GetEntryByIndex(int) const {
  ReportMisuse("class '%s' is not defined");
  return ErrorPair();
}

ParamEntryPtr ParamClassDecl::GetEntry(const char* name) const {
  ReportMisuse("class '%s' is not defined ('%s' accessed)", name);
  return ErrorPair();
}

int ParamClassDelete::GetEntryCount() const {
  ReportMisuse("class '%s' is not defined");
  return 0;
}

ParamEntryPtr ParamClassDelete::GetEntryByIndex(int) const {
  ReportMisuse("class '%s' is not defined");
  return ErrorPair();
}

ParamEntryPtr ParamClassDelete::GetEntry(const char* name) const {
  ReportMisuse("class '%s' is not defined ('%s' accessed)", name);
  return ErrorPair();
}

// The error entry.

ParamEntryPtr ParamEntryError::AddArray(const char* name) {
  return ParamEntry::AddArray(name);
}

ParamEntryError& ParamEntryError::Instance() {
  // Never destroyed: pairs held by other static objects may still point at
  // it while the program exits.
  alignas(ParamEntryError) static unsigned char storage[sizeof(ParamEntryError)];
  static ParamEntryError* const instance = new (storage) ParamEntryError();
  return *instance;
}

// Placeholders.

ParamClassPlaceholder::ParamClassPlaceholder(const char* name, IParamClassSource* source,
                                             int32_t offset, uint32_t size)
    : ParamEntry(name), source_(source), sourceOffset_(offset), sourceSize_(size) {}

ParamClassPlaceholder::~ParamClassPlaceholder() = default;

const ParamClass* ParamClassPlaceholder::GetClassInterface() const {
  ErrF("Cannot get interface of unloaded class");
  return nullptr;
}

void ParamClassPlaceholder::SetSource(IParamClassSource* source, bool) {
  source_ = source;
}

int ParamClassPlaceholder::GetEntryCount() const {
  ErrF("Not implemented");
  return ParamEntry::GetEntryCount();
}

void ParamClassPlaceholder::AddVerifiedContentToHash(IVerifiedContentSink&) const {
  ErrF("Not implemented");
}
