/*
 * Supplies what the nodes of the tree share: naming, destruction, context paths, heap estimates
 * and the owner and entry pairs that lookups return. The base versions of value, array and class
 * operations warn through ReportMisuse, which gets its path from GetContext, and hand back a
 * neutral result; node kinds override what they support. Arena-born entries take their own branch
 * when named or deleted, because the arena holds their names and memory. ParamEntryPtr locks the
 * owning class rather than the entry, and an empty pair forwards calls to the shared error entry.
 */
#include "config/param_entry.h"

#include <algorithm>
#include <string>

#include "config/param_arena.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"

void ParamEntry::SetSharedName(const RString& name) {
  if (!IsArenaBorn()) {
    name_ = name;
    return;
  }
  // Renamed after parsing: the arena keeps the new name too.
  ParamArena::Of(this).KeepName(name);
  // This pointer adds no reference, so the arena has to keep the name first; otherwise the text
  // could be freed while the entry still points at it.
  name_.PointUncountedAt(name);
}

// Does not pass the name to the arena as SetSharedName does, so for an arena-born entry the caller
// must make sure the arena already keeps it.
void ParamEntry::SetArenaKeptName(const RString& name) {
  if (!IsArenaBorn()) {
    name_ = name;
    return;
  }
  name_.PointUncountedAt(name);
}

// A destroying delete receives the object still alive, and the language does not run the
// destructor for it. Both branches therefore call it themselves, and IsArenaBorn can still be
// asked beforehand.
void ParamEntry::operator delete(ParamEntry* entry, std::destroying_delete_t) {
  if (entry->IsArenaBorn()) {
    entry->~ParamEntry();
    return;
  }
  // The start of the whole object, for entries whose type has more than one
  // base.
  void* const storage = dynamic_cast<void*>(entry);
  // The storage address is worked out before this call, since dynamic_cast needs an object whose
  // type is still intact.
  entry->~ParamEntry();
  ::operator delete(storage);
}

bool ParamEntry::TearDown(ParamTeardown&) {
  // The entry no longer exists after this, so nothing below may touch a member.
  delete this;
  return true;
}

size_t ParamHeapBlockBytes(size_t size) {
  if (size == 0) return 0;
  constexpr size_t kHeader = 8;
  constexpr size_t kGranule = 16;
  constexpr size_t kSmallest = 32;
  // Adding 15 before the division rounds up to a multiple of 16. For 40 bytes, 40 + 8 + 15 is 63,
  // giving 3 granules or 48 bytes; for 41 bytes it is 64, giving 64. One byte gives 16, which the
  // minimum then raises to 32.
  const size_t block = (size + kHeader + kGranule - 1) / kGranule * kGranule;
  return std::max(block, kSmallest);
}

size_t ParamTextBytes(const RString& text) {
  // A text made in an arena is counted with the arena's blocks.
  if (text.IsNull() || text.IsLent()) return 0;
  // The block header: the reference count and the size.
  constexpr size_t kTextHeader = 2 * sizeof(uint64_t);
  const size_t block = ParamHeapBlockBytes(kTextHeader + text.BlockSize());
  // The count is raised to at least 1 so that the division is always defined. A 48-byte block with
  // three holders counts 16 for each; a remainder is dropped, so the shares can add up to slightly
  // less than the block.
  return block / static_cast<size_t>(std::max<int32_t>(1, text.BlockRefCount()));
}

namespace {

constexpr size_t kMaxContext = 511;

std::string Cut(const char* text) {
  std::string result(text);
  if (result.size() > kMaxContext) result.resize(kMaxContext);
  return result;
}

}  // namespace

const ParamEntryAllVisible& ParamEntryAllVisible::Instance() {
  // Built on first use, so the default arguments that call this also work while other static
  // objects are being initialised.
  static const ParamEntryAllVisible test;
  return test;
}

// Works outwards from this node, putting each enclosing name in front of the text so far:
// "maxSpeed" becomes "Car.maxSpeed" and then "CfgVehicles/Car.maxSpeed". Only the innermost join
// can be a dot; without a name, the first join leaves the closing slash.
RString ParamEntry::GetContext(const char* name) const {
  const bool named = name != nullptr && *name != 0;
  std::string context = named ? Cut(name) : std::string();
  bool first = true;
  for (const ParamEntry* node = this; node != nullptr;) {
    const char* const separator = first && named ? "." : "/";
    context = Cut(node->name_.CStr()) + separator + context;
    first = false;
    // Values and placeholders know no enclosing class.
    const ParamClass* const owner =
        node->GetPlaceholderInterface() == nullptr ? node->GetClassInterface() : nullptr;
    node = owner != nullptr ? owner->GetParentClass() : nullptr;
  }
  // Cuts the end, so a path that is too long keeps its outermost classes and loses the innermost
  // names first.
  if (context.size() > kMaxContext) context.resize(kMaxContext);
  return RString(context.c_str());
}

// The formats are the fixed misuse messages of the callers in this folder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void ParamEntry::ReportMisuse(const char* format) const {
  // The format must hold exactly one %s, for the path. The overload below needs two, path first,
  // and prints a null second text as empty.
  ErrorMessageLevelF(3, format, GetContext().CStr());
}

void ParamEntry::ReportMisuse(const char* format, const char* second) const {
  ErrorMessageLevelF(3, format, GetContext().CStr(), second != nullptr ? second : "");
}
#pragma GCC diagnostic pop

// The base behaviour of every operation a node does not support.

void ParamEntry::CopySource(const ParamEntry&) {
  ErrF("Cannot set entry owner");
}
void ParamEntry::SetSource(IParamClassSource*, bool) {
  ErrF("Cannot set entry owner");
}
void ParamEntry::DisableStreaming(bool) {
  ErrF("Cannot set entry streaming");
}

IParamClassSource* ParamEntry::GetSource() const {
  ErrF("Not supported");
  return nullptr;
}

RString ParamEntry::GetOwnerName() const {
  ErrF("Not supported");
  return RString();
}

RString ParamEntry::GetOwnerDescription() const {
  ErrF("Not supported");
  return RString();
}

bool ParamEntry::IsVisible(const IParamVisibleTest&) const {
  ErrF("ParamEntry does not know if it is visible");
  return true;
}

std::unique_ptr<ParamEntry> ParamEntry::Clone() const {
  ReportMisuse("'%s' is not a value");
  // There is no neutral node to return here, so a caller has to test for null.
  return nullptr;
}

RString ParamEntry::GetValueText() const {
  ReportMisuse("'%s' is not a value");
  return RString();
}

RString ParamEntry::GetValueString() const {
  ReportMisuse("'%s' is not a value");
  return RString();
}

float ParamEntry::GetFloat() const {
  ReportMisuse("'%s' is not a value");
  return 0.0f;
}

int32_t ParamEntry::GetInt() const {
  ReportMisuse("'%s' is not a value");
  return 0;
}

bool ParamEntry::GetBool() const {
  ReportMisuse("'%s' is not a value");
  return false;
}

int64_t ParamEntry::GetInt64() const {
  ReportMisuse("'%s' is not a value");
  return 0;
}

RString ParamEntry::GetValueRaw() const {
  ReportMisuse("'%s' is not a value");
  return RString();
}

void ParamEntry::SetValue(int64_t) {
  ReportMisuse("'%s' is not a value");
}
void ParamEntry::SetValue(int32_t) {
  ReportMisuse("'%s' is not a value");
}
void ParamEntry::SetValue(float) {
  ReportMisuse("'%s' is not a value");
}
void ParamEntry::SetValue(const char*) {
  ReportMisuse("'%s' is not a value");
}

void ParamEntry::SetValue(int, int32_t) {
  ReportMisuse("SetValue: '%s' not an array");
}
void ParamEntry::SetValue(int, float) {
  ReportMisuse("SetValue: '%s' not an array");
}
void ParamEntry::SetValue(int, const char*) {
  ReportMisuse("SetValue: '%s' not an array");
}

void ParamEntry::Clear() {
  ReportMisuse("'%s' is not an array.");
}
void ParamEntry::AddValue(const char*) {
  ReportMisuse("'%s' is not an array.");
}
void ParamEntry::AddValue(int64_t) {
  ReportMisuse("'%s' is not an array.");
}
void ParamEntry::AddValue(int32_t) {
  ReportMisuse("'%s' is not an array.");
}
void ParamEntry::AddValue(float) {
  ReportMisuse("'%s' is not an array.");
}

IParamArrayValue* ParamEntry::AddArrayValue() {
  ReportMisuse("'%s' is not an array.");
  return nullptr;
}

const IParamArrayValue& ParamEntry::GetItem(int) const {
  ReportMisuse("[]: '%s' not an array");
  // The result is a reference and cannot be null, so a shared empty item stands in.
  return EmptyParamArrayItem();
}

int ParamEntry::ReadItemFloats(float* values, int count) const {
  const int size = GetSize();
  // A short array leaves the buffer untouched, so callers must compare the result with count
  // before reading it. Asking for 3 from an array of 2 returns 2 and writes nothing; from an array
  // of 5 it returns 5 and fills three.
  if (size >= count) GetItemFloats(values, count);
  return size;
}

void ParamEntry::GetItemFloats(float* values, int count) const {
  // Reads through the virtual GetItem, so each kind's own handling of an index applies here too.
  for (int i = 0; i < count; ++i) values[i] = GetItem(i).GetFloat();
}

int ParamEntry::GetSize() const {
  ReportMisuse("Size: '%s' not an array");
  return 0;
}

void ParamEntry::DeleteValue(int) {
  ReportMisuse("DeleteValue: '%s' not an array");
}

void ParamEntry::AddInt64(const char* name, int64_t) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
}
void ParamEntry::AddInt(const char* name, int32_t) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
}
void ParamEntry::AddFloat(const char* name, float) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
}
void ParamEntry::Add(const char* name, const char*) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
}

ParamClass* ParamEntry::AddClass(const char* name, bool, bool) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return nullptr;
}

ParamEntryPtr ParamEntry::AddArray(const char* name) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return ParamEntryPtr();
}

void ParamEntry::DeleteMember(const char* name) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
}

int ParamEntry::GetEntryCount() const {
  ReportMisuse("'%s' is not a class.");
  // With a count of 0, a loop over the members of a non-class simply does not run.
  return 0;
}

ParamEntryPtr ParamEntry::GetEntryByIndex(int) const {
  ReportMisuse("'%s' is not a class.");
  ParamEntryError& error = ParamEntryError::Instance();
  // The error entry is both owner and entry, so the pair is not empty and further calls on it
  // reach the error entry. The Find functions below return an empty pair instead, which lets a
  // caller test for absence.
  return ParamEntryPtr(&error, &error);
}

void ParamEntry::OptimizeFind() {
  ReportMisuse("'%s' is not a class.");
}

ParamEntryPtr ParamEntry::FindEntryNoInheritance(const char* name, const IParamVisibleTest&) const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return ParamEntryPtr();
}

ParamEntryPtr ParamEntry::FindEntry(const char* name, const IParamVisibleTest&) const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return ParamEntryPtr();
}

bool ParamEntry::VisitEntries(const char* name, IParamEntryVisitor&) const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return false;
}

ParamEntryPtr ParamEntry::FindClassByPath(const char*) const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", "");
  return ParamEntryPtr();
}

ParamEntryPtr ParamEntry::GetEntry(const char* name) const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  ParamEntryError& error = ParamEntryError::Instance();
  return ParamEntryPtr(&error, &error);
}

bool ParamEntry::RequestLoad(const char* name, bool) {
  ReportMisuse("'%s' is not a class ('%s' accessed)", name);
  return true;
}

ParamEntryPtr ParamEntry::GetParent() const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", "");
  return ParamEntryPtr();
}

ParamEntryPtr ParamEntry::GetBase() const {
  ReportMisuse("'%s' is not a class ('%s' accessed)", "");
  return ParamEntryPtr();
}

// Reference pairs.

ParamEntryPtr::ParamEntryPtr(ParamClass* owner, ParamEntry* entry) : owner_(owner), entry_(entry) {
  // Each pair with an owner holds one lock on it, given back by one Unlock. The entry is not
  // counted itself, so a pair made without an owner does nothing to keep its entry alive.
  if (owner_ != nullptr) owner_->Lock();
}

ParamEntryPtr::ParamEntryPtr(const ParamEntryPtr& other)
    : ParamEntryPtr(other.owner_, other.entry_) {}

ParamEntryPtr::ParamEntryPtr(ParamEntryPtr&& other) noexcept
    : owner_(other.owner_), entry_(other.entry_) {
  // The lock moves along with the pointers; emptying the source keeps the same lock from being
  // released twice.
  other.owner_ = nullptr;
  other.entry_ = nullptr;
}

ParamEntryPtr& ParamEntryPtr::operator=(const ParamEntryPtr& other) {
  // Locks the new owner before the old one is released. When both are the same class, as in
  // self-assignment, a single lock goes from 1 to 2 and back to 1 and never touches 0.
  if (other.owner_ != nullptr) other.owner_->Lock();
  ParamClass* const old = owner_;
  owner_ = other.owner_;
  entry_ = other.entry_;
  // Comes last because other may be reachable only through the old owner; its fields have been
  // copied by now.
  if (old != nullptr) old->Unlock();
  return *this;
}

ParamEntryPtr& ParamEntryPtr::operator=(ParamEntryPtr&& other) noexcept {
  // Without this test, moving a pair onto itself would clear its own fields and give up its lock.
  if (this != &other) {
    ParamClass* const old = owner_;
    owner_ = other.owner_;
    entry_ = other.entry_;
    other.owner_ = nullptr;
    other.entry_ = nullptr;
    if (old != nullptr) old->Unlock();
  }
  return *this;
}

void ParamEntryPtr::Free() {
  // The fields are cleared before the unlock, so the pair is already empty if releasing the owner
  // leads back to it, and a second Free does nothing.
  ParamClass* const old = owner_;
  owner_ = nullptr;
  entry_ = nullptr;
  if (old != nullptr) old->Unlock();
}

ParamEntry* ParamEntryPtr::operator->() const {
  if (entry_ != nullptr) return entry_;
  // Only the call is redirected: the pair itself stays empty and still tests as such afterwards.
  return &ParamEntryError::Instance();
}

ParamEntryPtr ParamEntryPtr::GetEntry(const char* name) const {
  // This and the shortcuts below go through operator->, so an empty pair reaches the error entry
  // instead of a null pointer.
  return operator->()->GetEntry(name);
}
const IParamArrayValue& ParamEntryPtr::GetItem(int index) const {
  return operator->()->GetItem(index);
}
ParamEntryPtr ParamEntryPtr::GetEntryByIndex(int index) const {
  return operator->()->GetEntryByIndex(index);
}
int ParamEntryPtr::GetEntryCount() const {
  return operator->()->GetEntryCount();
}
