/*
 * Exercises AI entities from damage to saving: which types take damage, how the ids of event
 * handlers and user actions run, what survives a save and load, and how a scripted entity steps. A
 * test first makes a type, either from an empty entry or from parsed configuration text, and then
 * entities that point at that type. The save tests fill one entity, serialize it, sometimes edit
 * the saved class tree, and load the result into a fresh entity of the same type. Objects
 * installed for the whole process are locals of a test, so they are taken out again at its end.
 */
#include "entities/entity_ai.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/class_db.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "config/param_file.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace {

using entities_test::EntityTest;
using entities_test::LoadBack;
using entities_test::SavedRoot;

// Builds the type from an empty configuration entry and never calls Load, which is enough for
// tests that don't depend on configured values.
Ref<EntityAIType> MakeAIType() { return Ref<EntityAIType>(new EntityAIType(ParamEntryPtr())); }

// Makes the code under test see itself as the server; creating a network object is accepted and
// does nothing.
class ServerNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// Each class names its destruction type the way a configuration does.
constexpr const char* kDestructionConfig = R"(class CfgVehicles {
  class Unnamed { scope = 2; simulation = "scripted"; model = ""; };
  class NoDestruct { scope = 2; simulation = "scripted"; model = ""; destrType = 0; };
  class House { scope = 2; simulation = "scripted"; model = ""; destrType = 1; };
  class Man { scope = 2; simulation = "scripted"; model = ""; destrType = 5; };
  class Default { scope = 2; simulation = "scripted"; model = ""; destrType = 6; };
  class Wreck { scope = 2; simulation = "scripted"; model = ""; destrType = 7; };
  class Beyond { scope = 2; simulation = "scripted"; model = ""; destrType = 9; };
  class Below { scope = 2; simulation = "scripted"; model = ""; destrType = -1; };
};)";

// A hit and an explosion reach an AI entity exactly when its type's
// destruction type is not none; a plain entity is never destroyable.
TEST_F(EntityTest, HitsAndExplosionsDamageAnAIEntityWhoseTypeDestroysAsSomething) {
  // Both are locals handed over as process-wide pointers, so the end of the test replaces them
  // with null before they go out of scope.
  ServerNetwork network;
  entities_test::OneObjectWorld objects;
  InstallObjectNetwork(&network);
  InstallObjectWorld(&objects);
  ParamFile config;
  entities_test::ParseConfig(config, kDestructionConfig);
  struct Case {
    const char* className;
    DestructType expected;
    bool refusedLine;
  };
  // Unnamed has no destrType and counts as NoDestruct without a log line. 9 and -1 also end as
  // NoDestruct, but there the loader must say that the number was refused.
  const Case cases[] = {
      {"Unnamed", DestructType::NoDestruct, false}, {"NoDestruct", DestructType::NoDestruct, false},
      {"House", DestructType::Building, false},     {"Man", DestructType::Man, false},
      {"Default", DestructType::Default, false},    {"Wreck", DestructType::Wreck, false},
      {"Beyond", DestructType::NoDestruct, true},   {"Below", DestructType::NoDestruct, true},
  };
  for (const Case& c : cases) {
    // Drops the lines of the previous class. Otherwise Below could pass on the line that Beyond
    // left behind.
    recorder_.Clear();
    const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry(c.className);
    ASSERT_TRUE(entry) << c.className;
    const Ref<EntityAIType> type(new EntityAIType(entry));
    type->Load(entry, nullptr);
    EXPECT_EQ(type->GetDestructType(), c.expected) << c.className;
    EXPECT_EQ(Logged("is no destruction type"), c.refusedLine) << c.className;

    // The entity takes its destruction type from the type object, so the value checked on the type
    // is checked again through the entity.
    const Ref<EntityAI> hit(new EntityAI(nullptr, type.Get(), CreationRecord{}));
    EXPECT_EQ(hit->GetDestructType(), c.expected) << c.className;
    DoDamageResult direct;
    hit->DoDamage(direct, Vector3(0.0f, 0.0f, 0.0f), 0.2f, 1.0f, nullptr, false);
    // Holds for the NoDestruct classes too: DoDamage fills the result whatever the type is. The
    // refusal shows only after ApplyDamageResult, when GetDamage is still 0.
    ASSERT_TRUE(direct.HasDamage()) << c.className;
    hit->ApplyDamageResult(direct, nullptr, nullptr, HitContext{});
    const bool damaged = c.expected != DestructType::NoDestruct;
    EXPECT_EQ(hit->GetDamage() > 0.0f, damaged) << c.className;

    // A second, undamaged entity, so that damage above 0 can come from the explosion alone and not
    // from the direct hit before it.
    const Ref<EntityAI> blasted(new EntityAI(nullptr, type.Get(), CreationRecord{}));
    DoDamageResult explosion;
    blasted->ExplosionDamage(explosion, HitContext{}, 100.0f, 1.0f);
    blasted->ApplyDamageResult(explosion, nullptr, nullptr, HitContext{});
    EXPECT_EQ(blasted->GetDamage() > 0.0f, damaged) << c.className;
  }
  {
    // The same type's destruction does not make a plain entity destroyable.
    const ParamEntryPtr house = config.FindEntry("CfgVehicles")->FindEntry("House");
    const Ref<EntityAIType> houseType(new EntityAIType(house));
    houseType->Load(house, nullptr);
    // House gives an AI entity the Building type, as the table above shows. The same type object
    // under a plain entity must still answer NoDestruct.
    const Ref<entities_test::ProbeEntity> plain(new entities_test::ProbeEntity(houseType.Get()));
    EXPECT_EQ(plain->GetDestructType(), DestructType::NoDestruct);
  }
  // Named types wait in the process's cache when released: they go before
  // the configuration they read.
  GVehicleTypeBank().ReleaseCache();
  // Clears the process-wide pointers while the two local objects still exist.
  InstallObjectWorld(nullptr);
  InstallObjectNetwork(nullptr);
}

// Ids come from a counter, not from the number of handlers. After a and b take 0 and 1, one is
// removed and c still gets 2; after the list is cleared, d gets 3. A script that holds an old id
// can therefore not reach a newer handler by mistake.
TEST_F(EntityTest, EventAndActionIdsCountOnAndAreNeverReused) {
  const Ref<EntityAIType> type = MakeAIType();
  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  // The odd casing is deliberate input: the lookup ignores case and must give event number 1.
  const int32_t hit = EntityEventTypeFromName("hIt");
  ASSERT_EQ(hit, 1);
  EXPECT_EQ(entity->AddEventHandler(hit, "a"), 0);
  EXPECT_EQ(entity->AddEventHandler(hit, "b"), 1);
  entity->RemoveEventHandler(hit, 0);
  EXPECT_EQ(entity->AddEventHandler(hit, "c"), 2);
  entity->ClearEventHandlers(hit);
  EXPECT_EQ(entity->Handlers(hit).Count(), 0);
  EXPECT_EQ(entity->AddEventHandler(hit, "d"), 3);
  // Each event counts on its own; a name not in the table adds nothing.
  EXPECT_EQ(entity->AddEventHandler(EntityEventTypeFromName("Killed"), "e"), 0);
  // An unknown name reads as the event count, one past the last valid number. Adding under that
  // number is refused with -1.
  EXPECT_EQ(EntityEventTypeFromName("NoSuchEvent"), kEntityEventCount);
  EXPECT_EQ(entity->AddEventHandler(EntityEventTypeFromName("NoSuchEvent"), "f"), -1);

  // Adds the same action each time, so the returned ids differ through the counter alone.
  const auto add = [&] { return entity->AddUserAction("title", "script", GameValue(), 0.0f, true, false, -1, ""); };
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(add(), 1);
  entity->RemoveUserAction(0);
  EXPECT_EQ(add(), 2);
  // The 2 here is an id, while UserAction takes a position. With action 0 removed, the list holds
  // ids 1 and 2 at positions 0 and 1, so the renamed action is read back at position 1.
  entity->SetUserActionText(2, "renamed");
  EXPECT_EQ(entity->UserAction(1).text, RString("renamed"));
  EXPECT_EQ(entity->UserAction(0).id, 1);
}

// Every listed name reads as its number in any ASCII case; a name that only
// begins or ends like one, an empty one and one longer than any read as
// the count.
TEST(EntityEventNameTest, ListedNamesReadInAnyCaseAndNothingElse) {
  // Goes through the whole name table, so a name added to it is covered without a change here.
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    std::string name = kEntityEventNames[event];
    EXPECT_EQ(EntityEventTypeFromName(name.c_str()), event) << name;
    for (char& c : name) {
      // The character functions take an unsigned char value; a plain char may be negative, and
      // passing that is undefined.
      const auto byte = static_cast<unsigned char>(c);
      // Swaps the case of each letter, so "Killed" becomes "kILLED" and the lookup meets a
      // spelling unlike the table's.
      c = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
    }
    EXPECT_EQ(EntityEventTypeFromName(name.c_str()), event) << name;
  }
  const char* const unlisted[] = {"", "Kill", "Killedd", "XKilled", "Killed ", "Hit\tx",
                                  "SelectedRotorLibActionPerformedX", "SelectedRotorLibActionPerformedAndMore"};
  for (const char* name : unlisted) EXPECT_EQ(EntityEventTypeFromName(name), kEntityEventCount) << name;
  // A null name is accepted as input and reads as unlisted.
  EXPECT_EQ(EntityEventTypeFromName(nullptr), kEntityEventCount);
}

TEST_F(EntityTest, AListStopsAtItsCapWithOneLine) {
  EventHandlers list;
  // Fills the list exactly to its cap, with ids running from 0 to the cap minus one. It asserts at
  // each step because the next check needs a full list.
  for (int32_t i = 0; i < kMaxEntityScriptRecords; ++i) ASSERT_EQ(list.Add("x"), i);
  // The first record past the cap is refused with -1, the same answer as for an unknown event.
  EXPECT_EQ(list.Add("x"), -1);
  EXPECT_TRUE(Logged("at most 1024 handlers"));
}

// Removes the first handler and the first action before saving, so ids no longer match positions.
// A load that numbered the records afresh would give the close action id 0 instead of 1 and would
// be caught.
TEST_F(EntityTest, HandlersAndActionsSaveAndLoadBack) {
  const Ref<EntityAIType> type = MakeAIType();
  const Ref<EntityAI> saved(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  const int32_t fired = EntityEventTypeFromName("Fired");
  saved->AddEventHandler(fired, "hint 'a'");
  saved->AddEventHandler(fired, "hint 'b'");
  saved->RemoveEventHandler(fired, 0);
  saved->AddUserAction("Open", "open.sqs", GameValue(5.0f), 1.5f, false, true, 7, "true");
  saved->AddUserAction("Close", "close.sqs", GameValue(), 0.0f, true, false, -1, "");
  saved->RemoveUserAction(0);
  // Added after the removal, so it gets id 2 and leaves the next id at 3.
  saved->AddUserAction("Lock", "lock.sqs", GameValue(2.0f), 0.0f, true, false, -1, "alive player");

  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const Ref<EntityAI> loaded(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);

  // The counter is saved along with the records. If it were rebuilt from the count of 2, the next
  // action would get id 2, which the lock action already has.
  EXPECT_EQ(loaded->NextUserActionId(), 3);
  ASSERT_EQ(loaded->UserActionCount(), 2);
  const UserActionDescription& close = loaded->UserAction(0);
  EXPECT_EQ(close.id, 1);
  EXPECT_EQ(close.text, RString("Close"));
  EXPECT_TRUE(close.showWindow);
  const UserActionDescription& lock = loaded->UserAction(1);
  EXPECT_EQ(lock.id, 2);
  EXPECT_EQ(lock.script, RString("lock.sqs"));
  EXPECT_FLOAT_EQ(lock.param.GetScalar(), 2.0f);
  EXPECT_EQ(lock.condition, RString("alive player"));
  EXPECT_EQ(lock.shortcut, -1);
  EXPECT_FLOAT_EQ(lock.radius, 2.0f);

  const EventHandlers& handlers = loaded->Handlers(fired);
  // Two handlers were added and one removed: the counter stays at 2 while one record with id 1
  // remains.
  EXPECT_EQ(handlers.NextId(), 2);
  ASSERT_EQ(handlers.Count(), 1);
  EXPECT_EQ(handlers.Get(0).id, 1);
  EXPECT_EQ(handlers.Get(0).text, RString("hint 'b'"));
  // Just the Fired event has a handler, yet each event must have its own class in the save, even
  // with an empty list.
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    const std::string name = std::string("EventHandlers") + kEntityEventNames[event];
    EXPECT_TRUE(root.FindEntry(name.c_str())) << name;
  }
}

TEST_F(EntityTest, ALoadMissingOneEventClassAnswersMissing) {
  const Ref<EntityAIType> type = MakeAIType();
  const Ref<EntityAI> saved(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  // The saved entity has no handlers at all, so the load fails through the absence of this class
  // and not through lost records. An empty list must be written, not left out.
  root.DeleteMember("EventHandlersGetOut");
  const Ref<EntityAI> loaded(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(LoadBack(root, *loaded), LSNoEntry);
}

TEST_F(EntityTest, ALoadedListKeepsItsFirstRecordsUpToTheCap) {
  const Ref<EntityAIType> type = MakeAIType();
  const Ref<EntityAI> saved(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  const int32_t used = EntityEventTypeFromName("Used");
  // Fills the list to its cap, so the save holds as many records as a load may keep.
  for (int32_t i = 0; i < kMaxEntityScriptRecords; ++i) saved->AddEventHandler(used, "x");
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  // A file that claims more records than the cap.
  ParamEntryPtr handlers = root.FindEntry("EventHandlersUsed")->FindEntry("handlers");
  ASSERT_TRUE(handlers);
  ParamEntryPtr items = handlers->FindEntry("items");
  ASSERT_TRUE(items);
  // Raises the claimed count by 500 without adding records. The load must still succeed, keep the
  // 1024 that exist and log that it cut the list.
  items->SetValue(static_cast<int32_t>(kMaxEntityScriptRecords + 500));
  const Ref<EntityAI> loaded(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  EXPECT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->Handlers(used).Count(), kMaxEntityScriptRecords);
  EXPECT_TRUE(Logged("the first 1024 kept"));
}

// Notes the time slice of each frame event, so a test can check both how many came and how long
// each step was.
class FrameCountingScriptedEntity final : public ScriptedEntity {
 public:
  using ScriptedEntity::ScriptedEntity;
  void EOnFrame(zrn::Entity*, float timeSlice) override { frames.push_back(timeSlice); }
  std::vector<float> frames;
};

TEST_F(EntityTest, AScriptedEntityStepsWithoutSimulatingItself) {
  world_.prepared = false;
  world_.loaded = false;
  entities_test::FakeList list{0};
  const Ref<EntityAIType> type = MakeAIType();
  const Ref<FrameCountingScriptedEntity> entity(new FrameCountingScriptedEntity(nullptr, type.Get(), CreationRecord{}));
  entity->SetList(list.Get());
  // Asks for frame events, the ones that the overridden EOnFrame records.
  entity->SetEventMask(zrn::EntityEvents::kFrame);
  entity->CurrentState().SetPosition(Vector3(1.0f, 2.0f, 3.0f));
  // Passes 0.1 seconds and expects one frame event of 1/15, about 0.067. The entity is stepped by
  // a fixed slice rather than by the time passed in, and the remaining 0.033 is too short for a
  // second step.
  entity->SimulateOptimized(0.1f, 0);
  ASSERT_EQ(entity->frames.size(), 1u);
  EXPECT_FLOAT_EQ(entity->frames[0], 1.0f / 15.0f);
  EXPECT_EQ(entity->HistoryCount(), 2);
  EXPECT_TRUE(world_.requests.empty());
  EXPECT_EQ(entity->GetNMType(NMCCreate), 55);
  EXPECT_TRUE(entity->IsKindOf(NetworkObjectKind::ScriptedEntity));
  EXPECT_TRUE(entity->IsKindOf(NetworkObjectKind::EntityAI));

  ParamArchiveSave archive(1);
  EXPECT_EQ(entity->Serialize(archive), LSOK);
  // Unlike the EntityAI saves above, which hold a class for each event, a scripted entity adds
  // nothing of its own to the archive.
  EXPECT_EQ(SavedRoot(archive).GetEntryCount(), 1);  // the version alone

  const CharacterRecordHeader header = MakeCharacterRecordHeader(*entity);
  EXPECT_EQ(header.position, Vector3(1.0f, 2.0f, 3.0f));
  // The test set a position but no orientation, so the header carries the default axes: direction
  // along z and up along y.
  EXPECT_EQ(header.direction, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(header.up, Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace
