/*
 * Moves typed members, objects, references, enumerations, times and arrays between program values
 * and a tree of class entries, using the same calls for saving and loading. Plain members are read
 * in pass 1 alone; nested objects are visited again in later passes, and references then reuse the
 * objects made in pass 1. A nested class is opened into a child archive that inherits version,
 * direction, pass and parameters, and is closed after use. The save and load archives at the end
 * set up that state on the root of a tree or on a given entry.
 */
#include "config/param_archive.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/diagnostics.h"
#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/c_string.h"
#include "core/strings/enum_name_table.h"
#include "core/time.h"

namespace {

// The context of the member that failed last, for the caller's message.
RString& ErrorContextText() {
  // One text shared by all archives: the next failure overwrites it, so a message has to be built
  // before more is serialised.
  static RString context;
  return context;
}

const ClassDbFunctions& DbFunctions() {
  return ParamClassDbFunctions::Instance();
}

// Stands in for the current class of an archive that has none.
ClassEntry& NullClassEntry() {
  // Lets Current return a reference that its callers use without a null check.
  static ClassEntry entry;
  return entry;
}

struct ElementName {
  char text[32];
  // "Item" and 12 give "Item12"; snprintf cuts a longer name to 31 characters and a terminator.
  ElementName(const char* prefix, int index) {
    std::snprintf(text, sizeof text, "%s%d", prefix, index);
  }
};

// The index of a member named prefix followed by decimal digits only, or -1.
int ElementIndex(const char* name, const char* prefix) {
  const size_t length = std::strlen(prefix);
  // Case is ignored, so "item3" is an element of the prefix "Item".
  if (StrNICmp(name, prefix, length) != 0) return -1;
  const char* digits = name + length;
  // strtol would also accept leading blanks or a sign, so names such as "Item 1" and "Item-1" are
  // turned away before it runs.
  if (*digits < '0' || *digits > '9') return -1;
  char* end = nullptr;
  const long index = std::strtol(digits, &end, 10);
  // "Item3x" stops at the x and is refused. The range test comes before the cast to int.
  if (*end != 0 || index > INT32_MAX) return -1;
  return static_cast<int>(index);
}

// The rows of a saved frame, the position first.
constexpr const char* kFrameAxes[4] = {"pos", "dir", "up", "aside"};

}  // namespace

ParamArchive::~ParamArchive() = default;

ClassEntry& ParamArchive::Current() const {
  return current_ != nullptr ? *current_ : NullClassEntry();
}

int32_t ParamArchive::ReadVersionMember() const {
  // A tree without the member counts as version 0, which matches WriteVersion leaving out versions
  // of 0 and below.
  const std::unique_ptr<ClassEntry> version = Current().FindEntry("version");
  return version != nullptr ? version->GetInt() : 0;
}

// Plumbing.

bool ParamArchive::OpenSubclass(const char* name, ParamArchive& child, bool forceNew) {
  // The child has to agree with its parent on version, direction and pass; otherwise its members
  // would be skipped, written or read by different rules.
  child.version_ = version_;
  child.saving_ = saving_;
  child.pass_ = pass_;
  child.params_.CopyFrom(params_);
  // Saving adds a class, loading only opens one that exists. The false returned for an absent
  // class is how loaders recognise optional data.
  child.current_ = saving_ ? Current().AddClassEntry(name, forceNew, child.held_)
                           : Current().OpenEntry(name, child.held_);
  return child.current_ != nullptr;
}

bool ParamArchive::OpenSubclassEntry(std::unique_ptr<ClassEntry> entry, ParamArchive& child) {
  child.version_ = version_;
  child.saving_ = saving_;
  child.pass_ = pass_;
  child.params_.CopyFrom(params_);
  child.current_ = child.held_.Hold(std::move(entry));
  return child.current_ != nullptr;
}

void ParamArchive::CloseSubclass(ParamArchive& child) {
  // Loading has nothing to finish, so the child keeps its entry until it is destroyed itself.
  if (!saving_ || child.current_ == nullptr) return;
  // Compact needs the entry, so it runs before the slot is cleared; current_ is then set to null
  // because it pointed to what the slot held.
  child.current_->Compact();
  child.held_.Clear();
  child.current_ = nullptr;
}

int ParamArchive::GetEntryCount() const {
  if (saving_) {
    ErrF("No entry count available when saving");
    return 0;
  }
  return Current().GetEntryCount();
}

bool ParamArchive::Exists(const char* name) const {
  // While saving every member counts as present, so code that asks first still goes on to write
  // it.
  return saving_ || Current().HasEntry(name);
}

uint32_t ParamArchive::ExistingMembers(const MemberNames& names) const {
  if (!saving_) return Current().HasEntries(names);
  // One bit a name: three names give (1 << 3) - 1 = 7. Shifting a 32-bit value by 32 or more is
  // undefined, so such counts take the full mask instead.
  return names.Count() >= 32 ? ~uint32_t{0} : (uint32_t{1} << names.Count()) - 1;
}

void* ParamArchive::GetParam(int index) const {
  return params_.Get(index);
}

void ParamArchive::SetParams(const AutoArray<void*>& params) {
  // Fills the slots from 0 up; parameters beyond the array's size keep their values.
  for (int i = 0; i < params.Size(); ++i) params_.Set(i, params[i]);
}

void* ParamArchive::SetParam(void* value, int index) {
  return params_.Set(index, value);
}

void* ArchiveParams::Set(int index, void* value) {
  if (index < 0) return nullptr;
  if (index >= count_) {
    // The list only grows here, and slots passed over in beyond_ become null. Index kInPlace
    // itself needs a size of 1 and lands in slot 0 of beyond_.
    if (index >= kInPlace) beyond_.resize(static_cast<size_t>(index - kInPlace + 1), nullptr);
    count_ = index + 1;
  }
  void*& held = index < kInPlace ? inPlace_[index] : beyond_[static_cast<size_t>(index - kInPlace)];
  void* const previous = held;
  held = value;
  return previous;
}

LSError ParamArchive::OnError(LSError code, const char* name) {
  // Records where the failure happened and hands the code back, so that callers can return the
  // call's result directly.
  ErrorContextText() = Current().GetContext(name);
  return code;
}

const RString& ParamArchive::GetErrorContext() {
  return ErrorContextText();
}

void ParamArchive::ClearErrorContext() {
  ErrorContextText() = RString();
}

LSError ParamArchive::NoEntry(const char* name) {
  return OnError(static_cast<LSError>(DbFunctions().GetNoEntryError()), name);
}

LSError ParamArchive::BadValue(const char* name) {
  return OnError(static_cast<LSError>(DbFunctions().GetBadValueError()), name);
}

// Typed members: read in place, without an entry object per member.

LSError ParamArchive::SerializeInt(const char* name, int32_t& value, int minVersion) {
  // The typed members share this order of tests: version, saving, pass, then the read. A later
  // pass returns LSOK without reading, so a value changed since pass 1 is not overwritten.
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    Current().AddInt(name, value);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  if (!Current().ReadInt(name, value)) return NoEntry(name);
  return LSOK;
}

LSError ParamArchive::SerializeBool(const char* name, bool& value, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    Current().AddInt(name, value ? 1 : 0);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  // Read into a local, so a missing member leaves the value alone. Any number but 0 loads as true,
  // 2 as well as 1.
  int32_t number = 0;
  if (!Current().ReadInt(name, number)) return NoEntry(name);
  value = number != 0;
  return LSOK;
}

LSError ParamArchive::SerializeFloat(const char* name, float& value, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    Current().AddFloat(name, value);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  if (!Current().ReadFloat(name, value)) return NoEntry(name);
  return LSOK;
}

LSError ParamArchive::SerializeString(const char* name, RString& value, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    Current().Add(name, value.CStr());
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  if (!Current().ReadString(name, value)) return NoEntry(name);
  return LSOK;
}

LSError ParamArchive::SerializeInt64(const char* name, int64_t& value, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    Current().AddInt64(name, value);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  if (!Current().ReadInt64(name, value)) return NoEntry(name);
  return LSOK;
}

// A value equal to the default is not written, and an absent member loads as the default. Both
// directions therefore need the same default: a 5 left out under default 5 would come back as 7
// under default 7.
LSError ParamArchive::SerializeTemplate(ParamArchive& archive, const char* name, int64_t& value,
                                        int minVersion, int64_t defaultValue) {
  if (archive.Skipped(minVersion)) {
    if (archive.IsLoading()) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving() && value == defaultValue) return LSOK;
  const LSError result = archive.SerializeInt64(name, value, minVersion);
  // Only a missing entry is replaced by the default; other errors reach the caller. NoEntry has
  // already recorded a context, which is cleared because nothing failed in the end.
  if (archive.IsLoading() && result == DbFunctions().GetNoEntryError()) {
    value = defaultValue;
    ClearErrorContext();
    return LSOK;
  }
  return result;
}

LSError ParamArchive::SerializeTemplate(ParamArchive& archive, const char* name, int32_t& value,
                                        int minVersion, int32_t defaultValue) {
  if (archive.Skipped(minVersion)) {
    if (archive.IsLoading()) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving() && value == defaultValue) return LSOK;
  const LSError result = archive.SerializeInt(name, value, minVersion);
  if (archive.IsLoading() && result == DbFunctions().GetNoEntryError()) {
    value = defaultValue;
    ClearErrorContext();
    return LSOK;
  }
  return result;
}

// Objects.

LSError ParamArchive::SerializeObject(const char* name, SerializeClass& object, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  ParamArchive child;
  if (!OpenSubclass(name, child)) return NoEntry(name);
  // The class is closed whether or not the object succeeded, and the object's own code is
  // returned.
  const LSError result = object.Serialize(child);
  CloseSubclass(child);
  return result;
}

LSError ParamArchive::SerializeObjectDef(const char* name, SerializeClass& object, int minVersion) {
  // An object the version rules out is left untouched; unlike SerializeTemplate, this path does
  // not apply defaults.
  if (Skipped(minVersion)) return LSOK;
  if (saving_ && object.IsDefaultValue(*this)) return LSOK;
  ParamArchive child;
  if (!OpenSubclass(name, child)) {
    // On loading, an absent class stands for an object saved at its default value. While saving, a
    // class that cannot be opened is an error.
    if (saving_) return NoEntry(name);
    object.LoadDefaultValues(*this);
    return LSOK;
  }
  const LSError result = object.Serialize(child);
  CloseSubclass(child);
  return result;
}

LSError ParamArchive::SerializeGameValue(const char* name, SerializeClass& value, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  ParamArchive child;
  if (!OpenSubclass(name, child)) return NoEntry(name);
  const LSError result = value.Serialize(child);
  CloseSubclass(child);
  return result;
}

// Object references.

LSError ParamArchive::SerializeRef(const char* name, SerializeRefList& references, int index) {
  if (saving_ || pass_ != 1) {
    // A null reference writes nothing, and that absence makes pass 1 reset the slot on loading.
    // Later passes look objects up by index, so the list has to keep its order between passes.
    SerializeClass* const object = references.Get(index);
    if (object == nullptr) return LSOK;
    ParamArchive child;
    if (!OpenSubclass(name, child)) return NoEntry(name);
    const LSError result = object->Serialize(child);
    if (result != LSOK) return result;
    CloseSubclass(child);
    return LSOK;
  }

  ParamArchive child;
  if (!OpenSubclass(name, child)) {
    references.Reset(index);
    return LSOK;
  }
  // The type name is read straight from the class because the object that would serialise itself
  // does not exist yet.
  const std::unique_ptr<ClassEntry> type = child.Current().FindEntry("typeInfoName");
  const RString typeName = type != nullptr ? type->GetValueString() : RString();
  if (typeName.IsEmpty()) {
    ErrF("Error");
    references.Reset(index);
  } else if (!references.Create(index, typeName.CStr())) {
    ErrF("%s: Unknown type %s", child.Current().GetContext().CStr(), typeName.CStr());
  }
  // A new object reads its members in the same pass that created it. If the slot holds none, the
  // class is passed over and the load continues with LSOK.
  if (SerializeClass* const object = references.Get(index)) {
    const LSError result = object->Serialize(child);
    if (result != LSOK) return result;
  }
  CloseSubclass(child);
  return LSOK;
}

LSError ParamArchive::ReadItemCount(const char* prefix, int& count) {
  int32_t items = 0;
  const LSError result = SerializeInt("items", items, 0);
  if (result != LSOK) return result;
  // A damaged count must not size the array: only indices of elements that
  // are actually present count, so the gaps left by null references survive
  // while a count beyond the last element is cut.
  int end = 0;
  if (items > 0) {
    const int members = Current().GetEntryCount();
    for (int i = 0; i < members; ++i) {
      const std::unique_ptr<ClassEntry> member = Current().GetEntryByIndex(i);
      if (member == nullptr) continue;
      const int index = ElementIndex(member->GetName().CStr(), prefix);
      // With items = 1000 but only "Item0" and "Item2" present, end becomes 3, and slot 1 is a
      // gap. The test against items also keeps index + 1 from overflowing.
      if (index >= 0 && index < items && index + 1 > end) end = index + 1;
    }
  }
  count = end;
  return LSOK;
}

LSError ParamArchive::SerializeRefs(const char* name, SerializeRefList& references, bool asArray,
                                    int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (!asArray) return SerializeRef(name, references, 0);

  const bool creating = !saving_ && pass_ == 1;
  // An empty list writes no class at all, and pass 1 turns the absent class back into an empty
  // list.
  if (!creating && references.Size() == 0) return LSOK;
  ParamArchive child;
  if (!OpenSubclass(name, child)) {
    if (!creating) return NoEntry(name);
    references.Resize(0);
    return LSOK;
  }
  int count = references.Size();
  if (creating) {
    const LSError result = child.ReadItemCount("Item", count);
    if (result != LSOK) return result;
    references.Resize(count);
  } else {
    // Writes the count when saving. In a later loading pass SerializeInt returns at once, so the
    // size set in pass 1 stays in force.
    int32_t items = count;
    const LSError result = child.SerializeInt("items", items, 0);
    if (result != LSOK) return result;
  }
  for (int i = 0; i < count; ++i) {
    // Three references with a null in the middle are saved as items = 3, "Item0" and "Item2";
    // loading resizes to 3 and resets slot 1. The temporary ElementName lives until the call has
    // returned, so its text stays valid throughout.
    const LSError result = child.SerializeRef(ElementName("Item", i).text, references, i);
    if (result != LSOK) return result;
  }
  CloseSubclass(child);
  return LSOK;
}

// Enumerations.

LSError ParamArchive::SerializeEnum(const char* name, int32_t& value, int minVersion,
                                    const EnumName* names) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    // The table ends at the row with an empty name. Where several names share a value, the first
    // one is saved, though any of them can be loaded.
    int row = 0;
    while (names != nullptr && !names[row].name.IsEmpty() && names[row].value != value) ++row;
    RString text;
    if (names == nullptr || names[row].name.IsEmpty()) {
      LstF("Saving undefined enum value %d / %d, context %s", value, row,
           Current().GetContext(name).CStr());
      // Saving goes on with this text. On loading it is an unknown name, unless the table has a
      // row for it, and so gives a bad value.
      text = "ERROR";
    } else {
      text = names[row].name;
    }
    return SerializeString(name, text, minVersion);
  }
  if (pass_ != 1) return LSOK;
  RString text;
  const LSError result = SerializeString(name, text, minVersion);
  if (result != LSOK) return result;
  // An empty text has the terminator as its first character; no row matches it, because an empty
  // name ends the table, and it is reported as a bad value.
  const char first = FoldAsciiCase(text.CStr()[0]);
  for (int row = 0; names != nullptr && !names[row].name.IsEmpty(); ++row) {
    // Most rows differ from the name in their first character.
    const char* const rowName = names[row].name.CStr();
    if (FoldAsciiCase(rowName[0]) != first) continue;
    if (StrICmp(rowName, text.CStr()) == 0) {
      value = names[row].value;
      return LSOK;
    }
  }
  // An unknown name keeps the value: callers index tables with it.
  const LSError error = BadValue(name);
  LstF("%s: Unknown enum value %s", GetErrorContext().CStr(), text.CStr());
  return error;
}

LSError ParamArchive::SerializeEnumDef(const char* name, int32_t& value, int minVersion,
                                       int32_t defaultValue, const EnumName* names) {
  if (Skipped(minVersion)) {
    if (!saving_) value = defaultValue;
    return LSOK;
  }
  if (saving_ && value == defaultValue) return LSOK;
  // Kept so that an error other than the two handled below hands the value back as it was.
  const int32_t before = value;
  const LSError result = SerializeEnum(name, value, minVersion, names);
  if (saving_ || result == LSOK) return result;
  // Here an unknown name is treated like a missing member: a name no longer in the table loads as
  // the default instead of stopping the load.
  if (result == DbFunctions().GetNoEntryError() || result == DbFunctions().GetBadValueError()) {
    value = defaultValue;
    ClearErrorContext();
    return LSOK;
  }
  value = before;
  return result;
}

// Times.

LSError ParamArchive::SerializeTime(const char* name, Time& time, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  // Saved as seconds relative to the game's current time.
  if (saving_) {
    float seconds = time.Diff(GlobalGameTime);
    return SerializeFloat(name, seconds, minVersion);
  }
  if (pass_ != 1) return LSOK;
  float seconds = 0.0f;
  const LSError result = SerializeFloat(name, seconds, minVersion);
  if (result != LSOK) return result;
  const float milliseconds = seconds * 1000.0f;
  // NaN fails both range comparisons below and would reach the integer cast, so it is refused
  // first.
  if (std::isnan(milliseconds)) return BadValue(name);
  // With the game time at 10000 ms, a saved 2.5 gives 12500 and a saved -1.5 gives 8500. Fractions
  // of a millisecond are cut toward zero.
  const double total = static_cast<double>(GlobalGameTime.Milliseconds()) +
                       std::trunc(static_cast<double>(milliseconds));
  // 2^63, the first double beyond the 64-bit range.
  constexpr double kBeyond = 9223372036854775808.0;
  // Casting a double outside the 64-bit range is undefined, so the ends are chosen before the
  // cast. Infinities take the same two branches.
  time = total >= kBeyond   ? Time(Time::kMax)
         : total <= -kBeyond ? Time(Time::kMin)
                             : Time(static_cast<int64_t>(total));
  return LSOK;
}

// Arrays and tuples.

LSError ParamArchive::SerializeFloatArray(const char* name, AutoArray<float>& array,
                                          int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    // Nothing is written for an empty array, and loading clears the array when the member is
    // absent, so an empty one survives the round trip.
    if (array.Size() == 0) return LSOK;
    const std::unique_ptr<ClassEntry> added = Current().AddArray(name);
    if (added == nullptr) return NoEntry(name);
    added->ReserveItems(array.Size());
    for (const float value : array) added->AddValue(value);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  const std::unique_ptr<ClassEntry> found = Current().FindEntry(name);
  if (found == nullptr) {
    array.Clear();
    return LSOK;
  }
  const int count = found->GetSize();
  array.Resize(count);
  if (count > 0) found->GetItemFloats(array.Data(), count);
  return LSOK;
}

LSError ParamArchive::SerializeStringArray(const char* name, AutoArray<RString>& array,
                                           int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    if (array.Size() == 0) return LSOK;
    const std::unique_ptr<ClassEntry> added = Current().AddArray(name);
    if (added == nullptr) return NoEntry(name);
    added->ReserveItems(array.Size());
    for (const RString& value : array) added->AddValue(value.CStr());
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  array.Clear();
  const std::unique_ptr<ClassEntry> found = Current().FindEntry(name);
  if (found == nullptr) return NoEntry(name);
  const int count = found->GetSize();
  array.Resize(count);
  for (int i = 0; i < count; ++i) array[i] = found->GetItemString(i);
  return LSOK;
}

LSError ParamArchive::SerializeTuple(const char* name, float* values, int count, int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (saving_) {
    const std::unique_ptr<ClassEntry> added = Current().AddArray(name);
    if (added == nullptr) return NoEntry(name);
    added->ReserveItems(count);
    for (int i = 0; i < count; ++i) added->AddValue(values[i]);
    return LSOK;
  }
  if (pass_ != 1) return LSOK;
  // The result is the count of numbers read. None is reported as a missing entry, while 2 where 3
  // are wanted is a bad value.
  const int size = Current().ReadFloats(name, values, count);
  if (size == 0) return NoEntry(name);
  // A short array would leave the value half read: refuse it whole.
  if (size < count) return BadValue(name);
  return LSOK;
}

LSError ParamArchive::SerializeVector3(const char* name, Vector3& vector, int minVersion) {
  // Works on a copy, so a failed read cannot leave the vector with mixed components. In a later
  // pass the copy goes back unchanged.
  float values[3] = {vector.x, vector.y, vector.z};
  const LSError result = SerializeTuple(name, values, 3, minVersion);
  if (result == LSOK) vector = Vector3(values[0], values[1], values[2]);
  return result;
}

LSError ParamArchive::SerializeColor(const char* name, Color& color, int minVersion) {
  float values[4] = {color.r, color.g, color.b, color.a};
  const LSError result = SerializeTuple(name, values, 4, minVersion);
  if (result == LSOK) color = Color(values[0], values[1], values[2], values[3]);
  return result;
}

LSError ParamArchive::SerializeFloat4(const char* name, float (&values)[4], int minVersion) {
  return SerializeTuple(name, values, 4, minVersion);
}

LSError ParamArchive::SerializeFrame(const char* name, Matrix3& orientation, Vector3* position,
                                     int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  // Its numbers are read in pass 1 only.
  if (!saving_ && pass_ != 1) return LSOK;
  if (!saving_) return LoadFrame(name, orientation, position);
  ParamArchive child;
  if (!OpenSubclass(name, child)) return NoEntry(name);
  // Locals are needed because SerializeVector3 takes a reference it may write to, even though this
  // path only saves.
  Vector3 place = position != nullptr ? *position : Vector3();
  Vector3 direction = orientation.Direction();
  Vector3 up = orientation.Up();
  Vector3 aside = orientation.Aside();
  LSError result = LSOK;
  // An orientation saved alone has no "pos" row, just the three axes.
  if (position != nullptr) result = child.SerializeVector3("pos", place, minVersion);
  if (result == LSOK) result = child.SerializeVector3("dir", direction, minVersion);
  if (result == LSOK) result = child.SerializeVector3("up", up, minVersion);
  if (result == LSOK) result = child.SerializeVector3("aside", aside, minVersion);
  if (result != LSOK) return result;
  CloseSubclass(child);
  return LSOK;
}

LSError ParamArchive::LoadFrame(const char* name, Matrix3& orientation, Vector3* position) {
  // Every saved object has one: its rows read in one call on the current
  // class, with no archive of its own; the matrix changes only when all
  // were read.
  const int first = position != nullptr ? 0 : 1;
  // The row index follows kFrameAxes. Without a position, first is 1: the call below asks for 4 -
  // 1 = 3 rows starting at "dir" and fills from numbers[1], leaving row 0 unset and unread.
  float numbers[4][3];
  if (!Current().ReadClassFloatRows(name, kFrameAxes + first, 4 - first, 3, numbers[first]))
    return FrameError(name, first);
  const auto column = [&numbers](int axis) {
    return Vector3(numbers[axis][0], numbers[axis][1], numbers[axis][2]);
  };
  // Rows 1, 2 and 3 hold direction, up and aside, which are columns 2, 1 and 0 of the matrix.
  orientation.SetColumn(2, column(1));
  orientation.SetColumn(1, column(2));
  orientation.SetColumn(0, column(3));
  if (position != nullptr) *position = column(0);
  return LSOK;
}

LSError ParamArchive::FrameError(const char* name, int firstAxis) {
  // The combined read tells only that something failed. The rows are read again one by one to find
  // the first that is missing or short, so that the error can name it.
  ClassEntrySlot slot;
  const ClassEntry* const frame = Current().OpenEntry(name, slot);
  if (frame == nullptr) return NoEntry(name);
  for (int axis = firstAxis; axis < 4; ++axis) {
    float numbers[3];
    const int size = frame->ReadFloats(kFrameAxes[axis], numbers, 3);
    // As a nested archive would report it: in the frame's context.
    if (size < 3) {
      ErrorContextText() = frame->GetContext(kFrameAxes[axis]);
      return static_cast<LSError>(size == 0 ? DbFunctions().GetNoEntryError()
                                            : DbFunctions().GetBadValueError());
    }
  }
  // Read whole the second time: a class entry that answers differently
  // from call to call.
  return BadValue(name);
}

LSError ParamArchive::SerializeOrientation(const char* name, Matrix3& matrix, int minVersion) {
  return SerializeFrame(name, matrix, nullptr, minVersion);
}

LSError ParamArchive::SerializeMatrix4(const char* name, Matrix4& matrix, int minVersion) {
  return SerializeFrame(name, matrix.orientation, &matrix.position, minVersion);
}

namespace {

// The archive's default rule for composite values: a loading archive below
// the minimum version, or one that finds no entry, takes the default.
template <class Value, class Transfer>
LSError SerializeWithDefault(ParamArchive& archive, Value& value, const Value& defaultValue,
                             bool skipped, Transfer&& transfer) {
  // The same rule as SerializeTemplate, with the transfer passed in as a callable so that one body
  // serves several types. Value has to support comparison and assignment.
  if (skipped) {
    if (archive.IsLoading()) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving() && value == defaultValue) return LSOK;
  const LSError result = transfer();
  if (archive.IsLoading() && result == DbFunctions().GetNoEntryError()) {
    value = defaultValue;
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return result;
}

}  // namespace

LSError ParamArchive::SerializeMatrix4Def(const char* name, Matrix4& matrix, int minVersion,
                                          const Matrix4& defaultValue) {
  return SerializeWithDefault(*this, matrix, defaultValue, Skipped(minVersion),
                              [&] { return SerializeMatrix4(name, matrix, minVersion); });
}

LSError ParamArchive::SerializeFloat4Def(const char* name, float (&values)[4], int minVersion,
                                         const float (&defaultValue)[4]) {
  // Built-in arrays cannot be assigned or compared by content with ==, which the shared rule
  // requires, so the numbers travel as std::array.
  std::array<float, 4> held{values[0], values[1], values[2], values[3]};
  const std::array<float, 4> fallback{defaultValue[0], defaultValue[1], defaultValue[2],
                                      defaultValue[3]};
  const LSError result = SerializeWithDefault(*this, held, fallback, Skipped(minVersion), [&] {
    // SerializeFloat4 works directly on the array it is given; this copy keeps held unchanged if
    // the read fails.
    float transfer[4] = {held[0], held[1], held[2], held[3]};
    const LSError code = SerializeFloat4(name, transfer, minVersion);
    if (code == LSOK) held = {transfer[0], transfer[1], transfer[2], transfer[3]};
    return code;
  });
  // Runs on every path: after an error held still has the old numbers, after a missing entry it
  // has the default.
  for (int i = 0; i < 4; ++i) values[i] = held[static_cast<size_t>(i)];
  return result;
}

LSError ParamArchive::SerializeColorArray(const char* name, AutoArray<Color>& colors,
                                          int minVersion) {
  if (Skipped(minVersion)) return LSOK;
  if (!saving_ && pass_ != 1) return LSOK;
  ParamArchive child;
  // An empty array still writes its class, with items = 0. An absent class is therefore an error
  // on loading, not an empty array as in SerializeRefs.
  if (!OpenSubclass(name, child)) return NoEntry(name);
  int count = colors.Size();
  if (saving_) {
    int32_t items = count;
    child.SerializeInt("items", items, minVersion);
  } else {
    // Gaps count towards the size but are not tolerated afterwards: with "color0" and "color2"
    // alone, reading "color1" returns the missing-entry error.
    const LSError result = child.ReadItemCount("color", count);
    if (result != LSOK) return result;
    colors.Resize(count);
  }
  for (int i = 0; i < count; ++i) {
    const LSError result =
        child.SerializeColor(ElementName("color", i).text, colors[i], minVersion);
    if (result != LSOK) return result;
  }
  CloseSubclass(child);
  return LSOK;
}

// The archives that own a tree.

ParamArchiveSave::ParamArchiveSave(int32_t version, const AutoArray<void*>& params)
    : db_(DbFunctions().CreateClassDb()) {
  // WriteVersion comes last because it needs both the version and the current class to be set.
  saving_ = true;
  version_ = version;
  SetParams(params);
  SetCurrentClass(db_->GetRoot());
  WriteVersion();
}

ParamArchiveSave::ParamArchiveSave(int32_t version, Ref<ClassDb> database) : db_(std::move(database)) {
  saving_ = true;
  version_ = version;
  SetCurrentClass(db_->GetRoot());
  WriteVersion();
}

// db_ belongs to this class and is destroyed before the base's members, so the current entry has
// to be released in the destructor body, while the tree still exists.
ParamArchiveSave::~ParamArchiveSave() {
  // The entry locks a class of the tree the database owns.
  SetCurrentClass(nullptr);
}

void ParamArchiveSave::WriteVersion() {
  if (version_ > 0) Current().AddInt("version", version_);
}

bool ParamArchiveSave::SaveFile(const char* path, bool binarized, int flag) {
  result_ = db_->SaveFile(path, binarized, flag);
  return result_;
}

bool ParamArchiveSave::SaveStream(QOStream& out, bool binarized) {
  result_ = db_->SaveStream(out, binarized);
  return result_;
}

bool ParamArchiveSave::Reload(const char* path, bool binarized, int flag, GameVarSpace* parent,
                              GameDataNamespace* space) {
  const bool loaded = db_->LoadFile(path, binarized, flag, parent, space);
  // The root is fetched again after the load, and the archive's own version is added to it. Both
  // happen even when the load failed.
  SetCurrentClass(db_->GetRoot());
  WriteVersion();
  return loaded;
}

ParamArchiveLoad::ParamArchiveLoad() : db_(DbFunctions().CreateClassDb()) {
  pass_ = 1;
  SetCurrentClass(db_->GetRoot());
}

ParamArchiveLoad::~ParamArchiveLoad() {
  // Released before db_ goes, for the same reason as in the save archive.
  SetCurrentClass(nullptr);
}

bool ParamArchiveLoad::LoadFile(const char* path, bool binarized, int flag, GameVarSpace* parent,
                                GameDataNamespace* space) {
  return Loaded(db_->LoadFile(path, binarized, flag, parent, space));
}

bool ParamArchiveLoad::LoadStream(QIStream& in, bool binarized, GameVarSpace* parent,
                                  GameDataNamespace* space) {
  return Loaded(db_->LoadStream(in, binarized, parent, space));
}

bool ParamArchiveLoad::Loaded(bool success) {
  // The root has to be current before the version is read from it. After a failed load version_
  // keeps its earlier value.
  SetCurrentClass(db_->GetRoot());
  loaded_ = success;
  if (success) version_ = ReadVersionMember();
  return success;
}

ParamArchiveLoadEntry::ParamArchiveLoadEntry(std::unique_ptr<ClassEntry> entry,
                                             const AutoArray<void*>& params) {
  pass_ = 1;
  SetParams(params);
  // Takes ownership of an existing class, so no database is created. It has to come before
  // ReadVersionMember, which looks in the current class.
  SetCurrentClass(std::move(entry));
  version_ = ReadVersionMember();
}
