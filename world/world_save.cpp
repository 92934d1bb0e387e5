// The World's save and load: one walk over the World in a fixed order that
// writes each entry when saving and reads it when loading; a load reads
// the file twice, creating objects and plain values first and linking them
// on the second pass.

#include "world/world_save.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/difficulty.h"
#include "app/freeze_watchdog.h"
#include "app/product_file.h"
#include "banks/bank_registry.h"
#include "config/fsm.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "entities/entity.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/script_vm.h"
#include "landscape/landscape.h"
#include "missions/locations/world_locations.h"
#include "objects/sound_scene.h"
#include "platform/file_system.h"
#include "world/ai_stats.h"
#include "world/camera_effect.h"
#include "world/game_globals.h"
#include "world/mission_markers.h"
#include "world/r2t_source_camera.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_enums.h"
#include "world/world_file_names.h"
#include "world/world_frame_handler.h"
#include "world/world_item_array.h"
#include "world/world_mission.h"
#include "world/world_progress.h"
#include "world/world_scene.h"
#include "world/world_setup_services.h"

namespace world_save {

constexpr int32_t kLoadWatchdogMs = 900000;
// The load's progress counts this much work for each saved entity.
constexpr uint64_t kLoadWorkPerEntity = 200000;

// This is a borrowed pointer that is never deleted here. Whoever installs an object keeps it alive
// until another one, or null, is installed. While it is null, TheWorldSaveServices answers with
// its own static object.
WorldSaveServices* installedServices = nullptr;
// It follows the same rule as installedServices: borrowed, with null standing for the static
// WorldAreas lookup.
const AmbLifeAreaLookup* installedAreas = nullptr;

// Without an installed lookup the areas are those of the process's World.
class WorldAreas final : public AmbLifeAreaLookup {
 public:
  // The World is asked for at each call and not kept, so the lookup follows whichever World the
  // process has at that moment. With no World the answer is null, the same value that callers must
  // expect for a reference without a name.
  AmbientController* Find(const char* name) const override {
    const World* const world = GetWorld();
    return world != nullptr ? world->AmbLife().FindArea(name) : nullptr;
  }
};

// The mission event kinds' names, in kind order.
constexpr const char* kMissionEventNames[] = {"Ended",
                                              "SelectedActionPerformed",
                                              "SelectedRotorLibActionPerformed",
                                              "SelectedActionChanged",
                                              "SelectedRotorLibActionChanged",
                                              "ControlsShifted"};

// A missing addon's code, which a failed load does not log again.
constexpr LSError kLSNoAddon = static_cast<LSError>(11);
// The last of the save kinds ("save6.").
constexpr int32_t kLastSaveKind = 7;

// The camera type is saved by its name and not by its number. The numbers 0 to 3 must agree with
// WorldCameraType, because Serialize casts what it reads straight to that type after clamping it
// to this range.
const EnumName* GetCameraTypeNames() {
  static const EnumName names[] = {{0, "INTERNAL"}, {1, "GUNNER"}, {2, "EXTERNAL"}, {3, "GROUP"}, {-1, ""}};
  return names;
}

// The view distance applied after a load, as a mission start does.
constexpr int32_t kApplyViewDistanceMode = 1;
// The player's side when the player has no unit.
constexpr int32_t kNoSide = 4;

// The comparison is strict: an archive whose version equals minVersion does hold the entry. With a
// minimum of 16, version 15 is below and version 16 is not.
bool Below(const ParamArchive& archive, int minVersion) { return archive.GetArVersion() < minVersion; }

// Members with a default: not written while at the default, the default
// taken when a load finds nothing (or the archive is older than the entry).
LSError BoolDef(ParamArchive& archive, const char* name, bool& value, bool defaultValue, int minVersion = 1) {
  // A saved file holds just the differences from the defaults. savingEnabled, whose default is
  // true, appears in a save when it is false; a load that finds no entry sets true. The default
  // handed in must therefore be the same for saving and loading, and changing one changes the
  // meaning of saves that left the entry out.
  if (archive.IsSaving()) {
    if (Below(archive, minVersion) || value == defaultValue) return LSOK;
    return archive.SerializeBool(name, value, minVersion);
  }
  // The second pass leaves the member alone. The first pass settled it, and steps run since then
  // may have changed it on purpose.
  if (archive.GetPass() != 1) return LSOK;
  if (Below(archive, minVersion) || !archive.Exists(name)) {
    // The default is assigned, not skipped, so that a value from the world played before the load
    // does not survive into the loaded one.
    value = defaultValue;
    return LSOK;
  }
  return archive.SerializeBool(name, value, minVersion);
}

// The integer form of BoolDef keeps the same three rules: skip the default when saving, read on
// pass 1, and take the default for a lost entry. The two application version numbers use 0 as
// their default, so a save that lacks them reads as version 0.0.
LSError IntDef(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue, int minVersion = 1) {
  if (archive.IsSaving()) {
    if (Below(archive, minVersion) || value == defaultValue) return LSOK;
    return archive.SerializeInt(name, value, minVersion);
  }
  if (archive.GetPass() != 1) return LSOK;
  if (Below(archive, minVersion) || !archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return archive.SerializeInt(name, value, minVersion);
}

// The default is compared exactly, without a tolerance: 0.001 is written where the default is 0.
// Callers that pass a minVersion of 0 or 1 differ just in which archive versions Below turns away.
LSError FloatDef(ParamArchive& archive, const char* name, float& value, float defaultValue, int minVersion = 1) {
  if (archive.IsSaving()) {
    if (Below(archive, minVersion) || value == defaultValue) return LSOK;
    return archive.SerializeFloat(name, value, minVersion);
  }
  if (archive.GetPass() != 1) return LSOK;
  if (Below(archive, minVersion) || !archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return archive.SerializeFloat(name, value, minVersion);
}

// The string form of BoolDef. When saving, the string is compared with the default first, so
// callers can hand in a plain local copy and need no test of their own.
LSError StringDef(ParamArchive& archive, const char* name, RString& value, const char* defaultValue = "",
                  int minVersion = 1) {
  if (archive.IsSaving()) {
    if (Below(archive, minVersion) || value == defaultValue) return LSOK;
    return archive.SerializeString(name, value, minVersion);
  }
  if (archive.GetPass() != 1) return LSOK;
  if (Below(archive, minVersion) || !archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return archive.SerializeString(name, value, minVersion);
}

// A script value whose default is nil: nil is not written, and a load that
// finds nothing leaves nil.
LSError ScriptValueDef(ParamArchive& archive, const char* name, GameValue& value) {
  // This test covers saving alone. Both load passes go on to SerializeValueMember, since a script
  // value can refer to objects that are linked on the second pass.
  if (archive.IsSaving() && value.IsNilOrEmpty()) return LSOK;
  return SerializeValueMember(archive, name, value);
}

// The default is the zero vector and the test takes all three components together: (0, 5, 0) is
// written whole, (0, 0, 0) not at all. There is no version test here, unlike in the scalar
// helpers.
LSError VectorDef(ParamArchive& archive, const char* name, Vector3& value) {
  const Vector3 zero{};
  if (archive.IsSaving()) {
    if (value.x == zero.x && value.y == zero.y && value.z == zero.z) return LSOK;
    return archive.SerializeVector3(name, value, 1);
  }
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    value = zero;
    return LSOK;
  }
  return archive.SerializeVector3(name, value, 1);
}

// An enumerated value by its name in the table; with a default, not
// written at the default and the default taken when nothing is found.
LSError EnumDef(ParamArchive& archive, const char* name, int32_t& value, const EnumName* names,
                const int32_t* defaultValue) {
  // With a null defaultValue both shortcuts are skipped, so the entry is written whatever its
  // value and each load pass goes to SerializeEnum. The game mode is handled this way, while
  // endMission and camType pass a default.
  if (defaultValue != nullptr) {
    if (archive.IsSaving() && value == *defaultValue) return LSOK;
    if (!archive.IsSaving() && archive.GetPass() == 1 && !archive.Exists(name)) {
      value = *defaultValue;
      return LSOK;
    }
  }
  return archive.SerializeEnum(name, value, 1, names);
}

// An object a later layer owns, written as its (empty) class and required
// on load, until that layer adds its members.
class EmptyRecord final : public SerializeClass {
 public:
  LSError Serialize(ParamArchive&) override { return LSOK; }
};

// It writes or opens the named class and touches nothing within it. Serialize uses it when there
// is no landscape, so that the "Landscape" entry keeps its place in the walk.
LSError Required(ParamArchive& archive, const char* name) {
  EmptyRecord record;
  return archive.SerializeObject(name, record, 1);
}

// The entity's link as its "oid", read on the second pass.
LSError EntityLink(ParamArchive& archive, const char* name, Entity*& entity, bool read) {
  // Saving ignores the read flag, so the link is written in the networked game too, even though a
  // load in that mode does not take it up.
  if (archive.IsSaving()) {
    ObjectLink link(entity);
    return SerializeLink(archive, name, link);
  }
  // On the first pass the linked entity may not have been made yet, as the walk is still creating
  // objects. The caller's pointer is left as it was, which is why the caller must not act on it
  // before pass 2.
  if (!read || archive.GetPass() != 2) return LSOK;
  // A load reads the link into an empty one: what the entity held before
  // belongs to the world the load replaces.
  ObjectLink link;
  if (const LSError result = SerializeLink(archive, name, link); result != LSOK) return result;
  Object* const target = link.Get();
  // The kind is tested before the cast because a link may lead to an object that is no Entity, and
  // static_cast would not notice. Such an object, or a link to nothing, gives null.
  entity = target != nullptr && target->IsKindOf(NetworkObjectKind::Entity) ? static_cast<Entity*>(target) : nullptr;
  return LSOK;
}

// The world's class name: the file part of the world name (after the last
// backslash), up to the first dot.
std::string WorldClassName(const RString& worldName) {
  // The folder goes first, so a dot in a folder name cannot cut the name short. For
  // "maps\isle.v2.wrp" the slash step leaves "isle.v2.wrp" and the first dot then leaves "isle",
  // where WorldShortName would give "isle.v2".
  std::string name = worldName.CStr();
  const size_t slash = name.find_last_of('\\');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The world name after its last backslash, without its extension.
std::string WorldShortName(const RString& worldName) {
  // It differs from WorldClassName in searching for the dot from the end, so just the last
  // extension is dropped. The result goes to LoadMission, while SwitchLandscape and the progress
  // estimate take the class name.
  std::string name = worldName.CStr();
  const size_t slash = name.find_last_of('\\');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Serialize returns early from dozens of places on an error; the destructor clears the flag on
// each of those paths. It sets false and does not restore an earlier value, so two of these must
// not be nested on one flag.
class SerializingFlag {
 public:
  explicit SerializingFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~SerializingFlag() { flag_ = false; }
  SerializingFlag(const SerializingFlag&) = delete;
  SerializingFlag& operator=(const SerializingFlag&) = delete;

 private:
  bool& flag_;
};

// Context parameter 0 set for a stretch of the walk and put back after.
class ArchiveParam {
 public:
  // SetParam hands back the value it replaces, and that is what the destructor restores. Members
  // are initialised in the order they are declared, so previous_ must stay a result of the call on
  // the constructor's own argument.
  ArchiveParam(ParamArchive& archive, void* value) : archive_(archive), previous_(archive.SetParam(value, 0)) {}
  ~ArchiveParam() { archive_.SetParam(previous_, 0); }
  ArchiveParam(const ArchiveParam&) = delete;
  ArchiveParam& operator=(const ArchiveParam&) = delete;

 private:
  ParamArchive& archive_;
  void* previous_;
};

// Whether a value occurs twice. A World of ten thousand entities is
// checked after every load. Values from one counter span little more than
// their number: one bit per value of the span finds a repeat in one pass.
// Others are ordered by a radix sort of their bits, eight at a time (a
// comparison sort took as long as reading a tenth of the entities).
bool HasRepeatedValue(std::vector<int32_t>& values) {
  // The radix path below reorders the vector, so the caller must treat it as used up. RunGameLoad
  // passes a local list that it needs no further.
  if (values.size() < 2) return false;
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  const int64_t low = *lowest;
  // The difference is taken in 64 bits because it can exceed the int32 range: from INT32_MIN to
  // INT32_MAX the span is 2^32, which would overflow in 32 bits.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(*highest) - low) + 1;
  // At most a word of bits per value: no more memory than the values hold.
  constexpr uint64_t kBitsPerWord = 64;
  // For the ids 100, 104 and 108 the span is 9 and the limit 3 * 64 = 192, so one word is enough
  // and bits 0, 4 and 8 are set. For just 0 and 1000 the span of 1001 is above the limit of 128,
  // and the sort is used.
  if (span <= values.size() * kBitsPerWord) {
    std::vector<uint64_t> seen(static_cast<size_t>((span + kBitsPerWord - 1) / kBitsPerWord), 0);
    for (const int32_t value : values) {
      const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(value) - low);
      uint64_t& word = seen[static_cast<size_t>(at / kBitsPerWord)];
      const uint64_t bit = uint64_t{1} << (at % kBitsPerWord);
      // A bit already set means that an equal value came before, so the search can stop without
      // looking at the rest.
      if ((word & bit) != 0) return true;
      word |= bit;
    }
    return false;
  }
  // Each round copies the values into this second buffer in the order of one byte and swaps the
  // two, so the newest order is in values again when the loop ends.
  std::vector<int32_t> spare(values.size());
  for (int shift = 0; shift < 32; shift += 8) {
    size_t starts[257] = {};
    // Counts are stored one place up. A byte of 5 is counted in starts[6], so after the running
    // sum starts[5] holds how many values have a smaller byte, which is the first free position
    // for a 5. The 257th place takes the count for byte 255.
    for (const int32_t value : values) ++starts[((static_cast<uint32_t>(value) >> shift) & 0xFFu) + 1];
    for (size_t digit = 1; digit < 257; ++digit) starts[digit] += starts[digit - 1];
    // Values with the same byte keep the order of the round before. The four rounds from the
    // lowest byte up depend on this; without it a later round would undo the earlier ones.
    for (const int32_t value : values) spare[starts[(static_cast<uint32_t>(value) >> shift) & 0xFFu]++] = value;
    values.swap(spare);
  }
  // The sort treats the bits as unsigned, so negative values end up after positive ones. That does
  // not matter here: equal values still stand side by side, which is all this test needs.
  return std::adjacent_find(values.begin(), values.end()) != values.end();
}

}  // namespace world_save

Ref<Entity> WorldSaveServices::CreateEntity(World& world, const char* type, const char* shape) {
  // The World may make an object of another kind or none at all. Both become null, and
  // SerializeEntityItems then fails the load with LSStructure at the entry "type".
  Object* const made = world.NewNonAIVehicle(type, shape, false);
  if (made == nullptr || !made->IsKindOf(NetworkObjectKind::Entity)) return nullptr;
  return Ref<Entity>(static_cast<Entity*>(made));
}

WorldSaveServices& TheWorldSaveServices() {
  // The static object is built on the first call and lives to the end of the process, so a
  // reference to it stays valid. A reference to an installed object is good for as long as its
  // owner keeps that object.
  static WorldSaveServices standIn;
  return world_save::installedServices != nullptr ? *world_save::installedServices : standIn;
}
WorldSaveServices* InstallWorldSaveServices(WorldSaveServices* services) {
  // The previous pointer is returned so that a caller can put it back later. Passing null returns
  // to the static object. Nothing is deleted on either side of the exchange.
  return std::exchange(world_save::installedServices, services);
}

const AmbLifeAreaLookup& TheAmbLifeAreaLookup() {
  // As with the services, an installed lookup takes precedence and the static one is used without
  // it.
  static const world_save::WorldAreas standIn;
  return world_save::installedAreas != nullptr ? *world_save::installedAreas : standIn;
}
const AmbLifeAreaLookup* InstallAmbLifeAreaLookup(const AmbLifeAreaLookup* lookup) {
  // It swaps the lookup and returns the one before, which the caller can install again when done.
  return std::exchange(world_save::installedAreas, lookup);
}

AmbientController* LoadAmbLifeAreaRef(ParamArchive& archive) {
  // The archive must stand in the class that holds the reference. No class, no "name" entry or an
  // area that the lookup does not know all give null. With the default lookup the areas come from
  // the World, and RunGameLoad loads those between the two passes, so a name is matched against
  // the new world's areas on pass 2.
  const ClassEntry* const current = archive.GetCurrentClass();
  const std::unique_ptr<ClassEntry> entry = current != nullptr ? current->FindEntry("name") : nullptr;
  if (entry == nullptr) return nullptr;
  const RString name = entry->GetValueString();
  return TheAmbLifeAreaLookup().Find(name.CStr());
}

int32_t CountSavedListItems(ParamArchive& archive, const char* name) {
  ParamArchive list;
  // A list that the save lacks counts as empty here, where SerializeEntityList would fail the load
  // for it. The count is an estimate for the progress and does not judge the file.
  if (!archive.OpenSubclass(name, list)) return 0;
  return CountSavedItems(list, "Vehicles");
}

int32_t CountSavedDistributedItems(ParamArchive& archive, const char* name) {
  ParamArchive lists;
  // This mirrors the nesting that SerializeDistributed writes: a class for the set, within it a
  // class for each list, and within that the "Vehicles" array.
  if (!archive.OpenSubclass(name, lists)) return 0;
  // A saved game is outside input: four huge counts add up to no more than
  // the largest count.
  int64_t count = 0;
  // These names must stay equal to those in SerializeDistributed. A name changed in one place
  // would make the list count as 0 and leave the progress total too low.
  for (const char* list : {"VisibleNear", "VisibleFar", "InvisibleNear", "InvisibleFar"}) {
    count += CountSavedListItems(lists, list);
  }
  // The sum is held in 64 bits because four counts near INT32_MAX would overflow an int32. It is
  // cut to INT32_MAX just for the return.
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

// It is for an array that stands directly in the archive, such as "OutVehicles", with no list
// class around it to open first.
int32_t CountSavedArrayItems(ParamArchive& archive, const char* name) { return CountSavedItems(archive, name); }

int32_t CountSavedLandscapeObjects(ParamArchive& archive) {
  // Objects kept by the landscape count as load work like entities, though Serialize reads them
  // with the landscape and not through the entity lists.
  ParamArchive landscape;
  if (!archive.OpenSubclass("Landscape", landscape)) return 0;
  return CountSavedItems(landscape, "Objects");
}

// --- entity arrays -------------------------------------------------------------------------------

LSError World::SerializeEntityItems(ParamArchive& archive, const char* name, std::vector<Ref<Entity>>& entities) {
  // Pass 2 finishes the entities pass 1 made, position by position; the
  // arrays are visited in the same order on both passes.
  std::vector<Ref<Entity>>* items = &entities;
  // When loading, the entities argument is not used. Pass 1 appends a new array to
  // loadedEntityArrays_ and fills it; pass 2 picks the arrays up again through loadedArrayCursor_,
  // which Serialize sets to 0 at its start. The third array visited on pass 1 is thus the third on
  // pass 2, and a call added on one pass alone would shift every array after it.
  if (archive.IsLoading()) {
    if (archive.GetPass() == 1) {
      loadedEntityArrays_.emplace_back();
      items = &loadedEntityArrays_.back();
    } else {
      // With no array left from pass 1 there is no entity to finish, so the call succeeds without
      // reading anything.
      if (loadedArrayCursor_ >= loadedEntityArrays_.size()) return LSOK;
      items = &loadedEntityArrays_[loadedArrayCursor_++];
    }
  }
  // SerializeItemArray does the walk over the items and reaches the vector through these
  // callbacks. They hold the items pointer and the local state by value, so the array must stay in
  // place until the call returns.
  ItemArrayAccess access;
  access.size = [items] { return static_cast<int32_t>(items->size()); };
  // All slots start empty. The element callback fills a slot once it knows the item's type.
  access.resize = [items](int32_t count) { items->assign(static_cast<size_t>(count), Ref<Entity>()); };
  access.missing = [items](int32_t index) { (*items)[static_cast<size_t>(index)] = nullptr; };
  access.element = [this, items](ParamArchive& item, int32_t index) -> LSError {
    Ref<Entity>& entity = (*items)[static_cast<size_t>(index)];
    // Type and model are read ahead of the entity's own Serialize because there is no entity to
    // call yet. Saving goes straight to the entity, which therefore has to write the "type" that
    // this read requires.
    if (item.IsLoading() && item.GetPass() == 1) {
      RString type;
      RString shape;
      if (const LSError result = item.SerializeString("type", type, 1); result != LSOK) return result;
      // The model is optional: one read answers whether it is there.
      if (const ClassEntry* const members = item.GetCurrentClass()) members->ReadString("shape", shape);
      entity = TheWorldSaveServices().CreateEntity(*this, type.CStr(), shape.CStr());
      // One entity of a type that cannot be made ends the whole load. Leaving it out quietly would
      // let later links lead nowhere.
      if (entity == nullptr) return item.OnError(LSStructure, "type");
      // SerializeEntityList does not save entities of the Primary kind. Without this change an
      // entity that came from a save could be missing from the next one.
      if (entity->GetObjectKind() == ObjectKind::Primary) entity->SetKind(ObjectKind::Vehicle);
    }
    // A slot without an entity is passed over without an error. This same line does the saving,
    // the rest of pass 1 for the entity just made, and pass 2.
    return entity != nullptr ? entity->Serialize(item) : LSOK;
  };
  // Most entities hold nothing their second pass reads; opening each one's
  // class again only to find that out cost more than the rest of the pass.
  access.finishWithoutItem = [items](int32_t index) {
    // The entities were made a whole pass ago and are cold.
    constexpr size_t kFetchAhead = 4;
    const size_t ahead = static_cast<size_t>(index) + kFetchAhead;
    // While item 10 is finished, item 14 is fetched into the cache. The bound keeps the last four
    // items from reaching past the end, and the null test is needed because the entity itself is
    // dereferenced for the fetch.
    if (ahead < items->size() && (*items)[ahead] != nullptr) PrefetchWholeEntity(*(*items)[ahead]);
    Entity* const entity = (*items)[static_cast<size_t>(index)].Get();
    // A true answer lets the item's class stay closed. An empty slot answers false and takes the
    // ordinary path, where the element callback handles null.
    return entity != nullptr && entity->FinishLoadWithoutArchive();
  };
  if (const LSError result = SerializeItemArray(archive, name, 1, false, access); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() == 1) {
    // Empty slots are dropped because the callers dereference every entity of the finished array
    // without a test.
    std::erase_if(*items, [](const Ref<Entity>& entity) { return entity == nullptr; });
  }
  return LSOK;
}

LSError World::SerializeEntityList(ParamArchive& archive, const char* name, EntityList& list) {
  ParamArchive member;
  if (archive.IsSaving()) {
    std::vector<Ref<Entity>> saved;
    for (const Ref<Entity>& entity : list) {
      // Primary entities are not written; the map's own objects are registered again at the end of
      // SerializeEntityLists. NeedsSave lets any other entity keep itself out of the file.
      if (entity != nullptr && entity->GetObjectKind() != ObjectKind::Primary && entity->NeedsSave()) {
        saved.push_back(entity);
      }
    }
    // The class is opened even when no entity qualifies. An empty list must still leave its entry,
    // since loading treats a lost one as the error LSNoEntry.
    if (!archive.OpenSubclass(name, member)) return archive.OnError(LSNoEntry, name);
    if (const LSError result = SerializeEntityItems(member, "Vehicles", saved); result != LSOK) return result;
    archive.CloseSubclass(member);
    return LSOK;
  }
  if (!archive.OpenSubclass(name, member)) return archive.OnError(LSNoEntry, name);
  std::vector<Ref<Entity>> unused;
  // The position is taken before the call, because the call appends the array. With 3 arrays
  // collected so far this list's entities will be at index 3, and reading the size afterwards
  // would give 4.
  const size_t arrayIndex = archive.GetPass() == 1 ? loadedEntityArrays_.size() : loadedArrayCursor_;
  if (const LSError result = SerializeEntityItems(member, "Vehicles", unused); result != LSOK) return result;
  if (archive.GetPass() == 1 && arrayIndex < loadedEntityArrays_.size()) {
    const std::vector<Ref<Entity>>& loaded = loadedEntityArrays_[arrayIndex];
    // Room for the whole list is made at once, so that the id index need not grow step by step
    // while the entities are added.
    idIndex_.Reserve(loaded.size());
    // The entities were made one by one among the archive's reads, and the
    // ids of a list run in steps (every fourth of a counter, say), each on
    // a line of the index of its own: both are asked for ahead, the entity
    // first, its index line once the entity's id is there.
    constexpr size_t kIndexFetchAhead = 8;
    constexpr size_t kEntityFetchAhead = 2 * kIndexFetchAhead;
    for (size_t i = 0; i < loaded.size(); ++i) {
      // Entity 16 is fetched while entity 0 is added, its index line while entity 8 is added, and
      // it is itself added eight steps later. The longer distance is needed because finding the
      // index line reads the entity's id. The list holds no null entries here, as
      // SerializeEntityItems has removed them.
      if (i + kEntityFetchAhead < loaded.size()) EntityList::PrefetchListedState(*loaded[i + kEntityFetchAhead]);
      if (i + kIndexFetchAhead < loaded.size()) idIndex_.PrefetchSlotOf(*loaded[i + kIndexFetchAhead]);
      // Entities enter the list on pass 1 alone. Pass 2 finishes the same objects through
      // loadedEntityArrays_, and adding them again would list each one twice.
      list.Add(*loaded[i], landscape_);
    }
  } else if (archive.GetPass() == 2) {
    CleanUpList(list);
  }
  return LSOK;
}

LSError World::SerializeDistributed(ParamArchive& archive, const char* name, EntitiesDistributed& lists) {
  ParamArchive member;
  if (!archive.OpenSubclass(name, member)) return archive.OnError(LSNoEntry, name);
  // Each name belongs to the list of the same index, so the order here must follow the order of
  // the lists in EntitiesDistributed. A swap would load near entities into a far list without any
  // error.
  const char* const names[EntitiesDistributed::kLists] = {"VisibleNear", "VisibleFar", "InvisibleNear",
                                                         "InvisibleFar"};
  for (int i = 0; i < EntitiesDistributed::kLists; ++i) {
    if (const LSError result = SerializeEntityList(member, names[i], lists[i]); result != LSOK) return result;
  }
  archive.CloseSubclass(member);
  return LSOK;
}

LSError World::SerializeEntityLists(ParamArchive& archive) {
  // The order of these calls fixes which collected array belongs to which list on pass 2.
  // AddGameLoadWork counts the same entries, so a list added here should be counted there too.
  if (const LSError result = SerializeEntityList(archive, "FastVehicles", _fastVehicles); result != LSOK) return result;
  if (const LSError result = SerializeDistributed(archive, "Vehicles", _vehicles); result != LSOK) return result;
  if (const LSError result = SerializeDistributed(archive, "Animals", _animals); result != LSOK) return result;
  if (const LSError result = SerializeDistributed(archive, "SlowVehicles", _slowVehicles); result != LSOK)
    return result;
  if (const LSError result = SerializeEntityList(archive, "VerySlowVehicles", _verySlowVehicles); result != LSOK)
    return result;
  {
    std::vector<Ref<Entity>> out;
    if (archive.IsSaving()) {
      for (const Ref<Entity>& entity : _outVehicles) {
        // What is kept out of the world is written whatever its kind and whatever NeedsSave says;
        // just null entries are left out. These entities are in none of the lists above, so this
        // array is their place in the save.
        if (entity != nullptr) out.push_back(entity);
      }
    }
    // As in SerializeEntityList, the index is noted before the call that appends the array.
    const size_t arrayIndex = archive.GetPass() == 1 ? loadedEntityArrays_.size() : loadedArrayCursor_;
    if (const LSError result = SerializeEntityItems(archive, "OutVehicles", out); result != LSOK) return result;
    if (archive.IsLoading() && archive.GetPass() == 1 && arrayIndex < loadedEntityArrays_.size()) {
      for (const Ref<Entity>& entity : loadedEntityArrays_[arrayIndex]) AddOutVehicle(*entity);
    }
  }
  // This waits for pass 2 and for the end of all lists, when the entities have their final state.
  // The fast vehicles and the entities kept out of the world are not in the first mask and are not
  // moved.
  if (archive.IsLoading() && archive.GetPass() == 2) {
    // Every listed entity placed again where it stands.
    ForEachEntity(kVehicles | kAnimals | kSlowVehicles | kVerySlowVehicles, [](Entity& entity) {
      const Matrix4 transform = entity.GetVisualState().Transform();
      entity.Move(transform);
    });
    // The map's simulated objects are not saved: they go back into the
    // lists the load replaced.
    if (landscape_ != nullptr) landscape_->RegisterStaticEntities();
    // What is kept out of the world is sent to the players again.
    ForEachEntity(kOutVehicles, [](Entity& entity) { entity.MarkNetworkDirty(2); });
  }
  if (const LSError result = archive.SerializeTime("NearImportance", lastVisibleRedistribution_, 1); result != LSOK)
    return result;
  return archive.SerializeTime("FarImportance", lastInvisibleRedistribution_, 1);
}

// --- the walk --------------------------------------------------------------------------------------

LSError World::Serialize(ParamArchive& archive) {
  using namespace world_save;
  const SerializingFlag serializing(serializing_);
  // One of saving, pass1 and pass2 holds on a given walk. Steps that create or replace something
  // are tied to pass1, and those that need linked objects to pass2; a step with neither test runs
  // on all three walks.
  const bool saving = archive.IsSaving();
  const bool pass1 = !saving && archive.GetPass() == 1;
  const bool pass2 = !saving && archive.GetPass() == 2;
  // Pass 2 must start at the first array that pass 1 collected. If the cursor kept an earlier
  // position, entities would be finished from another list's items.
  if (!saving) loadedArrayCursor_ = 0;

  // 1. The application version.
  {
    int32_t major = kSaveAppVersionMajor;
    int32_t minor = kSaveAppVersionMinor;
    if (saving || pass1) {
      if (const LSError result = IntDef(archive, "appVersionMajor", major, 0); result != LSOK) return result;
      if (const LSError result = IntDef(archive, "appVersionMinor", minor, 0); result != LSOK) return result;
    }
    // Both numbers must match exactly. The check comes before CleanUp and SwitchLandscape, so a
    // save refused here has not yet replaced the landscape or the entities. RunGameLoad does not
    // log the two codes, as the message was already shown.
    if (pass1 && (major != kSaveAppVersionMajor || minor != kSaveAppVersionMinor)) {
      ShowEngineMessageF(0, "%s", "STR_INCOMPATIBLE_LOAD_GAME_ATTEMPT");
      const bool old = major < 0 || (major == 0 && minor < kSaveAppVersionMinor);
      return old ? LSVersionTooOld : LSVersionTooNew;
    }
  }
  // 2. The game time.
  {
    // The clock's count is brought into 32 bits by clamping, so a very long run stops at the limit
    // instead of wrapping to a negative time. The upper limit of 2147483647 ms is a little under
    // 25 days.
    int32_t time = static_cast<int32_t>(std::clamp<int64_t>(GlobalGameTime.Milliseconds(), INT32_MIN, INT32_MAX));
    if (const LSError result = IntDef(archive, "GlobTime", time, 0); result != LSOK) return result;
    if (pass1) GlobalGameTime = Time(time);
  }
  RString currentMission = TheGameGlobals().missionName;
  if (const LSError result = StringDef(archive, "CurrentMission", currentMission); result != LSOK) return result;
  if (pass1) TheGameGlobals().missionName = currentMission;
  // 3.
  if (const LSError result = EnumDef(archive, "mode", mode_, GetGameModeNames(), nullptr); result != LSOK)
    return result;
  // The steps that follow clean up the World and load a mission, which may change mode_. The saved
  // mode is kept apart, told to LoadMission in step 8, and put back in step 19.
  if (pass1) modeAtLoad_ = mode_;
  {
    const int32_t continueMode = 0;
    if (const LSError result = EnumDef(archive, "endMission", endMode_, GetMissionEndModeNames(), &continueMode);
        result != LSOK)
      return result;
  }
  if (const LSError result = BoolDef(archive, "endMissionCheated", endMissionCheated_, false); result != LSOK)
    return result;
  if (const LSError result = BoolDef(archive, "savingEnabled", savingEnabled_, true); result != LSOK) return result;
  // 4. The difficulty by name; an unknown one leaves the default.
  {
    DifficultySettings& difficulties = TheDifficultySettings();
    const DifficultyRecord* const current = difficulties.GetCurrentDifficulty();
    RString difficulty = current != nullptr ? RString(current->name.c_str()) : RString();
    if (const LSError result = StringDef(archive, "difficulty", difficulty); result != LSOK) return result;
    if (pass1) {
      difficulties.SetSelectedIndex(difficulties.DefaultIndex());
      const int found = difficulties.FindDifficulty(difficulty.CStr());
      if (found >= 0) difficulties.SetSelectedIndex(found);
    }
  }
  // 5. The subtitles are the profile's: written, and not taken from a save.
  {
    bool subtitles = TheDifficultySettings().ShowTitles();
    if (const LSError result = BoolDef(archive, "showSubtitles", subtitles, true); result != LSOK) return result;
  }
  if (const LSError result = BoolDef(archive, "enableRadio", enableRadio_, true); result != LSOK) return result;
  if (const LSError result = BoolDef(archive, "enableSentences", enableSentences_, true); result != LSOK)
    return result;
  if (const LSError result = archive.SerializeObject("Radio", *globalRadio_, 1); result != LSOK)
    return result;
  // 6. World and mission identity.
  if (saving || pass1) {
    RString worldName = TheGameGlobals().worldName;
    AutoArray<RString> addons;
    for (int i = 0; i < addons_.Count(); ++i) addons.Add(RString(addons_.Name(i)));
    // The old world goes before the new landscape is brought in: CleanUp first, then an empty
    // mission in place of the old one, and then SwitchLandscape. The names needed from the old
    // state were copied just above. Pass 2 must not come here, as it would remove what pass 1 has
    // created.
    if (pass1) {
      CleanUp();
      InstallCurrentMission(std::make_unique<DummyMission>());
    }
    if (const LSError result = archive.SerializeString("worldName", worldName, 1); result != LSOK) return result;
    // The landscape has to be the saved world's before step 7 reads its state and step 11 places
    // entities on it.
    if (pass1) SwitchLandscape(WorldClassName(worldName).c_str());
    if (saving) {
      if (addons.Size() > 0) {
        if (const LSError result = archive.SerializeStringArray("addons", addons, 1); result != LSOK) return result;
      }
    } else if (archive.Exists("addons")) {
      if (const LSError result = archive.SerializeStringArray("addons", addons, 1); result != LSOK) return result;
    }
    // The addons are checked and preloaded before step 11, because the entities there are created
    // by type name and a type may come from an addon.
    if (pass1) {
      TheWorldSaveServices().CheckMissionAddons(addons);
      PreloadAddons(addons, worldName);
    }
  }
  // 7.
  if (landscape_ != nullptr) {
    if (const LSError result = archive.SerializeObject("Landscape", *landscape_, 1); result != LSOK) return result;
  } else if (const LSError result = Required(archive, "Landscape"); result != LSOK) {
    return result;
  }
  // 8. The mission's files.
  {
    // Loading starts from empty fields, and StringDef and BoolDef fill them on pass 1. On pass 2
    // they stay empty and are not used, since LoadMission runs on pass 1 alone.
    SavedMissionFiles files = saving ? TheWorldSaveServices().MissionFiles() : SavedMissionFiles();
    if (const LSError result = BoolDef(archive, "userMission", files.userMission, false); result != LSOK) return result;
    if (const LSError result = StringDef(archive, "directory", files.directory); result != LSOK) return result;
    if (const LSError result = StringDef(archive, "subdirectory", files.subdirectory); result != LSOK) return result;
    if (const LSError result = StringDef(archive, "mission", files.mission); result != LSOK) return result;
    if (const LSError result = StringDef(archive, "missionParameters", files.missionParameters); result != LSOK)
      return result;
    if (const LSError result = StringDef(archive, "missionDisplayName", files.missionDisplayName); result != LSOK)
      return result;
    if (const LSError result = StringDef(archive, "filenameReal", TheGameGlobals().filenameReal); result != LSOK)
      return result;
    if (pass1) {
      // The mission is loaded under the world's short name, and by now worldName has to be that of
      // the world switched to in step 6. The mode comes from modeAtLoad_, not from mode_, which
      // may have changed since.
      TheWorldSaveServices().LoadMission(files, WorldShortName(TheGameGlobals().worldName),
                                         modeAtLoad_ == kModeNetware);
    }
  }
  // 9.
  for (int kind = 0; kind < kMissionEventKinds; ++kind) {
    // The longest name, "MEHandlersSelectedRotorLibActionPerformed", takes 41 characters and its
    // end mark, so 64 is enough. The handlers are stored under the kind's name, and the name table
    // must have one entry for each of the kMissionEventKinds.
    char name[64];
    std::snprintf(name, sizeof name, "MEHandlers%s", kMissionEventNames[kind]);
    AutoArray<RString>& handlers = missionEventHandlers_[static_cast<size_t>(kind)];
    ItemArrayAccess access;
    access.size = [&handlers] { return handlers.Size(); };
    access.resize = [&handlers](int32_t count) {
      // Clearing before resizing makes every slot a fresh string, so no handler from before the
      // load stays in a slot.
      handlers.Clear();
      handlers.Resize(count);
    };
    access.element = [&handlers](ParamArchive& item, int32_t index) {
      // The handlers are plain text and complete after pass 1, so pass 2 does nothing with them.
      return item.GetPass() == 2 && item.IsLoading() ? LSOK : item.SerializeString("handler", handlers[index], 1);
    };
    if (const LSError result = SerializeItemArray(archive, name, 1, false, access); result != LSOK) return result;
  }
  for (int channel = 0; channel < CustomChannel::kCount; ++channel) {
    char name[32];
    std::snprintf(name, sizeof name, "CustomRadio%d", channel);
    if (const LSError result =
            archive.SerializeObject(name, *customRadios_[static_cast<size_t>(channel)], 1);
        result != LSOK)
      return result;
  }
  // 10.
  if (const LSError result = FloatDef(archive, "viewDistMin", viewDistMin_, 0.0f, 0); result != LSOK) return result;
  if (const LSError result = FloatDef(archive, "viewDistHard", viewDistHard_, 0.0f, 0); result != LSOK) return result;
  if (const LSError result = FloatDef(archive, "terrainGridHard", terrainGridHard_, 0.0f, 0); result != LSOK)
    return result;
  if (const LSError result = IntDef(archive, "aiFeatures", TheGameGlobals().aiFeatures, 0, 0); result != LSOK)
    return result;
  if (const LSError result = TheWorldScene().SerializeDrawingState(archive); result != LSOK) return result;
  // It runs after the three distances above and the scene's drawing state have been read, so that
  // the view distance is applied from the loaded values and not from the old ones.
  if (pass1) ApplyViewDistance(kApplyViewDistanceMode);
  // 11.
  if (const LSError result = SerializeEntityLists(archive); result != LSOK) return result;
  // 12.
  if (const LSError result = TheWorldLocations().Serialize(archive); result != LSOK) return result;
  if (const LSError result = BoolDef(archive, "enableItemsDropping", enableItemsDropping_, true); result != LSOK)
    return result;
  if (const LSError result = BoolDef(archive, "artilleryEnabled", artilleryEnabled_, true); result != LSOK)
    return result;
  if (const LSError result = VectorDef(archive, "moveMinBorders", moveMinBorders_); result != LSOK) return result;
  if (const LSError result = VectorDef(archive, "moveMaxBorders", moveMaxBorders_); result != LSOK) return result;
  if (const LSError result = VectorDef(archive, "movePositionHUD", movePositionHUD_); result != LSOK) return result;
  if (const LSError result = SerializeLink(archive, "targetHUD", targetHUD_); result != LSOK) return result;
  if (const LSError result = archive.SerializeObject("Clock", TheGameGlobals().clock, 1); result != LSOK)
    return result;
  // 13.
  {
    // The script values are read with the interpreter as context parameter 0. The object ends with
    // this block, so the steps after it see the parameter that was set before.
    const ArchiveParam interpreter(archive, &GlobalGameState());
    if (missionNamespace_ != nullptr) {
      if (const LSError result = missionNamespace_->SerializeVariables(archive, "GameState"); result != LSOK)
        return result;
    }
  }
  // 14. The player links, read only outside the networked game.
  {
    // In the networked game the current player and camera stay as they are when a save is loaded.
    // The mode tested here on pass 2 is the saved one, because step 19 restored it at the end of
    // pass 1.
    const bool read = mode_ != kModeNetware;
    Entity* player = playerOn_;
    Entity* camera = GetCameraOn();
    Entity* real = realPlayer_;
    if (const LSError result = EntityLink(archive, "playerOn", player, read); result != LSOK) return result;
    if (const LSError result = EntityLink(archive, "cameraOn", camera, read); result != LSOK) return result;
    if (const LSError result = EntityLink(archive, "realPlayer", real, read); result != LSOK) return result;
    // The three locals start as the current entities and EntityLink replaces them on pass 2 alone.
    // Assigning them earlier would merely set the old world's entities again. A link that finds no
    // entity gives null, and that null is set too.
    if (pass2 && read) {
      SetPlayerOn(player);
      SetRealPlayer(real);
      cameraOn_ = ObjectLink(camera);
    }
  }
  {
    bool manual = playerManual_;
    if (const LSError result = BoolDef(archive, "playerManual", manual, true); result != LSOK) return result;
    if (saving || pass1) playerManual_ = manual;
  }
  if (const LSError result = BoolDef(archive, "playerSuspended", playerSuspended_, false); result != LSOK)
    return result;
  // 15.
  if (const LSError result = archive.SerializeObject("Stats", TheAIStats(), 1); result != LSOK) return result;
  if (const LSError result = TheMissionMarkers().Serialize(archive); result != LSOK) return result;
  if (const LSError result = SerializeLineScripts(archive); result != LSOK) return result;
  // 16. Script VMs need the interpreter.
  {
    // The parameter is set separately for the VMs, the state machines and the handlers, so that
    // each stretch puts back what it found even when it returns with an error.
    const ArchiveParam interpreter(archive, &GlobalGameState());
    if (const LSError result = SerializeScriptVMs(archive); result != LSOK) return result;
  }
  {
    const ArchiveParam interpreter(archive, &GlobalGameState());
    if (const LSError result = SerializeFSMs(archive); result != LSOK) return result;
  }
  if (const LSError result = IntDef(archive, "nextFSMId", nextFSMId_, 1); result != LSOK) return result;
  // The mission's process-wide script handlers.
  {
    const ArchiveParam interpreter(archive, &GlobalGameState());
    MissionHandlerSlots& handlers = MissionHandlers();
    // The names are the keys in the save and the pointers are the process-wide slots, so a load
    // writes straight into the slots. A new handler needs just one more row.
    const std::pair<const char*, GameValue*> scriptHandlers[] = {
        {"OnMapSingleClick", &handlers.mapSingleClick},
        {"OnMapSingleClickParams", &handlers.mapSingleClickParameter},
        {"OnCommandModeChanged", &handlers.commandModeChanged},
        {"OnFrameEventHandler", &handlers.frame},
    };
    for (const auto& [name, value] : scriptHandlers) {
      if (const LSError result = ScriptValueDef(archive, name, *value); result != LSOK) return result;
    }
  }
  // 17.
  if (const LSError result = SerializeCameraEffectRef(archive, "CameraEffect", cameraEffect_, 1);
      result != LSOK)
    return result;
  {
    int32_t camType = static_cast<int32_t>(camType_);
    const int32_t internal = 0;
    if (const LSError result = EnumDef(archive, "camType", camType, GetCameraTypeNames(), &internal); result != LSOK)
      return result;
    // The value is an outside number until it is clamped: -1, the number of the table's last row,
    // becomes 0 and 9 would become 3. The type is merely stored here; SetCameraType applies it in
    // step 18.
    if (pass1) camType_ = static_cast<WorldCameraType>(std::clamp(camType, 0, 3));
  }
  if (const LSError result = BoolDef(archive, "cameraExternal", cameraExternal_, false); result != LSOK) return result;
  // 18.
  if (pass2) {
    // This needs the camera and player links of step 14, which are set on this same pass. The same
    // holds for playerSide just below: it is worked out from the player's unit and not read from
    // the save.
    SetCameraType(camType_);
    TheWorldScene().UpdateSunMoon();
    TheWorldScene().RecalculateLighting();
    TheWorldScene().UpdateSunMoon();
    TheGameGlobals().playerSide = playerOn_ != nullptr ? TheWorldBrains().UnitSide(*playerOn_) : kNoSide;
    // What the load left unused goes; what the drawing keeps is made anew.
    GVehicleTypeBank().ReleaseCache();
    WorldSetupServices& setup = TheWorldSetupServices();
    setup.RefreshDrawingCaches();
    setup.ReleaseUnusedTexturesAndShapes();
  }
  // 19.
  if (pass1) mode_ = modeAtLoad_;
  // 20.
  if (const LSError result = SerializeCustomChannels(archive); result != LSOK) return result;
  if (const LSError result = CurrentSoundScene().Serialize(archive); result != LSOK) return result;
  return SerializeR2TSourceCameras(archive, r2tSourceCameras_);
}

LSError World::SerializeScriptVMs(ParamArchive& archive) {
  constexpr int kMinVersion = 16;
  // When loading, the scripts are kept in a member that lasts from pass 1 to pass 2, so the second
  // pass completes the same objects. When saving, the pointer is turned to the local list and the
  // member is left alone.
  std::vector<std::pair<Ref<ScriptVM>, float>>* entries = &loadedScripts_;
  std::vector<std::pair<Ref<ScriptVM>, float>> saved;
  if (archive.IsSaving()) {
    for (int i = 0; i < scripts_.Count(); ++i) {
      // Empty places in the script list are skipped, so the saved items are numbered without gaps.
      if (ScriptVM* const script = scripts_.At(i)) saved.emplace_back(Ref<ScriptVM>(script), scripts_.WaitingTime(i));
    }
    entries = &saved;
  }
  ItemArrayAccess access;
  access.size = [entries] { return static_cast<int32_t>(entries->size()); };
  access.resize = [entries](int32_t count) { entries->assign(static_cast<size_t>(count), {}); };
  access.element = [entries](ParamArchive& item, int32_t index) -> LSError {
    auto& [script, age] = (*entries)[static_cast<size_t>(index)];
    if (item.IsLoading() && item.GetPass() == 1) {
      // The empty VM must exist before its "Script" class can be read into it. Pass 2 finds it
      // still in loadedScripts_ and makes no second one.
      script = Ref<ScriptVM>(new ScriptVM(GlobalGameState()));
    }
    if (script != nullptr) {
      if (const LSError result = item.SerializeObject("Script", *script, 1); result != LSOK) return result;
    }
    return world_save::FloatDef(item, "age", age, 0.0f);
  };
  // An archive below the minimum version has no "VMs" entry. The test keeps such a load from
  // adding scripts left in the member.
  const bool loading = archive.IsLoading() && archive.GetPass() == 1 && archive.GetArVersion() >= kMinVersion;
  if (loading) loadedScripts_.clear();
  if (const LSError result = SerializeItemArray(archive, "VMs", kMinVersion, true, access); result != LSOK)
    return result;
  if (loading) {
    for (auto& [script, age] : loadedScripts_) {
      // The scripts are handed over on pass 1, before their links are complete. That works because
      // the list and loadedScripts_ hold the same object, which pass 2 finishes in place.
      if (script != nullptr) scripts_.Add(script, false);
    }
  }
  return LSOK;
}

LSError World::SerializeLineScripts(ParamArchive& archive) {
  constexpr int kMinVersion = 3;
  std::vector<std::pair<Ref<Script>, float>> saved;
  std::vector<std::pair<Ref<Script>, float>>* entries = &loadedLineScripts_;
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  if (archive.IsSaving()) {
    ForEachLineScript([&saved](Script& script, float waiting) {
      // A script without an archived part has nothing that could be written, so it is left out of
      // the count as well as of the items.
      if (script.Archived() != nullptr) saved.emplace_back(Ref<Script>(&script), waiting);
    });
    entries = &saved;
  }
  ItemArrayAccess access;
  access.size = [entries] { return static_cast<int32_t>(entries->size()); };
  access.resize = [entries](int32_t count) { entries->assign(static_cast<size_t>(count), {}); };
  access.element = [entries, creating](ParamArchive& item, int32_t index) -> LSError {
    auto& [script, age] = (*entries)[static_cast<size_t>(index)];
    // Without the script language there is nothing to make a saved script
    // into: it is left out.
    if (creating) script = TheWorldLineScripts().NewEmpty();
    // When no script could be made, the item's "Script" class is passed over, but its age is still
    // handled and the loop goes on to the next item.
    if (script != nullptr && script->Archived() != nullptr) {
      if (const LSError result = item.SerializeObject("Script", *script->Archived(), 1); result != LSOK)
        return result;
    }
    return world_save::FloatDef(item, "age", age, 0.0f);
  };
  if (creating && archive.GetArVersion() >= kMinVersion) loadedLineScripts_.clear();
  if (const LSError result = SerializeItemArray(archive, "Scripts", kMinVersion, true, access); result != LSOK)
    return result;
  if (creating && archive.GetArVersion() >= kMinVersion) {
    for (const auto& [script, age] : loadedLineScripts_) {
      // Slots for which no script could be made are skipped here; the load as a whole still
      // succeeds.
      if (script != nullptr) AddScript(script, false);
    }
  }
  return LSOK;
}

LSError World::SerializeFSMs(ParamArchive& archive) {
  constexpr int kMinVersion = 22;
  // The machine pointer is borrowed and used on every walk. The owner in made is set on pass 1
  // alone, between the creation of the machine and the moment AddFSM takes it over.
  struct Entry {
    FSMScripted* machine = nullptr;
    std::unique_ptr<FSMScripted> made;
    float age = 0.0f;
  };
  std::vector<Entry> entries;
  const bool saving = archive.IsSaving();
  const bool creating = !saving && archive.GetPass() == 1;
  if (saving) {
    ForEachFSM([&entries](FSMScripted& machine, float waiting) {
      if (machine.Archived() != nullptr) entries.push_back({&machine, nullptr, waiting});
    });
  } else if (!creating) {
    // Pass 2 works on the machines that the World already owns, through the plain pointers noted
    // on pass 1. None of those machines may be deleted between the two passes.
    for (const auto& [machine, age] : loadedMachines_) entries.push_back({machine, nullptr, age});
  }
  ItemArrayAccess access;
  access.size = [&entries] { return static_cast<int32_t>(entries.size()); };
  access.resize = [&entries](int32_t count) { entries.resize(static_cast<size_t>(count)); };
  access.element = [&entries, creating](ParamArchive& item, int32_t index) -> LSError {
    Entry& entry = entries[static_cast<size_t>(index)];
    ParamArchive machine;
    if (!item.OpenSubclass("FSM", machine)) {
      // A lost "FSM" class is an error when a machine should be made from it or when there is a
      // machine to write or finish. Without a machine on pass 2 there is nothing to do.
      if (creating || entry.machine != nullptr) return item.OnError(LSNoEntry, "FSM");
    } else if (creating) {
      // Only a registered class that the World can run is made.
      std::unique_ptr<FSM> made = CreateFSMFromArchive(machine);
      auto* const scripted = dynamic_cast<FSMScripted*>(made.get());
      if (scripted == nullptr) return machine.OnError(LSStructure, "typeInfoName");
      // Ownership moves only after the cast has succeeded. On a failed cast the first pointer
      // still owns the object and deletes it on return; after release() the object belongs to
      // entry.made.
      made.release();
      entry.made.reset(scripted);
      entry.machine = scripted;
    }
    if (entry.machine != nullptr && entry.machine->Archived() != nullptr) {
      if (const LSError result = entry.machine->Archived()->Serialize(machine); result != LSOK) return result;
    }
    item.CloseSubclass(machine);
    return world_save::FloatDef(item, "age", entry.age, 0.0f);
  };
  if (const LSError result = SerializeItemArray(archive, "FSMs", kMinVersion, true, access); result != LSOK)
    return result;
  if (creating && archive.GetArVersion() >= kMinVersion) {
    loadedMachines_.clear();
    for (Entry& entry : entries) {
      if (entry.made == nullptr) continue;
      // The plain pointer is noted before the move, since the entry gives up its ownership in the
      // next line. The machine itself stays at the same address, so the pointer serves on pass 2.
      loadedMachines_.emplace_back(entry.machine, entry.age);
      AddFSM(std::move(entry.made));
    }
  }
  return LSOK;
}

// --- loading ---------------------------------------------------------------------------------------

void World::PrepareGameLoad() {
  // LoadGame calls this before it opens the file. A load that fails on a bad path has therefore
  // already dropped the custom channels and the mission's event handlers.
  ResetCustomChannels();
  for (AutoArray<RString>& handlers : missionEventHandlers_) handlers.Clear();
  FreeOnDemandGarbageCollectMain();
  // A load may switch to another world and read a whole terrain: the
  // watchdog waits a quarter of an hour before it counts the main thread
  // as frozen.
  TheFreezeCheck().SetTimeout(world_save::kLoadWatchdogMs);
}

LSError World::LoadGame(const char* path, bool silent) {
  PrepareGameLoad();
  ParamArchiveLoad archive;
  if (path == nullptr || !archive.LoadFile(path)) {
    // The silent flag governs just this record of files that could not be read. Errors found
    // later, during the walk, are logged by RunGameLoad whatever the flag says. A null path is
    // refused before LoadFile sees it.
    if (!silent) RecordFailedSaveFile(path != nullptr ? path : "");
    return LSBadFile;
  }
  return RunGameLoad(archive, path);
}

LSError World::LoadGameFromArchive(ParamArchiveLoad& archive, const char* name) {
  PrepareGameLoad();
  // The archive is already filled, so no file is opened or recorded. The name serves just the log
  // line of a failed load and must be a valid string, as it is printed with %s.
  return RunGameLoad(archive, name);
}

void World::AddGameLoadWork(ParamArchive& archive) const {
  using namespace world_save;
  WorldProgress& progress = TheWorldProgress();
  // Another world than the one loaded: its file is read as well.
  RString worldName;
  // The name is read ahead of the walk, with the archive already on pass 1, and this does not
  // disturb the later read in step 6.
  if (archive.Exists("worldName") && archive.SerializeString("worldName", worldName, 1) == LSOK) {
    const std::string file = GetWorldFileName(WorldClassName(worldName).c_str());
    const std::string current = landscape_ != nullptr ? landscape_->WorldFileName() : std::string();
    // The file's size is added just when it differs from the loaded world's file, compared without
    // regard to case. An entity thus weighs as much as 200000 units of file size: 300 entities add
    // 60000000.
    if (!file.empty() && strcasecmp(file.c_str(), current.c_str()) != 0) {
      progress.AddToTotal(GetFileSizeInBanks(file.c_str()));
    }
  }
  uint64_t entities = 0;
  entities += static_cast<uint64_t>(CountSavedListItems(archive, "FastVehicles"));
  for (const char* lists : {"Vehicles", "Animals", "SlowVehicles"}) {
    entities += static_cast<uint64_t>(CountSavedDistributedItems(archive, lists));
  }
  entities += static_cast<uint64_t>(CountSavedListItems(archive, "VerySlowVehicles"));
  entities += static_cast<uint64_t>(CountSavedArrayItems(archive, "OutVehicles"));
  entities += static_cast<uint64_t>(CountSavedLandscapeObjects(archive));
  progress.AddToTotal(entities * kLoadWorkPerEntity);
}

LSError World::RunGameLoad(ParamArchiveLoad& archive, const char* path) {
  ResetGameSettings(false);
  // Leftovers of an earlier load would shift the arrays that pass 2 finds by position, so all four
  // lists start empty.
  loadedEntityArrays_.clear();
  loadedScripts_.clear();
  loadedMachines_.clear();
  loadedLineScripts_.clear();
  archive.SetPass(1);
  // The total is set before the walk starts, so that progress made during the walk is measured
  // against it.
  AddGameLoadWork(archive);
  LSError result = Serialize(archive);
  // The second pass works on what the first one made. After a failure it is skipped, and the
  // result goes straight to the log and the clean-up.
  if (result == LSOK) {
    archive.SetPass(2);
    // The ambient life of the world the first pass switched to.
    if (const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds")) {
      const ParamEntryPtr worldClass = worlds->FindEntry(TheGameGlobals().worldName.CStr());
      const ParamEntryPtr ambient =
          worldClass && worldClass->IsClass() ? worldClass->FindEntry("Ambient") : ParamEntryPtr();
      // This must come between the passes: pass 1 has set the world's name, and area references
      // resolved on pass 2 need the new areas to be there.
      if (ambient && ambient->IsClass()) ambLife_.Load(*ambient);
    }
    result = Serialize(archive);
  }
  if (result != LSOK && result != LSVersionTooNew && result != LSVersionTooOld && result != world_save::kLSNoAddon) {
    // The error context has to be printed before ClearErrorContext below empties it, as it holds
    // the place in the file where reading failed.
    LstF("Error '%s' at '%s'.", LoadSaveErrorText(result), ParamArchive::GetErrorContext().CStr());
    LstF("Cannot load '%s'.", path);
  }
  ParamArchive::ClearErrorContext();
  // The lists hold references that would keep removed entities and scripts alive, and plain
  // pointers to machines that may later be deleted. They are emptied after failed loads too.
  loadedEntityArrays_.clear();
  loadedScripts_.clear();
  loadedMachines_.clear();
  loadedLineScripts_.clear();
  // Two entities of the vehicle lists made with one id.
  std::vector<int32_t> ids;
  ForEachEntity(kVehicles, [&ids](Entity& entity) { ids.push_back(entity.CreationId()); });
  // A repeated id is merely logged. The load's result stays as it was.
  if (world_save::HasRepeatedValue(ids)) LstF("Duplicate ObjectIds Detected!");
  return result;
}

LSError World::LoadGameByKind(int32_t kind) {
  const EnumName* const kinds = GetSaveKindNames();
  const char* fileName = nullptr;
  for (int row = 0; kinds[row].name.CStr()[0] != '\0'; ++row) {
    // The table's extra field holds the file name for the kind. A kind that is not in the table
    // leaves the name null and is refused below.
    if (kinds[row].value == kind) fileName = static_cast<const char*>(kinds[row].extra);
  }
  // A negative kind is refused as one above the last is, before any path
  // is made.
  if (kind < 0 || kind > world_save::kLastSaveKind || fileName == nullptr) {
    LstF("Save game type %d", static_cast<int>(kind));
    return LSNoFile;
  }
  const std::string folder = TheWorldSaveServices().SaveDirectory();
  if (folder.empty()) return LSNoFile;
  // The three parts are joined as they are, so the save folder must already end with its
  // separator.
  const std::string path = folder + fileName + TheProductValues().extensionSave;
  // A save that does not exist is an ordinary case and ends here with LSNoFile. Past this point a
  // file that cannot be read is a failure, and LoadGame records it because silent is false.
  if (!platform::FileExists(path)) return LSNoFile;
  return LoadGame(path.c_str(), false);
}

void World::RecordFailedSaveFile(const std::string& path) {
  // For "saves\one.sav" the folder is "saves" and the file "one.sav". Without a backslash the
  // folder is empty and the whole path is the file.
  const size_t slash = path.find_last_of('\\');
  const RString folder(slash != std::string::npos ? path.substr(0, slash).c_str() : "");
  const RString file(slash != std::string::npos ? path.substr(slash + 1).c_str() : path.c_str());
  for (const FailedSaveFile& failed : failedSaveFiles_) {
    // The same file is recorded once, however often its load fails. Case is ignored, so "One.sav"
    // and "one.sav" in one folder count as the same.
    if (strcasecmp(failed.folder.CStr(), folder.CStr()) == 0 && strcasecmp(failed.file.CStr(), file.CStr()) == 0)
      return;
  }
  FailedSaveFile record;
  record.folder = folder;
  record.file = file;
  record.displayName = RString((std::string(folder.CStr()) + file.CStr()).c_str());
  failedSaveFiles_.push_back(record);
}

void World::EnableSaving(bool enable, bool save) {
  // EnableSaving(false, true) requests the auto-save and returns without writing savingEnabled_
  // here. With enable true the save argument has no effect.
  if (!enable && save) {
    RequestAutoSave(true);
    return;
  }
  savingEnabled_ = enable;
  KeepSavingAfterSave();
}
