/*
 * Implements the text, equality and save/load of the game's script values, which hold links or
 * names instead of owning what they refer to. Loading runs in passes: side and config values are
 * complete after the first, while script values, and object values in network archives, keep an
 * index or id from it that a later pass turns into a link. Targets and team members share one
 * helper that writes them as a member class. The helpers that save a position or a path have a
 * counterpart for loading, and each pair must count or walk in the same way.
 */
#include "bindings/commands/values/game_value_types.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/mission_description.h"
#include "exprscript/recycled_blocks.h"
#include "exprscript/script_vm.h"

namespace {

// One allocator per class, never destroyed: values may still be dropped by
// static destructors that run after this file's statics are gone.
template <class Data>
RecycledBlocks& BlocksOf(const char* name) {
  // Placement new into raw static bytes registers no destructor at exit. Being inside a template,
  // the storage and its block size are separate for each Data class.
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks = ::new (storage) RecycledBlocks(sizeof(Data), name);
  return *blocks;
}

// Both ends of the range count: 0x20000 and 0x2FFFF are network versions, 0x30000 is not. The
// answer decides whether an object value travels as a network id or as an entity link.
bool IsNetworkArchive(const ParamArchive& archive) {
  const int32_t version = archive.GetArVersion();
  return version >= 0x20000 && version <= 0x2FFFF;
}

// Saved members are read in the first load pass only.
bool ReadsMembers(const ParamArchive& archive) {
  return archive.IsSaving() || archive.GetPass() == 1;
}

// Serves both the text of a side and its saved form, so changing a name here also changes what
// saves contain. Loops over the table stop at the empty name, so that row has to stay last.
const EnumName gSideNames[] = {
    {TWest, "WEST"},      {TEast, "EAST"},         {TGuerrila, "GUER"},
    {TCivilian, "CIV"},   {TSideUnknown, "UNKNOWN"}, {TEnemy, "ENEMY"},
    {TFriendly, "FRIENDLY"}, {TLogic, "LOGIC"},    {TEmpty, "EMPTY"},
    {TAmbientLife, "AMBIENT LIFE"}, {-1, ""},
};

// The names from the root of the entry's tree down to the entry; the walk
// climbs through enclosing classes and stops at an entry that is no class.
AutoArray<RString> PathNames(const ParamEntryPtr& entry) {
  // The climb meets the entry first and the root last, so the names are collected backwards and
  // then turned round: for class B in A under root R it gathers B, A, R and returns R, A, B.
  AutoArray<RString> reversed;
  const ParamEntry* current = entry.GetPointer();
  while (current != nullptr) {
    reversed.Add(current->GetName());
    const ParamClass* const asClass = current->GetClassInterface();
    if (asClass == nullptr) break;
    current = asClass->GetParentClass();
  }
  AutoArray<RString> names;
  for (int i = reversed.Size() - 1; i >= 0; --i) names.Add(reversed[i]);
  return names;
}

// The entry the names from `first` on name below the root; null when a
// name is gone.
ParamEntryPtr ResolveBelow(ParamClass& root, const AutoArray<RString>& names, int first) {
  // With no names from `first` on, the loop does not run and the root itself is the result.
  ParamEntryPtr current(&root, &root);
  for (int i = first; i < names.Size(); ++i) {
    const ParamClass* const parent = current->GetClassInterface();
    // Only a class can hold further names, so a path that goes on below a plain value resolves to
    // null.
    if (parent == nullptr) return ParamEntryPtr();
    current = parent->FindEntry(names[i].CStr());
    if (current.IsNull()) return ParamEntryPtr();
  }
  return current;
}

// The entry a saved path names below the game's configuration, whatever
// root it was saved from; null when a name is gone.
ParamEntryPtr ResolvePath(const AutoArray<RString>& names) {
  if (names.Size() == 0) return ParamEntryPtr();
  // Starts at 1 because a saved path begins with the name of its root: R, A, B looks up A and then
  // B. The empty path is caught before this, or it would yield the root instead of the null
  // config.
  return ResolveBelow(GlobalConfig(), names, 1);
}

// The root of the tree that holds the entry's owner.
const ParamClass* TreeRoot(const ParamEntryPtr& entry) {
  // The climb starts at the owner, since an entry that is a plain value is not itself a class to
  // climb from.
  const ParamClass* root = entry.GetClass();
  while (root != nullptr && root->GetParentClass() != nullptr) root = root->GetParentClass();
  return root;
}

// The names from below the root down to the entry, through the classes
// that hold it (a member inherited is named where it is written).
AutoArray<RString> NamesBelowRoot(const ParamEntryPtr& entry) {
  AutoArray<RString> reversed;
  const ParamClass* owner = entry.GetClass();
  // An entry that is its own owner gets its name from the loop below, so adding it here as well
  // would double it. The loop stops before the root, whose name is left out: value x in class A
  // under the root gives A, x, and the root itself gives an empty list.
  if (entry.GetPointer() != owner) reversed.Add(entry->GetName());
  for (; owner != nullptr && owner->GetParentClass() != nullptr; owner = owner->GetParentClass()) {
    reversed.Add(owner->GetName());
  }
  AutoArray<RString> names;
  for (int i = reversed.Size() - 1; i >= 0; --i) names.Add(reversed[i]);
  return names;
}

// The scripts of the World that may be saved, in the World's order; the
// position of the script among them, or -1.
int32_t SavableScriptIndex(const ScriptVM* script) {
  // Only savable scripts advance the index. In a list of an unsavable script, S1, a null and S2,
  // S1 has index 0 and S2 has 1; the unsavable script itself gives -1.
  if (script == nullptr) return -1;
  const ScheduledScriptList& list = TheScheduledScriptList();
  int32_t index = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const ScriptVM* const candidate = list.At(i);
    if (candidate == nullptr || !candidate->Context().Serializes()) continue;
    if (candidate == script) return index;
    ++index;
  }
  return -1;
}

// The inverse of SavableScriptIndex, so both must skip the same entries. It finds the right script
// only if the list holds the same savable scripts in the same order as when the index was taken. A
// negative index, or one past the end, gives null.
ScriptVM* SavableScriptAt(int32_t index) {
  if (index < 0) return nullptr;
  const ScheduledScriptList& list = TheScheduledScriptList();
  int32_t position = 0;
  for (int i = 0; i < list.Count(); ++i) {
    ScriptVM* const candidate = list.At(i);
    if (candidate == nullptr || !candidate->Context().Serializes()) continue;
    if (position == index) return candidate;
    ++position;
  }
  return nullptr;
}

// A reference saved as a member class written only when the link holds
// something; an absent class leaves the link empty.
template <class Target, class Load>
LSError SerializeReferenceClass(ParamArchive& archive, const char* name, LLink<Target>& link,
                                Load load) {
  if (archive.GetArVersion() < 1) return LSOK;
  if (archive.IsSaving()) {
    Target* const target = link.Get();
    if (target == nullptr) return LSOK;
    ParamArchive child;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSStructure, name);
    const LSError result = target->Serialize(child);
    // Closed before the result is returned, so a member that fails to save still leaves the parent
    // archive with its subclass closed.
    archive.CloseSubclass(child);
    return result;
  }
  // Later passes change nothing, so the link found in the first pass stands.
  if (archive.GetPass() != 1 || !archive.Exists(name)) return LSOK;
  ParamArchive child;
  if (!archive.OpenSubclass(name, child)) return LSOK;
  // The loader reads from the child archive, so it has to run while the subclass is open. A null
  // from it empties the link.
  link = load(child);
  archive.CloseSubclass(child);
  return LSOK;
}

}  // namespace

const EnumName* SideNames() {
  return gSideNames;
}

#define VORN_GAME_VALUE_BLOCKS(Class)                                 \
  void* Class::operator new(size_t size) {                            \
    return BlocksOf<Class>(#Class).Allocate(size);                    \
  }                                                                   \
  void Class::operator delete(void* p, size_t size) {                 \
    BlocksOf<Class>(#Class).Free(p, size);                            \
  }

// Each class listed is final, so the size handed to Allocate and Free is the same sizeof its
// allocator was built with.
VORN_GAME_VALUE_BLOCKS(GameDataObject)
VORN_GAME_VALUE_BLOCKS(GameDataSide)
VORN_GAME_VALUE_BLOCKS(GameDataConfig)
VORN_GAME_VALUE_BLOCKS(GameDataScript)
VORN_GAME_VALUE_BLOCKS(GameDataTarget)
VORN_GAME_VALUE_BLOCKS(GameDataTeamMember)

#undef VORN_GAME_VALUE_BLOCKS

// GameValueExt.

GameValueExt::GameValueExt(ScriptObject* object) : GameValue(new GameDataObject(object)) {}
GameValueExt::GameValueExt(TargetSide side) : GameValue(new GameDataSide(side)) {}
GameValueExt::GameValueExt(ParamEntryPtr entry)
    : GameValue(new GameDataConfig(std::move(entry))) {}
GameValueExt::GameValueExt(ScriptVM* script) : GameValue(new GameDataScript(script)) {}
GameValueExt::GameValueExt(ScriptTeamMember* member)
    : GameValue(new GameDataTeamMember(member)) {}

// Objects.

RString GameDataObject::GetText() const {
  const ScriptObject* const object = object_.Get();
  return object != nullptr ? object->GetDebugName() : RString("<NULL-object>");
}

// The cast is unchecked: the caller must already know that both values are objects. Two values
// whose links are null compare equal, whatever they once referred to.
bool GameDataObject::IsEqualTo(const GameData& other) const {
  return object_.Get() == static_cast<const GameDataObject&>(other).object_.Get();
}

LSError GameDataObject::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  if (!IsNetworkArchive(archive))
    return TheGameObjectLinks().SerializeEntityLink(archive, "value", object_, 1);
  if (archive.IsSaving()) {
    // A value without an object sends the id 0, 0, which the loading side turns back into an empty
    // link.
    ScriptNetworkId id;
    if (const ScriptObject* const object = object_.Get()) id = object->GetNetworkId();
    if (const LSError error = archive.SerializeInt("creator", id.creator, 0); error != LSOK)
      return error;
    return archive.SerializeInt64("id", id.id, 0);
  }
  if (archive.GetPass() == 1) {
    // The first pass only stores the id; looking the object up is left to a later pass.
    if (const LSError error = archive.SerializeInt("creator", loadedId_.creator, 0); error != LSOK)
      return error;
    return archive.SerializeInt64("id", loadedId_.id, 0);
  }
  // Only the id 0, 0 clears the link without a lookup. An id with one part zero, such as creator 0
  // and number 7, is still looked up.
  object_ = loadedId_.IsNull() ? nullptr : TheGameObjectLinks().FindByNetworkId(archive, loadedId_);
  return LSOK;
}

// Sides.

RString GameDataSide::GetText() const {
  // The name is tested before the value, so the closing row never matches: side 3 gives "CIV",
  // while side -1 runs into that row and gives "ERROR".
  for (const EnumName* row = SideNames(); !row->name.IsEmpty(); ++row) {
    if (row->value == side_) return row->name;
  }
  return "ERROR";
}

bool GameDataSide::IsEqualTo(const GameData& other) const {
  return side_ == static_cast<const GameDataSide&>(other).side_;
}

LSError GameDataSide::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  const LSError read = archive.SerializeEnum("value", side_, 0, SideNames());
  // A side name that names nothing has been reported by the archive and
  // loads as the unknown side.
  if (archive.IsLoading() && read == LSStructure) {
    side_ = TSideUnknown;
    return LSOK;
  }
  // Other load errors, and any error while saving, reach the caller unchanged.
  return read;
}

// Configuration entries.

GameDataConfig::GameDataConfig(ParamEntryPtr entry) {
  // Entries of the game's configuration are kept directly, recognised by the address of their
  // tree's root. The null entry also goes this way, which leaves inMission_ false.
  if (entry.IsNull() || TreeRoot(entry) == &GlobalConfig()) {
    entry_ = std::move(entry);
    return;
  }
  // The names are taken now, while the tree still holds the entry; entry_ stays null and GetEntry
  // works from the names alone.
  missionPath_ = NamesBelowRoot(entry);
  inMission_ = true;
}

ParamEntryPtr GameDataConfig::GetEntry() const {
  if (!inMission_) return entry_;
  // Starts at 0 because missionPath_ leaves out the root's name, unlike a saved path. Each call
  // searches afresh, so the result follows whatever the description holds at that time.
  return ResolveBelow(TheMissionDescription().Root(), missionPath_, 0);
}

RString GameDataConfig::GetText() const {
  const ParamEntryPtr entry = GetEntry();
  if (entry.IsNull()) return RString();
  const AutoArray<RString> names = PathNames(entry);
  std::string text;
  for (int i = 0; i < names.Size(); ++i) {
    if (i > 0) text += '/';
    text += names[i].CStr();
  }
  return text.c_str();
}

// Compares the entries as they resolve now. Two null configs are equal, and so are two mission
// entries once neither can be found any more.
bool GameDataConfig::IsEqualTo(const GameData& other) const {
  return GetEntry().GetPointer() ==
         static_cast<const GameDataConfig&>(other).GetEntry().GetPointer();
}

LSError GameDataConfig::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK || !ReadsMembers(archive)) return result;
  if (archive.IsSaving()) {
    AutoArray<RString> names = PathNames(GetEntry());
    return archive.SerializeStringArray("path", names, 0);
  }
  // All three members are reset, so a value loaded over earlier contents keeps none of them. Had
  // inMission_ stayed true, GetEntry would ignore the entry_ set below.
  entry_ = ParamEntryPtr();
  missionPath_.Clear();
  inMission_ = false;
  // The null config saves an empty path, which writes nothing.
  if (!archive.Exists("path")) return LSOK;
  // The length is checked before the names are read, so an overlong path is refused without being
  // copied: 64 names pass, 65 are an error.
  if (const ClassEntry* const current = archive.GetCurrentClass()) {
    const std::unique_ptr<ClassEntry> path = current->FindEntry("path");
    if (path != nullptr && path->GetSize() > kMaxPathNames) {
      const LSError error = archive.OnError(LSStructure, "path");
      LstF("%s: A configuration path of %d names is longer than %d",
           ParamArchive::GetErrorContext().CStr(), path->GetSize(), kMaxPathNames);
      return error;
    }
  }
  AutoArray<RString> names;
  if (const LSError read = archive.SerializeStringArray("path", names, 0); read != LSOK)
    return read;
  // A name that no longer exists gives the null config, and the load still succeeds.
  entry_ = ResolvePath(names);
  return LSOK;
}

// Scheduled scripts.

GameDataScript::GameDataScript(ScriptVM* script) : script_(script) {}

RString GameDataScript::GetText() const {
  const ScriptVM* const script = script_.Get();
  return script != nullptr ? script->GetDebugName() : RString("<NULL-script>");
}

bool GameDataScript::IsEqualTo(const GameData& other) const {
  return script_.Get() == static_cast<const GameDataScript&>(other).script_.Get();
}

LSError GameDataScript::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  if (archive.IsSaving()) {
    // A script that is gone, not scheduled or not savable is written as -1.
    int32_t index = SavableScriptIndex(script_.Get());
    return archive.SerializeInt("value", index, 0);
  }
  if (archive.GetPass() == 1) {
    // Reset first, so that an absent member leaves -1, which the later pass turns into a null
    // link.
    loadedIndex_ = -1;
    if (!archive.Exists("value")) return LSOK;
    return archive.SerializeInt("value", loadedIndex_, 0);
  }
  // Runs in a later pass because the index has meaning only against the World's list, which must
  // hold its scripts by then.
  script_ = SavableScriptAt(loadedIndex_);
  return LSOK;
}

// AI targets.

RString GameDataTarget::GetText() const {
  const ScriptTarget* const target = target_.Get();
  if (target == nullptr) return "<NULL-target>";
  const ScriptObject* const object = target->GetObject();
  // A target outlives its object for a while; it then reads as no target.
  return object != nullptr ? object->GetDebugName() : RString("<NULL-target>");
}

bool GameDataTarget::IsEqualTo(const GameData& other) const {
  // Compares the targets and not the objects behind them, so two targets for one object are
  // different values.
  return target_.Get() == static_cast<const GameDataTarget&>(other).target_.Get();
}

LSError GameDataTarget::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  return SerializeReferenceClass(archive, "value", target_, [](ParamArchive& reference) {
    return TheGameObjectLinks().LoadTarget(reference);
  });
}

// AI team members.

RString GameDataTeamMember::GetText() const {
  const ScriptTeamMember* const member = member_.Get();
  return member != nullptr ? member->GetDebugText() : RString("<NULL - team member>");
}

bool GameDataTeamMember::IsEqualTo(const GameData& other) const {
  return member_.Get() == static_cast<const GameDataTeamMember&>(other).member_.Get();
}

LSError GameDataTeamMember::Serialize(ParamArchive& archive) {
  const LSError result = GameData::Serialize(archive);
  if (result != LSOK) return result;
  // The capital in "Value" is part of the saved form; the target's class above is written in lower
  // case.
  return SerializeReferenceClass(archive, "Value", member_, [](ParamArchive& reference) {
    return TheGameObjectLinks().LoadTeamMember(reference);
  });
}

// Create functions.

GameData* CreateGameDataObject(ParamArchive*) {
  // The archive goes unused in these functions: each returns a value in its default state, and
  // saved contents enter only through Serialize.
  return new GameDataObject();
}
GameData* CreateGameDataSide(ParamArchive*) {
  // The default side is TSideUnknown, whose text is "UNKNOWN" and not "ERROR".
  return new GameDataSide();
}
GameData* CreateGameDataConfig(ParamArchive*) {
  return new GameDataConfig();
}
GameData* CreateGameDataScript(ParamArchive*) {
  return new GameDataScript();
}
GameData* CreateGameDataTarget(ParamArchive*) {
  return new GameDataTarget();
}
GameData* CreateGameDataTeamMember(ParamArchive*) {
  return new GameDataTeamMember();
}
