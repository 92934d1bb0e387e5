#include "objects/object_damage.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "config/readers/sound_pars.h"
#include "core/object_id.h"
#include "network/messages/network_object.h"
#include "objects/destruction_entities.h"
#include "objects/object.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "objects/object_variants.h"
#include "tests/objects/object_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using objects_test::BuildModel;
using objects_test::ModelRecipe;
using objects_test::WithClass;

// Counts texts that contain the fragment, not occurrences: a text that holds it twice adds one.
int Count(const std::vector<std::string>& texts, const std::string& fragment) {
  int count = 0;
  for (const std::string& text : texts) count += text.find(fragment) != std::string::npos ? 1 : 0;
  return count;
}

// Tested against DirtyMask(). The constant is eight bits wide, so a class number of 8 or more
// would be cut to zero and the mask check would pass whatever the object did.
constexpr uint8_t kDamageBit = 1u << NMCUpdateDamage;

// A dynamic object that records being deleted as an effect entity.
class EffectEntity final : public ObjectPlain {
 public:
  EffectEntity() : ObjectPlain(nullptr, CreationRecord{3, 4}) {}
  // Only counts. The entity stays alive through the Ref held by the test, which reads the counter
  // afterwards.
  void DeleteAsEffect() override { ++deletions; }
  int deletions = 0;
};

class ServerNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override { ++registered; }
  // Starts as the server; a test clears it halfway to see the same call made on a client.
  bool server = true;
  int registered = 0;
};

// A World whose postponed events wait for the pass the test runs.
class QueueWorld final : public ObjectWorld {
 public:
  // Takes over the reference, so a queued event lives at least until the pass has processed it.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { events.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    std::vector<Ref<PostponedObjectEvent>> running;
    // The queue is emptied before the events run. An event postponed from inside Process() then
    // waits for the next pass, and cannot grow the vector while the loop is walking it.
    running.swap(events);
    for (const Ref<PostponedObjectEvent>& event : running) event->Process();
  }
  std::vector<Ref<PostponedObjectEvent>> events;
};

// A landscape that holds one static object.
class HoldingLandscape final : public ObjectLandscape {
 public:
  // Installs itself for its own lifetime and keeps a plain reference, so the object must be
  // declared before the landscape and outlive it.
  explicit HoldingLandscape(Object& object) : object_(object) { InstallObjectLandscape(this); }
  ~HoldingLandscape() override { InstallObjectLandscape(nullptr); }
  void MoveObject(Object&, const Matrix4&) override {}
  void MoveObjectTo(Object&, const Vector3&) override {}
  float ObjectRandom(const Object&, int32_t) const override { return 0.0f; }
  // Answers for the held object's id alone; another id gives null, as for an object that is gone.
  Object* GetObject(int64_t id) override { return id == object_.GetObjectIdValue() ? &object_ : nullptr; }
  void LinkStaticObject(Object&) override {}
  void AddCellRef(int32_t, int32_t) override {}
  void ReleaseCellRef(int32_t, int32_t) override {}
  bool IsCellInUse(int32_t, int32_t) const override { return true; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return true; }

 private:
  Object& object_;
};

class ObjectDamageTest : public testing::Test {
 protected:
  // Members are constructed before this body runs, and the destructor body runs before they are
  // destroyed, so the installed pointers never outlast what they point to.
  ObjectDamageTest() {
    InstallObjectNetwork(&network);
    InstallObjectWorld(&world);
  }
  ~ObjectDamageTest() override {
    InstallObjectNetwork(nullptr);
    InstallObjectWorld(nullptr);
  }
  // The shape may be null for tests that need no geometry. The default id makes a dynamic object;
  // a test that needs a map object passes an id built with ObjectId::MapObject.
  static Ref<Object> Plain(const Ref<LODShape>& shape, int64_t id = 5) {
    return Ref<Object>(new ObjectPlain(shape.Get(), CreationRecord{0, id}));
  }
  ServerNetwork network;
  QueueWorld world;
};

TEST_F(ObjectDamageTest, StoredValueAndItsDirtyMarks) {
  const Ref<Object> object = Plain(nullptr);
  object->SetDamageRaw(0.5f);
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.5f);
  EXPECT_EQ(object->DirtyMask() & kDamageBit, kDamageBit) << "a new value marks the damage class";
  // The first store left its mark, so without clearing it the next check could not tell whether
  // the repeated value set one.
  object->ClearAllDirty();
  object->SetDamageRaw(0.5f);
  EXPECT_EQ(object->DirtyMask(), 0) << "the same value marks nothing";

  // The stored 5 counts as 1 in the comparison, so setting 1 looks like no change and 5 stays.
  // Setting 2000 does differ and is stored cut to 1000, and 0 differs again and is stored.
  object->SetDamageRaw(5.0f);
  object->SetDamageRaw(1.0f);
  EXPECT_FLOAT_EQ(object->GetDamage(), 5.0f) << "compared with the value limited to 1";
  object->SetDamageRaw(2000.0f);
  EXPECT_FLOAT_EQ(object->GetDamage(), 1000.0f);
  object->SetDamageRaw(0.0f);
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.0f);
}

// Report-log lines are written only while the logs are not silenced.
class LogsOpen {
 public:
  // The old state is read in the initializer, before the body changes it. The destructor puts it
  // back on each way out of the scope, and copying is deleted because a copy would restore the
  // state a second time.
  LogsOpen() : was_(LogsSilenced()) { SetLogsSilenced(false); }
  ~LogsOpen() { SetLogsSilenced(was_); }
  LogsOpen(const LogsOpen&) = delete;
  LogsOpen& operator=(const LogsOpen&) = delete;

 private:
  bool was_;
};

TEST_F(ObjectDamageTest, NonFiniteDamageIsRefusedWithOneReportLine) {
  const LogsOpen logs;
  vorn::test::RecordingFrameFunctions recorder;
  const Ref<Object> object = Plain(nullptr);
  object->SetDamageRaw(0.25f);
  // Three bad values through three entry points make nine refused calls, yet a single report line
  // is expected. The stored 0.25 is a usable witness because a NaN that slipped in would compare
  // unequal to it.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    object->SetDamageRaw(bad);
    object->SetDamage(bad, false);
    DoDamageResult result;
    object->DoDamage(result, {0, 0, 0}, bad, -1.0f, nullptr, false);
    EXPECT_FLOAT_EQ(result.damage, 0.0f);
    EXPECT_FLOAT_EQ(object->GetDamage(), 0.25f);
  }
  EXPECT_EQ(Count(recorder.Texts(vorn::test::Slot::LstF), "not a finite number"), 1);
}

TEST_F(ObjectDamageTest, RepairLowersDamageAndDeletesTheSmokeBelowNineTenths) {
  struct Case {
    float damage;
    float amount;
    float left;
    int deletions;
  };
  // The first row goes from 1.0 to 0.7, below nine tenths, so the smoke is deleted. The second
  // goes from 0.95 to 0.9, which is the limit itself and not below it, so the smoke stays.
  for (const Case& c : {Case{1.0f, 0.3f, 0.7f, 1}, Case{0.95f, 0.05f, 0.9f, 0}}) {
    const Ref<Object> object = Plain(nullptr);
    const Ref<EffectEntity> smoke(new EffectEntity);
    object->SetDamageRaw(c.damage);
    // Set by hand so that the later check shows Repair() clearing the flag in both rows, even
    // where the smoke is kept.
    object->SetDestroyedFlag(true);
    object->AttachEffectEntity(*smoke);
    EXPECT_EQ(object->ObjectFlags() & Object::kCanSmoke, 0);
    // SetDamageRaw() has just marked the damage class, and the check after the repair needs a mask
    // that starts at zero.
    object->ClearAllDirty();
    object->Repair(c.amount);
    EXPECT_NEAR(object->GetDamage(), c.left, 1e-6f) << c.damage;
    EXPECT_FALSE(object->IsDestroyedFlag());
    EXPECT_EQ(smoke->deletions, c.deletions) << c.damage;
    EXPECT_EQ(object->DirtyMask(), 0) << "a repair marks nothing";
  }
  const Ref<Object> object = Plain(nullptr);
  object->SetDamageRaw(0.6f);
  object->ClearAllDirty();
  object->ResetDamage();
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.0f);
  EXPECT_EQ(object->DirtyMask(), 0) << "a reset marks nothing";
}

TEST_F(ObjectDamageTest, DirectAndObsoleteRangesCoverTheGeometryRadius) {
  vorn::test::RecordingFrameFunctions recorder;
  const Ref<LODShape> model = BuildModel(ModelRecipe{});
  // Fixes the radius that the expected numbers below are based on, in place of the one the built
  // model came with.
  model->geometrySphere = 4.0f;
  const Ref<Object> object = Plain(model);
  struct Case {
    float damage;
    float range;
    float added;
  };
  // In the first row a range of -2 against the radius 4 agrees with 1 x (2/4) squared = 0.25. The
  // same sum gives 5000 in the last row, where 2000 is expected, so the added damage is limited.
  for (const Case& c : {Case{1.0f, -2.0f, 0.25f}, Case{1.0f, 0.0f, 0.25f}, Case{3.0f, 0.0f, 3.0f},
                        Case{5000.0f, -4.0f, 2000.0f}}) {
    DoDamageResult result;
    object->DoDamage(result, {0, 0, 0}, c.damage, c.range, nullptr, false);
    EXPECT_NEAR(result.damage, c.added, 1e-4f) << c.damage << " " << c.range;
  }
  // Two messages for four calls, matching the two rows with a range of zero; a negative range is
  // the accepted way to give direct damage.
  EXPECT_EQ(Count(recorder.Texts(vorn::test::Slot::ErrF), "Obsolete direct damage value"), 2);
}

TEST_F(ObjectDamageTest, ResultsAddElementWise) {
  // The left side has one component and the right side two. The first pair adds to 1.25, and the
  // missing entry counts as zero, so the list grows and takes 2.0 as it is.
  DoDamageResult total{1.0f, {1.0f}};
  total += DoDamageResult{0.5f, {0.25f, 2.0f}};
  EXPECT_FLOAT_EQ(total.damage, 1.5f);
  EXPECT_EQ(total.componentDamage, (std::vector<float>{1.25f, 2.0f}));
}

TEST_F(ObjectDamageTest, AHitOnTheServerIsAppliedAtTheNextPostponedPass) {
  const Ref<LODShape> model = BuildModel(ModelRecipe{});
  model->geometrySphere = 1.0f;
  model->boundingSphere = 1.0f;
  const int64_t mapId = static_cast<int64_t>(ObjectId::MapObject(1, 1, 1).Value());
  const Ref<Object> object = Plain(model, mapId);
  HoldingLandscape landscape(*object);
  object->Hit(nullptr, 1e6f, {0, 0, 0});
  EXPECT_FLOAT_EQ(object->GetDamage(), 0.0f) << "nothing before the pass";
  // An assertion that ends the test, because running an empty queue would only make the last
  // damage check fail for an unclear reason.
  ASSERT_EQ(world.events.size(), 1u);
  EXPECT_EQ(network.registered, 1) << "a map object is registered for its damage to be sent";
  world.RunPass();
  EXPECT_GT(object->GetDamage(), 0.0f);

  // The pass has emptied the queue, so an empty queue after this second hit means that the client
  // queued nothing.
  network.server = false;
  object->Hit(nullptr, 1e6f, {0, 0, 0});
  EXPECT_TRUE(world.events.empty()) << "only the server computes hits";
}

TEST_F(ObjectDamageTest, AWeakHitDoesNothingAndAGoneObjectTakesNoQueuedHit) {
  const Ref<LODShape> model = BuildModel(ModelRecipe{});
  Ref<Object> object = Plain(model);
  DoDamageResult result;
  // Inverse mass x inverse armour x 10 x damage not above 0.01.
  const float unit = 1.0f / (object->GetInvMass() * object->GetInvArmor() * 10.0f);
  // Amounts are multiples of unit, so the tested product is 0.009 here and 0.02 below whatever
  // mass and armour the model has. The first is under the limit of 0.01 and adds nothing, the
  // second is over it.
  object->ComputeHit(result, nullptr, 0.009f * unit, {0, 0, 0});
  EXPECT_FLOAT_EQ(result.damage, 0.0f);
  object->ComputeHit(result, nullptr, 0.02f * unit, {0, 0, 0});
  EXPECT_GT(result.damage, 0.0f);

  // The hit is queued while the object exists, then the test drops its reference before the pass.
  // The queued event must therefore cope with an object that has gone in between.
  Object::ApplyDoDamageDelayed(*object, DoDamageResult{0.5f, {}}, nullptr, nullptr, HitContext{});
  object.Free();
  world.RunPass();  // nothing to apply to, and no crash
}

TEST_F(ObjectDamageTest, AnUntouchedMapObjectIsNotSaved) {
  const int64_t mapId = static_cast<int64_t>(ObjectId::MapObject(2, 2, 2).Value());
  const Ref<Object> map = Plain(nullptr, mapId);
  EXPECT_FALSE(map->NeedsSave());
  // Even slight damage makes a map object differ from its initial state, which is enough for it to
  // need saving.
  map->SetDamageRaw(0.1f);
  EXPECT_TRUE(map->NeedsSave());
  EXPECT_TRUE(Plain(nullptr, 9)->NeedsSave()) << "dynamic objects are always saved";
}

TEST(AdminLogNames, ControlCharactersAreReplacedAndNamesCut) {
  // The newline becomes one question mark, so the name stays on a single log line; quotes and
  // spaces are kept.
  EXPECT_EQ(AdminLogName("Ann\nPlayer \"x\""), "Ann?Player \"x\"");
  EXPECT_EQ(AdminLogName(std::string(300, 'a')).size(), 128u);
}

// --- destruction -------------------------------------------------------------------------------

class RecordingEntities final : public DestructionEntities {
 public:
  // Records the duration and returns null, so a test can tell this path from the effects path by
  // which record was filled.
  Object* CreateObjectDestructed(Object&, float duration) override {
    durations.push_back(duration);
    return nullptr;
  }
  Object* CreateDestructionEffects(Object&, const ObjectType&, Object*, const DestructionParameters&, bool,
                                   bool) override {
    ++effectsMade;
    // The list owns the new entity, which keeps the returned raw pointer valid for as long as the
    // recorder lives. Without it the entity would be freed before the caller could use it.
    effects.push_back(Ref<Object>(new EffectEntity));
    return effects.back().Get();
  }
  Object* CreateEngineSmoke(Object&, Object*, float, float, const Vector3&) override {
    ++smokes;
    return nullptr;
  }
  std::vector<float> durations;
  std::vector<Ref<Object>> effects;
  int effectsMade = 0;
  int smokes = 0;
};

// Applies moves straight to the object, as there is no grid to update. It does not install itself,
// so a test installs it and clears it again before the local goes out of scope.
class WaterLandscape : public ObjectLandscape {
 public:
  void MoveObject(Object& object, const Matrix4& transform) override { object.SetTransform(transform); }
  void MoveObjectTo(Object& object, const Vector3& position) override { object.SetFramePosition(position); }
  float ObjectRandom(const Object&, int32_t) const override { return 0.5f; }
  Object* GetObject(int64_t) override { return nullptr; }
  void LinkStaticObject(Object&) override {}
  void AddCellRef(int32_t, int32_t) override {}
  void ReleaseCellRef(int32_t, int32_t) override {}
  bool IsCellInUse(int32_t, int32_t) const override { return false; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return false; }
  // Ground at -10 and sea at 0 leave ten units of water, so an object at a height of -5 is above
  // the ground but submerged.
  float SurfaceY(float, float) const override { return -10.0f; }
  float SeaLevel() const override { return 0.0f; }
};

class EffectsType final : public objects_test::CountingType {
 public:
  using CountingType::CountingType;
  // Sends Destroy() to CreateDestructionEffects() instead of CreateObjectDestructed().
  bool HasDestructionEffects() const override { return true; }
};

class ObjectDestructionTest : public testing::Test {
 protected:
  ObjectDestructionTest() { InstallDestructionEntities(&entities); }
  ~ObjectDestructionTest() override { InstallDestructionEntities(nullptr); }
  RecordingEntities entities;
};

// Compares the nine orientation elements and the position with the same tolerance. A mismatch does
// not stop the loop, so one run shows every element that is off.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      EXPECT_NEAR(a.orientation(row, column), b.orientation(row, column), tolerance) << row << "," << column;
  }
  EXPECT_NEAR(a.position.x, b.position.x, tolerance);
  EXPECT_NEAR(a.position.y, b.position.y, tolerance);
  EXPECT_NEAR(a.position.z, b.position.z, tolerance);
}

TEST_F(ObjectDestructionTest, AFallenTreeHasTurnedAQuarterAboutItsModelXAxisThroughTheOrigin) {
  const Ref<Object> tree(new ObjectPlain(BuildModel(WithClass("tree")).Get(), CreationRecord{}));
  ASSERT_EQ(tree->GetDestructType(), DestructType::Tree);
  const Vector3 c = tree->GetShape()->boundingCenter;
  // The turning axis passes through this point. It is taken before the fall so that its height and
  // depth can be compared afterwards; a turn about another point would shift them.
  const Vector3 pivot = tree->GetVisualState().Transform().TransformPoint(-c);
  tree->SetDestroyPhase(1.0f);
  // The phase is given as 0 to 1 but read back as a byte, so the full phase 1.0 reads as 255.
  EXPECT_EQ(tree->DestroyPhase(), 255);
  EXPECT_TRUE(tree->IsDestroyedFlag());
  Matrix4 quarter;
  quarter.SetRotationX(std::numbers::pi_v<float> / 2.0f);
  // The position is blanked so that only the turn is compared; the pivot checks below cover where
  // the tree ends up.
  ExpectNear(Matrix4{tree->GetVisualState().Transform().orientation, {}}, quarter, 1e-5f);
  const Vector3 after = tree->GetVisualState().Transform().TransformPoint(-c);
  EXPECT_NEAR(after.y, pivot.y, 1e-5f);
  EXPECT_NEAR(after.z, pivot.z, 1e-5f);
  tree->Destroy(nullptr, 1.0f);
  EXPECT_EQ(entities.durations, (std::vector<float>{1.5f}));
}

TEST_F(ObjectDestructionTest, ABuildingCollapsedAndRestoredIsBackAtItsFirstTransform) {
  const Ref<Object> building(new ObjectPlain(BuildModel(WithClass("building")).Get(), CreationRecord{}));
  ASSERT_EQ(building->GetDestructType(), DestructType::Building);
  // Moved away from the origin first, so that restoring has to bring back a real position as well
  // as the orientation.
  building->Move(Matrix4{kIdentityMatrix3, {10, 2, -3}});
  const Matrix4 first = building->GetVisualState().Transform();
  building->ApplyDestroyPhase(255);
  // This element is the vertical scale of the upright building, so a value under a tenth means it
  // has lost nearly all its height.
  EXPECT_LT(building->GetVisualState().Transform().orientation(1, 1), 0.1f) << "flattened";
  building->ApplyDestroyPhase(0);
  ExpectNear(building->GetVisualState().Transform(), first, 1e-4f);
}

TEST_F(ObjectDestructionTest, AnEngineUnderWaterMakesNoSmoke) {
  WaterLandscape water;
  InstallObjectLandscape(&water);
  const Ref<Object> engine(new ObjectPlain(BuildModel(WithClass("engine")).Get(), CreationRecord{}));
  ASSERT_EQ(engine->GetDestructType(), DestructType::Engine);
  // Halfway between the ground at -10 and the sea at 0. Neither the smoke nor the general
  // destruction path may then be taken.
  engine->Move(Matrix4{kIdentityMatrix3, {0, -5, 0}});
  EXPECT_FALSE(engine->CanSmoke());
  engine->Destroy(nullptr, 1.0f);
  EXPECT_EQ(entities.smokes, 0);
  EXPECT_TRUE(entities.durations.empty());
  InstallObjectLandscape(nullptr);
}

TEST_F(ObjectDestructionTest, ASecondDestroyWhileTheEffectLivesMakesNothing) {
  const Ref<LODShape> model = BuildModel(WithClass("building"));
  const Ref<EffectsType> type(new EffectsType("House", model));
  const Ref<Object> house(new ObjectTyped(nullptr, type.Get(), CreationRecord{}));
  house->Destroy(nullptr, 1.0f);
  EXPECT_EQ(entities.effectsMade, 1);
  EXPECT_NE(house->EffectEntity(), nullptr);
  EXPECT_EQ(house->ObjectFlags() & Object::kCanSmoke, 0);
  // The recorder still holds the first effect, so the house still has a living entity and the
  // second call must not request another.
  house->Destroy(nullptr, 1.0f);
  EXPECT_EQ(entities.effectsMade, 1);
  EXPECT_TRUE(entities.durations.empty());
}

// A landscape whose object grid holds a few objects and hands each to the
// visit when it lies within the asked radius, as the cells around would.
class NeighbourLandscape final : public WaterLandscape {
 public:
  void ForEachObjectNear(const Vector3& position, float radius, const std::function<void(Object&)>& visit) override {
    asked = radius;
    for (const Ref<Object>& object : objects) {
      // Compares squares, which avoids a root, and includes objects exactly on the edge. Height
      // counts too, as the full distance is used.
      if ((object->GetVisualState().Position() - position).SquaredSize() <= radius * radius) visit(*object);
    }
  }
  std::vector<Ref<Object>> objects;
  float asked = 0.0f;
};

class HearingObject final : public ObjectPlain {
 public:
  using ObjectPlain::ObjectPlain;
  // Receives the offsets along x and z already squared, and keeps them as they come.
  void OnNeighbourDestroyed(const ObjectVisualState&, float dx2, float dz2) override {
    heard.push_back({dx2, dz2});
  }
  std::vector<std::pair<float, float>> heard;
};

TEST_F(ObjectDestructionTest, NeighboursWithinBothBoundingSpheresHearOfADestruction) {
  NeighbourLandscape landscape;
  InstallObjectLandscape(&landscape);
  const Ref<LODShape> model = BuildModel(WithClass("tree"));
  const Ref<Object> tree(new ObjectPlain(model.Get(), CreationRecord{}));
  const float r = tree->GetRadius();
  // With a radius of zero the near object would stand on the tree and the expected offsets would
  // be zero, so the checks would prove little.
  ASSERT_GT(r, 0.0f);
  const auto place = [&](float x, float z) {
    Ref<HearingObject> object(new HearingObject(model.Get(), CreationRecord{}));
    object->SetTransform(Matrix4{kIdentityMatrix3, {x, 0, z}});
    landscape.objects.push_back(object);
    return object;
  };
  // The near object is at a squared distance of 2r x r, inside the 4r x r of two touching spheres.
  // The far one stands one unit beyond 2r. For r up to 24 it is still within the asked radius of r
  // + 25, so there the narrower sphere check is what keeps it silent.
  const Ref<HearingObject> near = place(r, r);
  const Ref<HearingObject> far = place(2.0f * r + 1.0f, 0.0f);
  // The destroyed tree is in the grid as well, so the search also visits the object that started
  // it, at distance zero.
  landscape.objects.push_back(tree);
  tree->Destroy(nullptr, 1.0f);
  EXPECT_FLOAT_EQ(landscape.asked, r + 25.0f);
  ASSERT_EQ(near->heard.size(), 1u);
  EXPECT_FLOAT_EQ(near->heard[0].first, r * r);
  EXPECT_FLOAT_EQ(near->heard[0].second, r * r);
  EXPECT_TRUE(far->heard.empty());
  InstallObjectLandscape(nullptr);
}

TEST(ObjectHitSound, TreesAndTentsSoundAsTreesEverythingElseAsBuildings) {
  const std::string text =
      "class CfgDestroy { class TreeHit { sound[] = {\"tree.wss\", 1, 1}; };"
      " class BuildingHit { sound[] = {\"house.wss\", 0.5, 1, 300}; }; };";
  // The configuration is shared by the whole process, so entries left by other tests are dropped
  // before this text is parsed.
  GlobalConfig().Clear();
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  struct Case {
    const char* modelClass;
    const char* sound;
  };
  for (const Case& c : {Case{"tree", "tree.wss"}, Case{"tent", "tree.wss"}, Case{"building", "house.wss"},
                        Case{"engine", "house.wss"}}) {
    const Ref<Object> object(new ObjectPlain(BuildModel(WithClass(c.modelClass)).Get(), CreationRecord{}));
    SoundPars sound;
    object->GetHitSound(sound);
    EXPECT_EQ(std::string(sound.name.CStr()), c.sound) << c.modelClass;
  }
  GlobalConfig().Clear();
  const Ref<Object> house(new ObjectPlain(BuildModel(WithClass("building")).Get(), CreationRecord{}));
  SoundPars none;
  // A leftover name shows whether the call really empties its output when the configuration has no
  // entry, rather than leaving it untouched.
  none.name = "stale";
  house->GetHitSound(none);
  EXPECT_TRUE(none.name.IsEmpty());
}

TEST(DestroyAnimationChoice, WeightsAreTakenOffInOrder) {
  const std::vector<float> weights{0.3f, 0.3f, 0.4f};
  struct Case {
    float r;
    int chosen;
  };
  // For 0.5 the first weight leaves 0.2, which fits in the second entry. Exactly 0.3 still belongs
  // to the first. For 1.0 about 0.4 is left after two weights, and the last entry must be chosen
  // despite rounding.
  for (const Case& c : {Case{0.0f, 0}, Case{0.3f, 0}, Case{0.5f, 1}, Case{0.95f, 2}, Case{1.0f, 2}})
    EXPECT_EQ(ChooseWeightedEntry(weights, c.r), c.chosen) << c.r;
}

TEST(DestructionParameters, SizeAndFuelAreLimitedAndNoFuelIsReplaced) {
  // Takes the place of the random source, so the expected values can be worked out by hand.
  const auto half = [] { return 0.5f; };
  const DestructionParameters big = ComputeDestructionParameters(50.0f, 5000.0f, half);
  // Size 50 is cut to 10 and fuel 5000 to 1000, which gives a fire of 5 + 3 = 8 and a lifetime of
  // (1 + 1) x 60 = 120.
  EXPECT_FLOAT_EQ(big.fireIntensity, 0.005f * 1000.0f + 0.3f * 10.0f);
  EXPECT_FLOAT_EQ(big.lifeTime, 1.0f * (0.001f * 1000.0f + 0.1f * 10.0f) * 60.0f);
  // No fuel: 100 x 0.5 - 80 is still not above 0, so nothing burns.
  const DestructionParameters cold = ComputeDestructionParameters(2.0f, 0.0f, half);
  // The replacement fuel is 50 - 80 = -30 here; it would take a random value above 0.8 to make it
  // positive. Smoke is still expected, so it does not depend on there being a fire.
  EXPECT_FLOAT_EQ(cold.fireIntensity, 0.0f);
  EXPECT_FLOAT_EQ(cold.smokeIntensity, 0.6f);
}

}  // namespace
