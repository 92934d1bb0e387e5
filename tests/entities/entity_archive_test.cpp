// An entity in the save archive: which entries it writes, what a load in
// two passes restores and recomputes, and the entity an archive class
// makes.

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/streams/input_stream.h"
#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "models/shape_bank.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

// An ambient-life area as the controller of the creatures it spawned.
class NamedArea final : public AmbientController {
 public:
  explicit NamedArea(const char* name) : name_(name) {}
  // The name is the one thing the area stores. The tests set the same name in world_, so a loading
  // entity can be handed the matching area.
  LSError Serialize(ParamArchive& archive) override { return archive.SerializeString("name", name_, 1); }

 private:
  RString name_;
};

class EntityArchiveTest : public EntityTest {
 protected:
  // This type has three hit points and two animation phases. The tests rely on both counts, and
  // those that must load without an "animationStates" list use a type without phases instead.
  Ref<CountedType> type_{new CountedType(3, 0, 0.0f, 2)};
};

TEST_F(EntityArchiveTest, AnUntouchedEntityWritesNoEmptyEntries) {
  // A type without hit points or phases, so the entries that depend on them have nothing to hold
  // either.
  const Ref<CountedType> bare(new CountedType());
  const Ref<ProbeEntity> entity(new ProbeEntity(bare.Get()));
  ParamArchiveSave archive(1);
  ASSERT_EQ(entity->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* absent : {"hit", "hitEffects", "activities", "varName", "speed", "angMomentum", "hierParent",
                             "ambient", "animationStates"}) {
    EXPECT_FALSE(root.FindEntry(absent)) << absent;
  }
  for (const char* present : {"Transform", "type", "shape", "targetSide", "invisible", "editorSimulationDisabled"}) {
    EXPECT_TRUE(root.FindEntry(present)) << present;
  }
}

TEST_F(EntityArchiveTest, StateComesBackAndMotionIsRecomputed) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->SetHitValueRaw(0, 0.2f);
  saved->SetHitValueRaw(2, 1.0f);
  Matrix4 transform;
  // The entity looks along world x, so its model's forward axis z lies on world x. The speed (3,
  // 0, 4) set below therefore has a forward part of 3 in model space.
  transform.orientation.SetDirectionAndUp({1, 0, 0}, {0, 1, 0});
  transform.position = {10, 2, -5};
  saved->CurrentState().SetTransform(transform);
  saved->CurrentState().SetSpeed({3, 0, 4});
  saved->SetAngularVelocity({0, 1, 0}, transform.orientation);
  // Set only to be lost: the acceleration is not restored by a load, and the check below expects
  // zero.
  saved->CurrentState().SetAcceleration({1, 1, 1});
  saved->CurrentState().AnimationStates()[0] = {0.25f, 0.75f};
  saved->ClearFlags(zrn::EntityFlags::kVisible, false);
  saved->SetSimulationDisabled(true);

  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);

  ASSERT_EQ(loaded->HitPoints().Size(), 3);
  EXPECT_FLOAT_EQ(loaded->GetHitValue(0), 0.2f);
  // Hit point 1 was left alone between two damaged ones, so a shift of the values by one place
  // would show.
  EXPECT_FLOAT_EQ(loaded->GetHitValue(1), 0.0f);
  EXPECT_FLOAT_EQ(loaded->GetHitValue(2), 1.0f);
  EXPECT_EQ(loaded->CurrentState().Position(), transform.position);
  EXPECT_EQ(loaded->CurrentState().Speed(), Vector3(3, 0, 4));
  // The model speed follows the speed in the loaded orientation.
  EXPECT_NEAR(loaded->CurrentState().ModelSpeed().z, 3.0f, 1e-5f);
  // Without a model the inverse inertia is the identity: the angular
  // velocity is the stored momentum; acceleration and impulses are gone.
  EXPECT_EQ(loaded->AngularVelocity(), loaded->AngularMomentum());
  EXPECT_EQ(loaded->CurrentState().Acceleration(), Vector3());
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[0].phase, 0.25f);
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[0].wanted, 0.75f);
  EXPECT_EQ(loaded->Flags() & zrn::EntityFlags::kVisible, 0u);
  EXPECT_TRUE(loaded->SimulationDisabled());

  // A visible one loads visible.
  const Ref<ProbeEntity> shown(new ProbeEntity(type_.Get()));
  ParamArchiveSave visible(1);
  ASSERT_EQ(shown->Serialize(visible), LSOK);
  // The flag is cleared first so that the load has to set it. Otherwise an entity that starts out
  // visible would pass without the entry being read.
  loaded->ClearFlags(zrn::EntityFlags::kVisible, false);
  ASSERT_EQ(LoadBack(SavedRoot(visible), *loaded), LSOK);
  EXPECT_NE(loaded->Flags() & zrn::EntityFlags::kVisible, 0u);
}

TEST_F(EntityArchiveTest, ALoadForgetsTheAccelerationSmoothingOfEarlierSteps) {
  const Ref<ProbeEntity> entity(new ProbeEntity(type_.Get()));
  // Saved before any step, so the archive cannot contain smoothing from the steps that follow.
  ParamArchiveSave archive(1);
  ASSERT_EQ(entity->Serialize(archive), LSOK);
  // Three smoothed steps of 1 s, then the entity loaded over itself.
  for (int step = 0; step < 3; ++step) entity->ApplyForces(1.0f, {8, 0, 0}, {}, {}, {}, 0.0f, true);
  ASSERT_EQ(LoadBack(SavedRoot(archive), *entity), LSOK);
  // The next step's change of 16 m/s is smoothed over its own second alone.
  entity->ApplyForces(1.0f, {16, 0, 0}, {}, {}, {}, 0.0f, true);
  // If the three earlier changes of 8 m/s were still in the ring, the mean would be (8 + 8 + 8 +
  // 16) / 4 = 10 and not 16.
  EXPECT_NEAR(entity->CurrentState().Acceleration().x, 16.0f, 1e-4f);
  // Fifteen more quiet steps spread it over the sixteen the ring holds.
  for (int step = 0; step < 15; ++step) entity->ApplyForces(1.0f, {}, {}, {}, {}, 0.0f, true);
  // One step of 16 m/s and fifteen of none, each 1 s long, give 16 / 16 = 1. The change is still
  // in the ring's last place, so one more step would push it out.
  EXPECT_NEAR(entity->CurrentState().Acceleration().x, 1.0f, 1e-4f);
}

// A saved entity parsed from text whose members come in the given order.
std::unique_ptr<ParamFile> ParsedEntity(const std::vector<std::string>& members) {
  std::string text = "version=1;\n";
  // An empty member only adds a blank line. The tables of cases use this to stand for an entry
  // that is left out.
  for (const std::string& member : members) text += member + "\n";
  auto file = std::make_unique<ParamFile>();
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  // EXPECT is used because a function that returns a value cannot contain ASSERT, which needs a
  // plain return.
  EXPECT_EQ(file->ParseStream(in), LSOK) << text;
  return file;
}

// Saves of other versions stored the members in other orders, and a file
// may have been edited by hand: every order loads the same state.
TEST_F(EntityArchiveTest, MembersInAnyOrderLoadTheSameState) {
  // No animation phases: a type with them needs "animationStates".
  const Ref<CountedType> type(new CountedType(3));
  // The values differ from what a new entity holds, so an entry skipped in one of the orders shows
  // up as a default. The same ten strings are used in the four orders, which keeps the content
  // equal and varies only the sequence.
  const std::vector<std::string> written = {
      R"(type="probe";)",
      R"(shape="";)",
      "class Transform { pos[]={10,2,-5}; dir[]={1,0,0}; up[]={0,1,0}; aside[]={0,0,-1}; };",
      "oid=42;",
      "hit[]={0.25,0,1};",
      "speed[]={3,0,4};",
      R"(targetSide="WEST";)",
      "invisible=1;",
      "editorSimulationDisabled=1;",
      "simulationSwitchable=0;"};
  // The order of older saves: the names after the state they describe.
  std::vector<std::string> older = {written[2], written[3], written[4], written[0], written[1],
                                    written[5], written[6], written[7], written[8], written[9]};
  // This order puts the type and shape names last, after the state that belongs to them.
  std::vector<std::string> reversed(written.rbegin(), written.rend());
  std::vector<std::string> interleaved = {written[9], written[3], written[0], written[7], written[2],
                                          written[5], written[1], written[8], written[4], written[6]};
  // The table holds pointers to the lists, so the strings are not copied for it. The lists must
  // outlive the loop.
  for (const auto& [what, order] : std::array<std::pair<const char*, const std::vector<std::string>*>, 4>{
           {{"written", &written}, {"older", &older}, {"reversed", &reversed}, {"interleaved", &interleaved}}}) {
    SCOPED_TRACE(what);
    const std::unique_ptr<ParamFile> file = ParsedEntity(*order);
    const Ref<ProbeEntity> loaded(new ProbeEntity(type.Get()));
    ASSERT_EQ(LoadBack(*file, *loaded), LSOK);
    EXPECT_EQ(loaded->GetObjectIdValue(), 42);
    // Derived from the stored id and not stored itself: 42 - 1 = 41.
    EXPECT_EQ(loaded->CreationId(), 41);
    EXPECT_EQ(loaded->CurrentState().Position(), Vector3(10, 2, -5));
    EXPECT_EQ(loaded->CurrentState().Orientation().Direction(), Vector3(1, 0, 0));
    ASSERT_EQ(loaded->HitPoints().Size(), 3);
    EXPECT_FLOAT_EQ(loaded->GetHitValue(0), 0.25f);
    EXPECT_FLOAT_EQ(loaded->GetHitValue(2), 1.0f);
    EXPECT_EQ(loaded->CurrentState().Speed(), Vector3(3, 0, 4));
    EXPECT_EQ(loaded->TargetSide(), 1);
    EXPECT_EQ(loaded->Flags() & zrn::EntityFlags::kVisible, 0u);
    EXPECT_TRUE(loaded->SimulationDisabled());
  }
}

// The object id comes from "oid", the creation id one below it; without
// one the entity has neither, and a static object's (negative) id leaves
// the creation id it had.
TEST_F(EntityArchiveTest, TheStoredIdGivesTheObjectAndCreationIds) {
  struct Case {
    const char* member;
    int64_t objectId;
    int32_t creationId;
  };
  const Ref<CountedType> type(new CountedType());
  // With 42 the creation id becomes 41. Without an entry the object id is 0 and the creation id
  // -1, also one below. The negative id is taken over as the object id but must not touch the
  // creation id.
  for (const Case& test : {Case{"oid=42;", 42, 41}, Case{"", 0, -1}, Case{"oid=-3;", -3, 7}}) {
    SCOPED_TRACE(test.member);
    const std::unique_ptr<ParamFile> file = ParsedEntity(
        {"class Transform { pos[]={0,0,0}; dir[]={0,0,1}; up[]={0,1,0}; aside[]={1,0,0}; };", test.member,
         R"(targetSide="CIV";)", "invisible=0;", "editorSimulationDisabled=0;", "simulationSwitchable=1;"});
    const Ref<ProbeEntity> loaded(new ProbeEntity(type.Get()));
    // The creation id of 7 is what the case of -3 must keep. The other two cases must overwrite
    // it, so they also show that a load does not simply leave the old record.
    loaded->SetIdRecord(CreationRecord{7, 8});
    ASSERT_EQ(LoadBack(*file, *loaded), LSOK);
    EXPECT_EQ(loaded->GetObjectIdValue(), test.objectId);
    EXPECT_EQ(loaded->CreationId(), test.creationId);
  }
}

// The object's members written only away from their defaults: each one
// stored alone comes back, and the others take their defaults, over an
// object that had none of them. (A destroy phase of 0 clears the destroyed
// flag again.)
TEST_F(EntityArchiveTest, DefaultedObjectMembersLoadAloneOrTakeTheirDefaults) {
  struct Case {
    const char* member;
    bool canSmoke;
    bool destroyed;
    float damage;
    int destroyPhase;
  };
  const Ref<CountedType> type(new CountedType());
  // The key "dammage" is spelled this way in the archive and has to stay so for saved files to
  // load. "isDestroyed" and "destroyed" are two separate entries: with the phase at its default of
  // 0, the first alone ends with the flag clear and the second, a number above 0, ends with it
  // set.
  for (const Case& test : {Case{"", true, false, 0.0f, 0}, Case{"canSmoke=0;", false, false, 0.0f, 0},
                           Case{"isDestroyed=1;", true, false, 0.0f, 0},
                           Case{"destroyed=0.5;", true, true, 0.0f, 0},
                           Case{"dammage=0.5;", true, false, 0.5f, 0},
                           Case{"destroyPhase=128;", true, false, 0.0f, 128}}) {
    SCOPED_TRACE(test.member);
    const std::unique_ptr<ParamFile> file = ParsedEntity(
        {"class Transform { pos[]={0,0,0}; dir[]={0,0,1}; up[]={0,1,0}; aside[]={1,0,0}; };", "oid=3;",
         test.member, R"(targetSide="CIV";)", "invisible=0;", "editorSimulationDisabled=0;",
         "simulationSwitchable=1;"});
    const Ref<ProbeEntity> loaded(new ProbeEntity(type.Get()));
    // Puts all four members away from their defaults, so that a default found after the real load
    // must have been written by it.
    const std::unique_ptr<ParamFile> changed =
        ParsedEntity({"canSmoke=0;", "destroyed=1;", "dammage=0.25;", "destroyPhase=7;"});
    {
      ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(changed.get(), changed.get())));
      // The qualified call reads the object's part alone. The small file has no transform or other
      // entity entries, so the entity's own Serialize is not used here.
      ASSERT_EQ(loaded->Object::Serialize(load), LSOK);
    }
    // These checks prove that the preparation took effect. Without them the test could pass on an
    // object that had its defaults all along.
    ASSERT_EQ(loaded->ObjectFlags() & Object::kCanSmoke, 0);
    ASSERT_TRUE(loaded->IsDestroyedFlag());
    ASSERT_FLOAT_EQ(loaded->GetDamage(), 0.25f);
    ASSERT_EQ(LoadBack(*file, *loaded), LSOK);
    EXPECT_EQ((loaded->ObjectFlags() & Object::kCanSmoke) != 0, test.canSmoke);
    EXPECT_EQ(loaded->IsDestroyedFlag(), test.destroyed);
    EXPECT_FLOAT_EQ(loaded->GetDamage(), test.damage);
    EXPECT_EQ(loaded->DestroyPhase(), test.destroyPhase);
  }
}

TEST_F(EntityArchiveTest, ArchivesWithoutStateEntriesKeepHitsAndPhasesOnly) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->SetHitValueRaw(1, 0.5f);
  saved->CurrentState().SetSpeed({3, 0, 4});
  saved->CurrentState().AnimationStates()[1] = {0.5f, 0.0f};
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  // The same entries read as an archive of such a version.
  root.DeleteMember("version");
  // The old entry is deleted before this one is added, so the archive holds a single version. The
  // state entries stay in the file, which shows that they are passed over because of the version
  // and not for lack of data.
  root.AddInt("version", 0x10000);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  // The saved entity is visible, so reading its entry would set this flag again. It must still be
  // clear after the load.
  loaded->ClearFlags(zrn::EntityFlags::kVisible, false);
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded->GetHitValue(1), 0.5f);
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[1].phase, 0.5f);
  // The stored speed (3, 0, 4) is in the archive but is not taken over.
  EXPECT_EQ(loaded->CurrentState().Speed(), Vector3());
  EXPECT_EQ(loaded->Flags() & zrn::EntityFlags::kVisible, 0u);
}

TEST_F(EntityArchiveTest, PhaseListsWithoutCountReadTheirClassesInOrder) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->CurrentState().AnimationStates()[0] = {0.0f, 0.0f};
  // The pairs are a phase and the wanted phase. The first pair is zero in both, so its class comes
  // out empty but must still hold its place, or the second pair would move to index 0.
  saved->CurrentState().AnimationStates()[1] = {0.5f, 1.0f};
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ParamEntryPtr list = root.FindEntry("animationStates");
  ASSERT_TRUE(list);
  // Both zero values are left out: the first item is an empty class.
  ParamEntryPtr first = list->FindEntry("Item0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetEntryCount(), 0);
  // Without "items" and with classes of any names: read in stored order.
  list->DeleteMember("items");
  // A third class after Item0 and Item1, with a phase that occurs nowhere else. It is read in
  // stored order behind the two and falls beyond the state's two pairs, so 0.125 must not turn up
  // in the results.
  ParamClass* const renamed = list->AddClass("zeta");
  renamed->AddFloat("phase", 0.125f);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  // The state keeps its own count of pairs: the first two are replaced.
  ASSERT_EQ(loaded->CurrentState().AnimationStates().Size(), 2);
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[0].phase, 0.0f);
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[1].phase, 0.5f);
  EXPECT_FLOAT_EQ(loaded->CurrentState().AnimationStates()[1].wanted, 1.0f);
}

TEST_F(EntityArchiveTest, AMissingHitArrayLoadsUndamagedHitPoints) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->SetHitValueRaw(0, 0.7f);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  root.DeleteMember("hit");
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  // The load must bring this down to 0. A result of 0.9 would mean that the old damage was kept,
  // and 0.7 would mean that the deleted array was still read.
  loaded->SetHitValueRaw(0, 0.9f);
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  ASSERT_EQ(loaded->HitPoints().Size(), 3);
  for (const float value : loaded->HitPoints()) EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(EntityArchiveTest, HitEffectListsAreReadUpToTheirCount) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ParamEntryPtr list = root.FindEntry("hitEffects");
  ASSERT_TRUE(list);
  // Three hit points give three stored links, Item0 to Item2, although no effect was attached to
  // any of them.
  EXPECT_TRUE(list->FindEntry("Item2"));
  // Two stored links for three hit points: the third stays empty.
  list->DeleteMember("Item2");
  ASSERT_FALSE(list->FindEntry("Item2"));
  list->DeleteMember("items");
  list->AddInt("items", 2);
  // Checks that the replaced count is the one being read, since the results of both loads depend
  // on it.
  ASSERT_EQ(list->FindEntry("items")->GetInt(), 2);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  EXPECT_EQ(LoadBack(root, *loaded), LSOK);
  // A count naming a link that is not there is a missing entry.
  list->DeleteMember("items");
  list->AddInt("items", 3);
  ASSERT_EQ(list->FindEntry("items")->GetInt(), 3);
  const Ref<ProbeEntity> broken(new ProbeEntity(type_.Get()));
  // The count asks for Item2, which was deleted above. The load reports the error instead of
  // stopping quietly at two links.
  EXPECT_EQ(LoadBack(root, *broken), LSNoEntry);
  // The failed load still leaves the hit points at the type's count, so later indexing by hit
  // point stays in range.
  EXPECT_EQ(broken->HitPoints().Size(), 3);
}

TEST_F(EntityArchiveTest, AMapObjectWritesNoMotion) {
  Ref<LODShape> model(new LODShape());
  model->name = RString("props\\barrel.p3d");
  const Ref<Entity> placed(new Entity(model.Get(), type_.Get(), CreationRecord{}));
  // The primary kind makes this an object of the map. Its speed and ambient controller are set on
  // purpose: their entries stay out because of the kind and not because there is nothing to write.
  placed->SetKind(ObjectKind::Primary);
  placed->CurrentState().SetSpeed({1, 0, 0});
  NamedArea area("birds");
  placed->SetAmbient(&area);
  ParamArchiveSave archive(1);
  ASSERT_EQ(placed->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* absent : {"Transform", "speed", "angMomentum", "hierParent", "ambient"}) {
    EXPECT_FALSE(root.FindEntry(absent)) << absent;
  }
  EXPECT_TRUE(root.FindEntry("targetSide"));
}

TEST_F(EntityArchiveTest, TheAmbientControllerIsSavedByItsOwnClassAndComesBackOnTheSecondPass) {
  NamedArea birds("birds");
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->SetAmbient(&birds);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const ParamEntryPtr ambient = root.FindEntry("ambient");
  ASSERT_TRUE(ambient && ambient->IsClass());
  // The area's own Serialize filled this class. The entity only opens it and does not know what is
  // inside.
  const ParamEntryPtr name = ambient->GetClassInterface()->FindEntry("name");
  ASSERT_TRUE(name);
  EXPECT_EQ(std::string(name->GetValueString().CStr()), "birds");

  // The load has just the saved name to go by, so the test world must offer an area under that
  // name.
  world_.ambientName = "birds";
  world_.ambientArea = &birds;
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_FALSE(loaded->HasNoAmbient());

  // An area the ambient-life layer no longer has, or none saved at all,
  // leaves the entity without a controller, also one it had before.
  world_.ambientName = "fish";
  NamedArea earlier("earlier");
  const Ref<ProbeEntity> unknown(new ProbeEntity(type_.Get()));
  // A controller from before the load, which must be removed when the stored name leads to
  // nothing. Keeping it would tie the entity to an area that the save does not name.
  unknown->SetAmbient(&earlier);
  ASSERT_EQ(LoadBack(root, *unknown), LSOK);
  EXPECT_TRUE(unknown->HasNoAmbient());

  const Ref<ProbeEntity> plain(new ProbeEntity(type_.Get()));
  ParamArchiveSave none(1);
  ASSERT_EQ(plain->Serialize(none), LSOK);
  const Ref<ProbeEntity> reloaded(new ProbeEntity(type_.Get()));
  reloaded->SetAmbient(&earlier);
  ASSERT_EQ(LoadBack(SavedRoot(none), *reloaded), LSOK);
  EXPECT_TRUE(reloaded->HasNoAmbient());
}

TEST_F(EntityArchiveTest, TheCarryingParentComesBackByItsIdOnTheSecondPass) {
  const Ref<ProbeEntity> parent(new ProbeEntity(type_.Get()));
  // The parent is stored by its id, so it needs one before the save.
  parent->SetId(41);
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->SetCarriedBy(parent.Get());
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("hierParent"));

  OneObjectWorld objects;
  // This world knows a single object. It must be installed before the load, because the id is
  // turned back into a pointer through it.
  objects.known = parent.Get();
  InstallObjectWorld(&objects);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  const LSError known = LoadBack(root, *loaded);
  // A parent the world no longer holds leaves the entity without one.
  objects.known = nullptr;
  const Ref<ProbeEntity> orphan(new ProbeEntity(type_.Get()));
  const LSError unknown = LoadBack(root, *orphan);
  // Both results are kept in variables and checked only after this line. A failing ASSERT returns
  // at once and would leave the installed pointer aimed at a local world that is gone.
  InstallObjectWorld(nullptr);
  ASSERT_EQ(known, LSOK);
  EXPECT_EQ(loaded->HierParent(), parent.Get());
  ASSERT_EQ(unknown, LSOK);
  EXPECT_EQ(orphan->HierParent(), nullptr);
}

// An activity with state of its own: the time left, read on the first pass,
// and the archive class it was handed on the second.
class PatrolActivity final : public EntityActivity {
 public:
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new PatrolActivity()); }
  // The return value says whether the activity goes on. A step of 5 s takes 4 down to -1 and ends
  // it, while 9.5 goes down to 4.5 and continues. Reaching exactly 0 also ends it.
  bool Simulate(Entity&, float deltaT, int32_t) override { return (remaining -= deltaT) > 0.0f; }
  // This name is written as "activityType" and looked up again on loading, so it must be the one
  // the fixture registers.
  const char* ActivityClassName() const override { return "Patrol"; }
  LSError Serialize(ParamArchive& archive) override {
    // The base class handles its own part first, and an error there ends the work before this
    // class reads or writes anything.
    if (const LSError error = EntityActivity::Serialize(archive); error != LSOK) return error;
    if (archive.IsLoading() && archive.GetPass() == 2) {
      // The second pass only notes which class the archive stands in. It returns before the float,
      // so the time read on the first pass is not read again.
      secondPassClass = archive.GetCurrentClass()->GetName().CStr();
      return LSOK;
    }
    return archive.SerializeFloat("remaining", remaining, 1);
  }
  float remaining = 0.0f;
  std::string secondPassClass;
};

// A class the loading game never registered.
class ForgottenActivity final : public EntityActivity {
 public:
  bool Simulate(Entity&, float, int32_t) override { return true; }
  // The fixture does not register this name, so a load finds no way to make the activity and drops
  // it.
  const char* ActivityClassName() const override { return "Forgotten"; }
};

class ActivityArchiveTest : public EntityArchiveTest {
 protected:
  // The registry outlives a single test, so the destructor takes the name out again and leaves
  // nothing behind for other tests.
  ActivityArchiveTest() { ActivityClasses().Register("Patrol", &PatrolActivity::Make); }
  ~ActivityArchiveTest() override { ActivityClasses().Unregister("Patrol"); }

  static PatrolActivity* Patrol(const Entity& entity, int32_t index) {
    return dynamic_cast<PatrolActivity*>(entity.GetActivity(index));
  }
};

TEST_F(ActivityArchiveTest, ActivitiesComeBackThroughTheirClassesAndUnknownOnesAreDropped) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  for (const float remaining : {4.0f, 0.0f, 9.5f}) {
    // The 0 marks the place of the unregistered activity. It stands in the middle so that dropping
    // it opens a gap between two that are restored.
    if (remaining == 0.0f) {
      saved->AddActivity(Ref<EntityActivity>(new ForgottenActivity()));
      continue;
    }
    Ref<PatrolActivity> patrol(new PatrolActivity());
    patrol->remaining = remaining;
    saved->AddActivity(patrol);
  }
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const ParamEntryPtr list = root.FindEntry("activities");
  ASSERT_TRUE(list && list->IsClass());
  // The save counts all three, including the one that a load cannot make. Only the loaded list is
  // shorter.
  EXPECT_EQ(list->FindEntry("items")->GetInt(), 3);
  const ParamEntryPtr second = list->FindEntry("Item1");
  ASSERT_TRUE(second && second->FindEntry("activityType"));
  EXPECT_EQ(std::string(second->FindEntry("activityType")->GetValueString().CStr()), "Forgotten");

  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  ASSERT_EQ(loaded->ActivityCount(), 2);
  ASSERT_NE(Patrol(*loaded, 0), nullptr);
  ASSERT_NE(Patrol(*loaded, 1), nullptr);
  EXPECT_FLOAT_EQ(Patrol(*loaded, 0)->remaining, 4.0f);
  EXPECT_FLOAT_EQ(Patrol(*loaded, 1)->remaining, 9.5f);
  // The second pass reads each activity from its own item, past the gap.
  EXPECT_EQ(Patrol(*loaded, 0)->secondPassClass, "Item0");
  EXPECT_EQ(Patrol(*loaded, 1)->secondPassClass, "Item2");
  // And the restored activities run again.
  loaded->SimulateAI(5.0f, 0);
  // The first patrol ran out at 4 - 5 = -1 and was removed. The second moved from index 1 to 0
  // with 9.5 - 5 = 4.5 left.
  ASSERT_EQ(loaded->ActivityCount(), 1);
  EXPECT_FLOAT_EQ(Patrol(*loaded, 0)->remaining, 4.5f);
}

TEST_F(ActivityArchiveTest, ASaveWithoutActivitiesEmptiesTheLoadedEntitys) {
  const Ref<ProbeEntity> plain(new ProbeEntity(type_.Get()));
  ParamArchiveSave archive(1);
  ASSERT_EQ(plain->Serialize(archive), LSOK);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  // The activity exists before the load and must be gone after it, because the archive replaces
  // the list and does not add to it.
  loaded->AddActivity(PatrolActivity::Make());
  ASSERT_EQ(LoadBack(SavedRoot(archive), *loaded), LSOK);
  EXPECT_EQ(loaded->ActivityCount(), 0);
}

// A load whose first pass found none of the members the second reads
// finishes without the archive; the state must be what the full second
// pass gives, and any such member (or an archive whose object part reads
// again) needs the full pass.
TEST_F(ActivityArchiveTest, TheSecondPassWithoutTheArchiveEndsAsTheFullPassDoes) {
  // Has the three hit points but no phases. A type with phases needs the full second pass, which
  // would rule out the cases that expect to finish without the archive.
  const Ref<CountedType> noPhases(new CountedType(3));
  const Ref<ProbeEntity> parent(new ProbeEntity(noPhases.Get()));
  parent->SetId(41);
  OneObjectWorld objects;
  objects.known = parent.Get();
  InstallObjectWorld(&objects);
  NamedArea birds("birds");
  world_.ambientName = "birds";
  world_.ambientArea = &birds;
  NamedArea earlier("earlier");
  const Ref<ProbeEntity> oldParent(new ProbeEntity(noPhases.Get()));

  struct Case {
    const char* what;
    const char* version;
    std::vector<std::string> members;
    bool withPhases;
    bool mapObject;
    // Whether the short finish is expected to be accepted. It is true only for cases with nothing
    // left for a second pass to read.
    bool archiveFree;
  };
  // One link for three hit points. Its id is that of the parent which the object world knows, so
  // the link can be resolved on the second pass.
  const std::string hitEffects = "class hitEffects { items=1; class Item0 { oid=41; }; };";
  const std::vector<Case> cases = {
      {"nothing the second pass reads", "1", {}, false, false, true},
      {"first-pass members only",
       "1",
       {"hit[]={0.5,0,1};", "speed[]={3,0,4};", "angMomentum[]={0,2,0};", R"(varName="truck";)"},
       false,
       false,
       true},
      {"a map object", "1", {}, false, true, true},
      {"hierParent", "1", {"class hierParent { oid=41; };"}, false, false, false},
      {"ambient", "1", {R"(class ambient { name="birds"; };)"}, false, false, false},
      {"hitEffects", "1", {hitEffects}, false, false, false},
      {"activities",
       "1",
       {R"(class activities { items=1; class Item0 { activityType="Patrol"; remaining=2; }; };)"},
       false,
       false,
       false},
      {"animationStates",
       "1",
       {"class animationStates { items=2; class Item0 { phase=0.5; }; class Item1 { phase=0.25; }; };"},
       true,
       false,
       false},
      // The full pass reports the missing list.
      {"phases without their list", "1", {}, true, false, false},
      // Below version 1 the object's own members are read again.
      {"version 0", "0", {}, false, false, false},
  };
  // Runs the first pass, then either tries the short finish or goes on to the second pass. A
  // refused short finish falls back to the full pass, so the cases that need the archive still end
  // with a complete entity and can be compared in the same way.
  const auto load = [&](const Case& c, ParamFile& file, bool finishWithoutArchive, bool& archiveFree) {
    const Ref<ProbeEntity> entity(new ProbeEntity(c.withPhases ? type_.Get() : noPhases.Get()));
    if (c.mapObject) entity->SetKind(ObjectKind::Primary);
    // State the second pass must clear when nothing is stored.
    entity->SetAmbient(&earlier);
    entity->SetCarriedBy(oldParent.Get());
    ParamArchiveLoadEntry archive(std::make_unique<ParamClassEntry>(ParamEntryPtr(&file, &file)));
    EXPECT_EQ(entity->Serialize(archive), LSOK);
    // The && keeps the full variant from calling the function at all, so its result comes from the
    // two passes alone.
    archiveFree = finishWithoutArchive && entity->FinishLoadWithoutArchive();
    LSError second = LSOK;
    if (!archiveFree) {
      // The same archive object goes on to the second pass with only its pass number changed.
      archive.SetPass(2);
      second = entity->Serialize(archive);
    }
    // The Ref in the pair keeps the entity alive after the lambda returns.
    return std::make_pair(entity, second);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = std::string("version=") + c.version + ";\n" + R"(type="probe"; shape=""; oid=7; targetSide="WEST"; invisible=0;)" +
                       "\neditorSimulationDisabled=0; simulationSwitchable=1;" +
                       "\nclass Transform { pos[]={10,2,-5}; dir[]={1,0,0}; up[]={0,1,0}; aside[]={0,0,-1}; };\n";
    for (const std::string& member : c.members) text += member + "\n";
    ParamFile file;
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ASSERT_EQ(file.ParseStream(in), LSOK) << text;

    bool unused = false;
    bool archiveFree = false;
    // Both variants read the same parsed file into new entities, so a difference between them can
    // only come from how the load was finished.
    const auto [full, fullResult] = load(c, file, false, unused);
    const auto [finished, finishedResult] = load(c, file, true, archiveFree);
    EXPECT_EQ(archiveFree, c.archiveFree);
    // Equal results are asked for and not success, because the case of phases without their list
    // is expected to report an error in both variants.
    EXPECT_EQ(finishedResult, fullResult);
    ASSERT_EQ(finished->HitPoints().Size(), full->HitPoints().Size());
    for (int32_t i = 0; i < full->HitPoints().Size(); ++i) {
      EXPECT_EQ(finished->GetHitValue(i), full->GetHitValue(i)) << i;
      // In the hitEffects case this compares the link to the parent at index 0 and the links at 1
      // and 2, which were not stored.
      EXPECT_EQ(finished->HitPointEffect(i), full->HitPointEffect(i)) << i;
    }
    EXPECT_EQ(finished->HierParent(), full->HierParent());
    EXPECT_EQ(finished->HasNoAmbient(), full->HasNoAmbient());
    ASSERT_EQ(finished->ActivityCount(), full->ActivityCount());
    for (int32_t i = 0; i < full->ActivityCount(); ++i) {
      ASSERT_NE(Patrol(*finished, i), nullptr);
      // The name recorded on the second pass shows that both variants handed the activity the same
      // item.
      EXPECT_EQ(Patrol(*finished, i)->secondPassClass, Patrol(*full, i)->secondPassClass);
    }
    const AutoArray<AnimationPhaseState>& phases = full->CurrentState().AnimationStates();
    ASSERT_EQ(finished->CurrentState().AnimationStates().Size(), phases.Size());
    for (int32_t i = 0; i < phases.Size(); ++i) {
      EXPECT_EQ(finished->CurrentState().AnimationStates()[i].phase, phases[i].phase) << i;
    }
    EXPECT_EQ(finished->CurrentState().Position(), full->CurrentState().Position());
    EXPECT_EQ(finished->CurrentState().Speed(), full->CurrentState().Speed());
    EXPECT_EQ(finished->CurrentState().Acceleration(), full->CurrentState().Acceleration());
    EXPECT_EQ(finished->AngularMomentum(), full->AngularMomentum());
    EXPECT_EQ(finished->AngularVelocity(), full->AngularVelocity());
    EXPECT_EQ(finished->InvAngInertia(), full->InvAngInertia());
    EXPECT_EQ(finished->ImpulseForce(), full->ImpulseForce());
    // The full pass's own outcome, where the test would otherwise compare
    // two wrong states.
    if (c.archiveFree && !c.mapObject) {
      // The load lambda attached an old parent and an old area. Without these checks both variants
      // could keep them and still agree with each other.
      EXPECT_EQ(full->HierParent(), nullptr);
      EXPECT_TRUE(full->HasNoAmbient());
      EXPECT_EQ(full->HitPoints().Size(), 3);
    }
    // The finding holds for one second pass only.
    EXPECT_FALSE(finished->FinishLoadWithoutArchive());
  }
  InstallObjectWorld(nullptr);
}

TEST_F(ActivityArchiveTest, ACountBeyondTheStoredItemsFailsWithoutSizingTheListByIt) {
  const Ref<ProbeEntity> saved(new ProbeEntity(type_.Get()));
  saved->AddActivity(PatrolActivity::Make());
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  const ParamEntryPtr list = root.FindEntry("activities");
  ASSERT_TRUE(list);
  list->DeleteMember("items");
  // The largest 32-bit count, while only Item0 is stored. The load must fail at the first item it
  // cannot find, and a list sized by this number would exhaust memory first.
  list->AddInt("items", 2147483647);
  const Ref<ProbeEntity> loaded(new ProbeEntity(type_.Get()));
  EXPECT_EQ(LoadBack(root, *loaded), LSNoEntry);
  // Sized by the reader's cap, never by the stored count.
  EXPECT_LE(loaded->ActivityCount(), kMaxEntityScriptRecords);
  // What was read before the error stays: the one stored activity is in its place at index 0.
  EXPECT_NE(Patrol(*loaded, 0), nullptr);
}

class ArchiveCreationTest : public BankTest {
 protected:
  // The models the types loaded wait in the shape bank's cache.
  ~ArchiveCreationTest() override {
    // The order counts: letting go of the bank's types releases their models, and those reach the
    // shape bank's cache only then. Clearing that cache first would leave them in it.
    bank_.ReleaseCache();
    bank_.Clear();
    GShapeBank().ClearCaches();
  }
};

TEST_F(ArchiveCreationTest, TheTypeAndModelNamesMakeAVehicle) {
  UseConfig(R"(class CfgNonAIVehicles { class Part { simulation = "proxysubpart"; model = "structures\crate"; }; };)");
  ParamFile saved;
  ParamClass* const entry = saved.AddClass("Entity");
  entry->AddInt("version", 1);
  {
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(entry, entry)));
    // Without a type name there is nothing to make, and the result is null.
    EXPECT_EQ(CreateEntityFromArchive(load, &bank_), nullptr);
  }
  entry->Add("type", "Part");
  {
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(entry, entry)));
    // A known type alone is not enough. The result stays null until the "shape" entry exists as
    // well.
    EXPECT_EQ(CreateEntityFromArchive(load, &bank_), nullptr);
  }
  entry->Add("shape", "");
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(entry, entry)));
  // The Ref takes the new object at once, so it is released when the test ends, before the fixture
  // clears the banks.
  const Ref<Object> made(CreateEntityFromArchive(load, &bank_));
  // The class made follows from the type's simulation, here "proxysubpart", and not from the name
  // of the archive's class.
  ASSERT_NE(dynamic_cast<ProxySubpart*>(made.Get()), nullptr);
  EXPECT_EQ(made->GetObjectKind(), ObjectKind::Vehicle);
}

}  // namespace
}  // namespace entities_test
