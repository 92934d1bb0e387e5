// The inventory entity's smaller state: the noise it makes and shows, its
// grid point, its synchronised variables, its flag and marker lights, the
// economy record's setters, its kill, the immediate send of its
// inventory's state and the archive entries of its values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/ai_noise.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/light_point.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_state.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_state_test {

using entities_test::LoadBack;
using entities_test::SavedRoot;

// Each class exists for one difference. maxSpeed is in km/h, and "Still", "Racer" and "Pouch"
// leave out audible. "Pouch" items take one cell of a 3 by 3 cargo, so the two or fewer that a
// test puts in always fit. "Painted" has two hidden selections with a default texture each, which
// the archive tests look for by index.
constexpr const char* kStateConfig = R"(class CfgVehicles {
  class Plain { scope = 2; simulation = "scripted"; model = ""; maxSpeed = 36; audible = 2;
    class ContinuousVisualNoises { class Walk { strength = 2; }; class Torch { strength = 0.5; }; }; };
  class Still { scope = 2; simulation = "scripted"; model = ""; maxSpeed = 0; };
  class Racer { scope = 2; simulation = "scripted"; model = ""; maxSpeed = 1000; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; itemsCargoSize[] = {3, 3}; };
  class Painted { scope = 2; simulation = "scripted"; model = "";
    hiddenSelections[] = {"camo", "rank"}; hiddenSelectionsTextures[] = {"camo.paa", "rank.paa"}; };
};)";

class StateServerNetwork final : public ObjectNetwork {
 public:
  // Answers from a plain field, so a test can change the role between two entities without
  // installing another network.
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Answering false here selects the low base factor of 0.1 instead of 0.75 while the entity does
// not move forward. At forward speed the answer makes no difference.
class QuietEntity final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool MakesOwnNoise() const override { return false; }
};

class StateHolder final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Pushes the pair straight into the attachment list and makes no AttachToParent call. The Ref in
  // the list shares ownership of the item for as long as the entry stays.
  void Attach(int32_t slot, EntityAI& item) { MutableAttachments().push_back({slot, Ref<EntityAI>(&item)}); }
};

// Both vectors grow together, so one index names the source and the multiplier of the same call.
// The sources are raw pointers and keep no entity alive, so compare them only while the entity is
// still held elsewhere.
class NoiseRecorder final : public AINoiseSink {
 public:
  void AddNoise(Entity* source, const Vector3& position, const AINoiseParams& params, float multiplier) override {
    sources.push_back(source);
    multipliers.push_back(multiplier);
  }
  std::vector<Entity*> sources;
  std::vector<float> multipliers;
};

class StateSendingNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override {}
  void UpdateObjectInfo(const NetworkId&) override {}
  void SendStepState(Entity&, int32_t) override {}
  void SendPlayerStepState(Entity&, int32_t) override {}
  void FinishPlayerStep(Entity&) override {}
  // The one call that is recorded; the others do nothing. The order of calls is kept, since the
  // refresh test compares the whole list.
  void SendObjectStateNow(Entity& entity) override { sent.push_back(&entity); }
  std::vector<Entity*> sent;
};

class EntityAIStateTest : public entities_test::EntityTest {
 protected:
  EntityAIStateTest() {
    entities_test::ParseConfig(config_, kStateConfig);
    InstallObjectNetwork(&objectNetwork_);
    InstallObjectWorld(&objects_);
  }
  // The body runs before the members and the base fixture are destroyed, so the globals are reset
  // while the objects they point to still exist. The types go first, then the bank's cache, then
  // the installed pointers. The noise sink is reset for the test that installs a local one.
  ~EntityAIStateTest() override {
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
    InstallAINoiseSink(nullptr);
  }

  // Makes a new type on each call, so two entities of one class name do not share a type object.
  // The list holds a reference that keeps the returned raw pointer valid until the fixture is torn
  // down. The class must exist in kStateConfig, as the entry found is used without a check.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  // T has to take the same three constructor arguments as EntityAI, which the helper classes do by
  // inheriting its constructors. They start with no model and a default creation record.
  template <typename T = EntityAI>
  Ref<T> Make(const char* className) {
    return Ref<T>(new T(nullptr, Type(className), CreationRecord{}));
  }
  // World time counts whole milliseconds: At(100.0f) sets Time(100000). A fraction below a
  // millisecond is cut off.
  void At(float seconds) { world_.gameTime = Time(static_cast<int64_t>(seconds * 1000.0f)); }
  bool Erred(const std::string& fragment) const { return recorder_.Contains(vorn::test::Slot::ErrF, fragment); }

  StateServerNetwork objectNetwork_;
  entities_test::OneObjectWorld objects_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

// --- noise ---------------------------------------------------------------------------------------

TEST_F(EntityAIStateTest, MovementNoiseRisesWithForwardSpeedTimesTheTypesAudibleFactor) {
  // Without a model the size is 0: any forward speed is full noise.
  struct Case {
    bool quiet;
    float forwardSpeed;
    float factor;
  };
  // The expected factor is a base times the audible value 2. Standing or going backwards, the base
  // is 0.75, or 0.1 for a quiet entity: 1.5 or 0.2. Going forward, it is 4 + 1.5 for both kinds,
  // which gives 11.
  const Case cases[] = {
      {false, 0.0f, 0.75f * 2.0f},
      {true, 0.0f, 0.1f * 2.0f},
      {false, -3.0f, 0.75f * 2.0f},  // backwards is no forward speed
      {false, 5.0f, (4.0f + 1.5f) * 2.0f},
      {true, 5.0f, (4.0f + 1.5f) * 2.0f},
  };
  for (const Case& c : cases) {
    // Both arms of the conditional must have one type, so the quiet entity is wrapped again as
    // Ref<EntityAI>. The new reference is taken while the temporary still holds the entity, so it
    // is not freed in between.
    const Ref<EntityAI> entity = c.quiet ? Ref<EntityAI>(Make<QuietEntity>("Plain").Get()) : Make("Plain");
    entity->CurrentState().SetModelSpeed(Vector3(0.0f, 0.0f, c.forwardSpeed));
    EXPECT_FLOAT_EQ(entity->GetMovementNoiseFactor(), c.factor) << c.quiet << " " << c.forwardSpeed;
  }
  EXPECT_FLOAT_EQ(Make("Still")->GetMovementNoiseFactor(), 0.0f) << "no audible factor: silent";

  NoiseRecorder sink;
  InstallAINoiseSink(&sink);
  const Ref<EntityAI> walker = Make("Plain");
  // The walker has no forward speed, so the sink should receive the resting factor, 0.75 * 2 =
  // 1.5, as the multiplier.
  walker->MakeMovementNoise(AINoiseParams{});
  ASSERT_EQ(sink.sources.size(), 1u);
  EXPECT_EQ(sink.sources[0], walker.Get());
  EXPECT_FLOAT_EQ(sink.multipliers[0], 1.5f);
}

TEST_F(EntityAIStateTest, VisualNoisesComeFromTheTypesTableOnceEachAndAddUp) {
  const Ref<EntityAI> entity = Make("Plain");
  EXPECT_FLOAT_EQ(entity->VisualNoise(), 0.0f);
  EXPECT_TRUE(entity->AddVisualNoise("Walk"));
  // Adding a noise that is already there succeeds but does not count again. Were it stored twice,
  // the count below would be 3 and the sum 4.5 instead of 2 + 0.5 = 2.5.
  EXPECT_TRUE(entity->AddVisualNoise("Walk"));
  EXPECT_TRUE(entity->AddVisualNoise("Torch"));
  EXPECT_FALSE(entity->AddVisualNoise("Shout")) << "not in the type's table";
  EXPECT_EQ(entity->VisualNoiseCount(), 2);
  EXPECT_FLOAT_EQ(entity->VisualNoise(), 2.5f);
  // One removal undoes both additions of "Walk". The second finds nothing and returns false,
  // leaving the 0.5 of "Torch".
  EXPECT_TRUE(entity->RemoveVisualNoise("Walk"));
  EXPECT_FALSE(entity->RemoveVisualNoise("Walk"));
  EXPECT_FLOAT_EQ(entity->VisualNoise(), 0.5f);
}

// --- grid point ----------------------------------------------------------------------------------

TEST_F(EntityAIStateTest, TheGridPointSnapsToCellsOfTheWayCoveredInFiveSeconds) {
  EXPECT_NEAR(Make("Plain")->GridCellSize(), 33.0f, 1e-3f) << "36 km/h";
  // A type that cannot move still gets a cell of 20, so rounding to a multiple of the cell size
  // stays defined at speed 0.
  EXPECT_FLOAT_EQ(Make("Still")->GridCellSize(), 20.0f);
  EXPECT_FLOAT_EQ(Make("Racer")->GridCellSize(), 500.0f);

  struct Case {
    Vector3 position;
    Vector3 grid;
  };
  // Cell 20 (type "Still"): x + 10 rounded toward zero to a multiple of 20.
  const Case cases[] = {
      {{100.0f, 0.0f, 35.0f}, {100.0f, 0.0f, 40.0f}},
      {{-100.0f, 5.0f, 1.0f}, {-80.0f, 0.0f, 0.0f}},  // the remainder keeps the dividend's sign
  };
  // First case: x is 100 + 10 = 110, cut to 100, and z is 35 + 10 = 45, cut to 40. Second case: x
  // is -100 + 10 = -90, cut toward zero to -80, and z is 11, cut to 0. The height is dropped, so a
  // y of 5 becomes 0.
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make("Still");
    entity->CurrentState().SetPosition(c.position);
    entity->UpdateGridReference();
    EXPECT_FLOAT_EQ(entity->GridReference().x, c.grid.x);
    EXPECT_FLOAT_EQ(entity->GridReference().y, c.grid.y);
    EXPECT_FLOAT_EQ(entity->GridReference().z, c.grid.z);
  }
  // Within a cell of the grid point it stays.
  const Ref<EntityAI> entity = Make("Still");
  entity->CurrentState().SetPosition(Vector3(100.0f, 0.0f, 35.0f));
  entity->UpdateGridReference();
  // Snapping again would give 115 + 10 = 125, cut to 120. The move is only 15 in x, less than the
  // cell of 20, so the old 100 has to remain.
  entity->CurrentState().SetPosition(Vector3(115.0f, 0.0f, 40.0f));
  entity->UpdateGridReference();
  EXPECT_FLOAT_EQ(entity->GridReference().x, 100.0f);
}

// --- synchronised variables ----------------------------------------------------------------------

TEST_F(EntityAIStateTest, SynchronisedVariablesAreKeptByLowerCaseNameUpToTheCap) {
  const Ref<EntityAI> entity = Make("Plain");
  EXPECT_TRUE(entity->SetSynchronizedVariable("Alpha", 1.0f, RString("old")));
  // Differs from the first name only in case, so it overwrites that entry. The call gives no
  // statement, which must clear "old" rather than leave it beside the new value.
  EXPECT_TRUE(entity->SetSynchronizedVariable("ALPHA", 2.0f));
  EXPECT_FALSE(entity->SetSynchronizedVariable("", 2.0f));
  ASSERT_EQ(entity->SynchronizedVariables().size(), 1u);
  EXPECT_STREQ(entity->SynchronizedVariables()[0].name.CStr(), "alpha");
  const EntityAI::SynchronizedVariable* const found = entity->FindSynchronizedVariable("alPHA");
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->value, 2.0f);
  EXPECT_TRUE(found->expression.IsEmpty()) << "a new setting replaces the statement too";
  EXPECT_EQ(entity->FindSynchronizedVariable("beta"), nullptr);

  // Starts at 1 because "alpha" already takes a place. The loop adds v1 to v255, which brings the
  // list to exactly 256 entries.
  for (size_t i = 1; i < EntityAI::kMaxSynchronizedVariables; ++i) {
    ASSERT_TRUE(entity->SetSynchronizedVariable(("v" + std::to_string(i)).c_str(), 1.0f));
  }
  EXPECT_FALSE(entity->SetSynchronizedVariable("onemore", 1.0f));
  EXPECT_TRUE(Logged("synchronises at most 256 variables"));
  // The cap applies to new names only, so a full list can still be updated.
  EXPECT_TRUE(entity->SetSynchronizedVariable("alpha", 3.0f)) << "a known name still changes";
}

// --- flag and marker lights ----------------------------------------------------------------------

TEST_F(EntityAIStateTest, AFlagThatCannotBeMadeIsReportedAndTriedAgain) {
  // The bank is global and outlives this test, while config_ belongs to the fixture. That is why
  // the bank is emptied and its config pointer set to null again at the end.
  GVehicleTypeBank().Clear();
  GVehicleTypeBank().SetConfig(&config_);
  const Ref<EntityAI> pole = Make("Plain");
  // The config has no such class, so the flag cannot be created. The model name comes without an
  // extension, and the log should show it with .p3d added.
  EXPECT_EQ(pole->EnsureFlag("NoSuchFlag", "flag_cloth"), nullptr);
  EXPECT_TRUE(Logged("No flag - "));
  EXPECT_TRUE(Logged(",flag_cloth.p3d,NoSuchFlag")) << "the model named as a file";
  EXPECT_TRUE(Erred("No flag"));
  // The class name is the same as before, so a second log line shows that the failure was not
  // remembered.
  EXPECT_EQ(pole->EnsureFlag("NoSuchFlag", "flags\\cloth.p3d"), nullptr);
  EXPECT_TRUE(Logged(",flags\\cloth.p3d,NoSuchFlag")) << "tried again, an extension kept";
  EXPECT_EQ(pole->EnsureFlag("", ""), nullptr);
  EXPECT_EQ(pole->Flag(), nullptr);
  EXPECT_FALSE(pole->HasProxiesToDraw()) << "no flag to draw";
  GVehicleTypeBank().Clear();
  GVehicleTypeBank().SetConfig(nullptr);
}

TEST_F(EntityAIStateTest, MarkerLightsJoinTheListTheirKindNamesAndGoWithTheEntity) {
  struct Case {
    int32_t blinking;
    bool nightVision;
    int32_t list;  // -1: refused
  };
  // Blinking accepts 0 or 1 and, together with nightVision, picks one of four lists. Any other
  // number is refused and reported with the type's name, whatever nightVision says.
  const Case cases[] = {
      {0, false, EntityAI::kSteadyMarkers},      {1, false, EntityAI::kBlinkingMarkers},
      {0, true, EntityAI::kSteadyNightMarkers},  {1, true, EntityAI::kBlinkingNightMarkers},
      {2, false, -1},                            {-1, true, -1},
  };
  // This reference is the test's own and the only one left once the entity is gone, so the final
  // count must be 1.
  const Ref<LightPoint> light(new LightPoint);
  {
    const Ref<EntityAI> entity = Make("Plain");
    for (const Case& c : cases) {
      // The same light goes in four times, once per accepted case, and each lands in a different
      // list. The loop below therefore expects one light in each list.
      EXPECT_EQ(entity->AddMarkerLight(*light, c.blinking, c.nightVision), c.list >= 0) << c.blinking;
    }
    for (int32_t list = 0; list < EntityAI::kMarkerLightListCount; ++list) {
      EXPECT_EQ(entity->MarkerLights(static_cast<EntityAI::MarkerLightList>(list)).size(), 1u) << list;
    }
    EXPECT_TRUE(Erred("Bad light type 2 in Plain"));
    EXPECT_TRUE(Erred("Bad light type -1 in Plain"));
    EXPECT_TRUE(entity->HasMarkerLights());
    entity->ReleaseMarkerLights();
    EXPECT_FALSE(entity->HasMarkerLights());
    // Puts the light back after the explicit release, so that the entity's destruction at the end
    // of this block has a reference to drop too.
    entity->AddMarkerLight(*light, 0, false);
  }
  EXPECT_EQ(light->RefCounter(), 1) << "the entity's lists let go of the light";
}

// --- drawing -------------------------------------------------------------------------------------

TEST_F(EntityAIStateTest, ProxyWeightsBlendTheOrientationTowardTheIdentity) {
  Matrix3 turned;
  turned.SetRotationY(1.0f);
  Matrix3 identity;
  identity.SetIdentity();
  EXPECT_EQ(EntityAI::WeightProxyOrientation(turned, 0.0f), turned);
  // A weight of 0 or less returns the orientation unchanged, and a weight of 1 gives the identity.
  EXPECT_EQ(EntityAI::WeightProxyOrientation(turned, -1.0f), turned);
  EXPECT_EQ(EntityAI::WeightProxyOrientation(turned, 1.0f), identity);
  // A plain average of a one radian turn and the identity points halfway, at 0.5 radian, but its
  // direction is only about 0.88 long. The length and right angle checks therefore fail if the
  // result is not made orthonormal. The angle is compared without its sign, so the test does not
  // depend on the direction of rotation.
  const Matrix3 half = EntityAI::WeightProxyOrientation(turned, 0.5f);
  EXPECT_NEAR(half.Direction().Size(), 1.0f, 1e-5f) << "orthonormal again";
  EXPECT_NEAR(half.Up().Dot(half.Direction()), 0.0f, 1e-5f);
  EXPECT_NEAR(std::abs(std::atan2(half.Direction().x, half.Direction().z)), 0.5f, 1e-3f) << "halfway round";

  // "Plain" names no hidden selections and "Painted" names two, which is what turns the answer
  // around.
  EXPECT_TRUE(Make("Plain")->DrawsHiddenSelectionsAsEntity());
  EXPECT_FALSE(Make("Painted")->DrawsHiddenSelectionsAsEntity());
  const Ref<EntityAI> lit = Make("Plain");
  lit->SetPilotLight(true);
  EXPECT_TRUE(lit->IsPointAnimated(0, 0));
}

// --- economy, kill, network ----------------------------------------------------------------------

TEST_F(EntityAIStateTest, EconomySettersChangeNothingWithoutARecord) {
  const Ref<EntityAI> entity = Make("Plain");
  // A setter returns the record it changed, or null when the entity has none, so a caller can tell
  // whether the value was stored.
  EXPECT_EQ(entity->SetEconomySourceKind(EconomyLink::kLoot), nullptr);
  EXPECT_EQ(entity->SetEconomyLifetime(30.0f), nullptr);
  EXPECT_EQ(entity->GetEconomyRecord(), nullptr) << "a setter makes no record";

  EconomyLink& link = entity->EnsureEconomyLink();
  EXPECT_EQ(entity->SetEconomySourceKind(EconomyLink::kLoot), &link);
  EXPECT_EQ(entity->SetEconomyEventSpawnIndex(4), &link);
  EXPECT_EQ(entity->SetEconomyLifetime(30.0f), &link);
  // No zone object exists here; the link's own address serves as a non-null pointer to store and
  // compare. It is set back to null below, so the record does not keep a pointer to something that
  // is not a zone.
  auto* const zone = reinterpret_cast<InfectedZone*>(&link);
  EXPECT_EQ(entity->SetEconomyZone(zone), &link);
  EXPECT_EQ(link.sourceKind, EconomyLink::kLoot);
  EXPECT_EQ(link.eventSpawnIndex, 4);
  EXPECT_FLOAT_EQ(link.lifetime, 30.0f);
  EXPECT_EQ(link.zone, zone);
  entity->SetEconomyZone(nullptr);
  // NaN is stored as 0, so later comparisons with the lifetime still work.
  entity->SetEconomyLifetime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(link.lifetime, 0.0f) << "no lifetime that is no number";
}

TEST_F(EntityAIStateTest, AKillOnTheServerRaisesKilledAndKeepsTheFirstTimeOfDestruction) {
  GlobalGameState().VarSet("killLog", GameValue(0.0f), false, false, nullptr);
  const int32_t killed = EntityEventTypeFromName("Killed");
  for (const bool server : {true, false}) {
    objectNetwork_.server = server;
    // Both rounds share one global variable, so the count restarts at 0 for each role.
    GlobalGameState().VarSet("killLog", GameValue(0.0f), false, false, nullptr);
    const Ref<EntityAI> entity = Make("Plain");
    entity->AddEventHandler(killed, "killLog = killLog + 1");
    At(100.0f);
    entity->Destroy(nullptr, 1.0f);
    EXPECT_EQ(entity->WhenDestroyed(), Time(100000));
    At(150.0f);
    // The second kill raises the event again on the server, which makes the expected count 2, yet
    // the time stays at 100 s. With the server flag off the handler does not run, but the time is
    // still recorded.
    entity->Destroy(nullptr, 1.0f);
    EXPECT_EQ(entity->WhenDestroyed(), Time(100000)) << "never rises";
    EXPECT_FLOAT_EQ(GlobalGameState().VarGet("killLog", false, nullptr).GetScalar(), server ? 2.0f : 0.0f)
        << server;
  }
  // Overwrites the counter with an empty value, because the game state is global and would carry
  // the number into later tests.
  GlobalGameState().VarSet("killLog", GameValue(), false, false, nullptr);
}

TEST_F(EntityAIStateTest, TheInventorysRefreshSendsEachAttachmentAndCargoItemAtOnce) {
  StateSendingNetwork sending;
  InstallEntityNetwork(&sending);
  const Ref<StateHolder> holder = Make<StateHolder>("Pouch");
  const Ref<EntityAI> attached = Make("Pouch");
  const Ref<EntityAI> first = Make("Pouch");
  const Ref<EntityAI> second = Make("Pouch");
  holder->Attach(3, *attached);
  ASSERT_TRUE(holder->GetCargo()->AddEntity(holder.Get(), *first));
  ASSERT_TRUE(holder->GetCargo()->AddEntity(holder.Get(), *second));
  holder->RefreshInventoryNetwork();
  // Attachments come first, then the cargo in the order it was filled. The vectors are compared
  // whole, so a change in the order of sending fails here.
  const std::vector<Entity*> expected = {attached.Get(), first.Get(), second.Get()};
  EXPECT_EQ(sending.sent, expected) << "the holder itself is not sent";
  holder->GetCargo()->Clear();
  // The recorder is a local object, so the fixture's network is installed again before the
  // recorder goes out of scope.
  InstallEntityNetwork(&network_);
}

// --- archive -------------------------------------------------------------------------------------

TEST_F(EntityAIStateTest, ValuesSaveOnlyAwayFromTheirDefaultsAndLoadBack) {
  // The clock is set before the damage is dealt because the time of destruction is taken from it
  // at that moment.
  At(100.0f);
  const Ref<EntityAI> saved = Make("Painted");
  saved->SetPilotLight(true);
  saved->SetUpsideDown(true);
  saved->SetAllowDamage(false);
  saved->Variables().VarSet("fuel", GameValue(0.5f), false);
  saved->SetDamage(1.0f, true);  // destroyed at 100 s
  At(105.0f);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* const absent : {"stratGoToPos", "isStopped", "userStopped", "collisionLight", "nextUserActionId"}) {
    EXPECT_FALSE(root.FindEntry(absent)) << absent;
  }
  for (const char* const present : {"isDead", "whenDestroyed", "allowDamage", "upsideDown", "pilotLight",
                                    "InventoryLock", "Variables", "setObjectTextures", "setObjectMaterials"}) {
    EXPECT_TRUE(root.FindEntry(present)) << present;
  }
  // The time is saved relative to the moment of saving: 100 - 105 = -5. A load at 108 s turns it
  // back into 108 - 5 = 103 s, so the wreck keeps its age even though the clock differs.
  EXPECT_FLOAT_EQ(root.FindEntry("whenDestroyed")->GetFloat(), -5.0f);

  At(108.0f);
  const Ref<EntityAI> loaded = Make("Painted");
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_TRUE(loaded->IsPilotLight());
  EXPECT_TRUE(loaded->IsUpsideDown());
  EXPECT_FALSE(loaded->AllowDamage());
  EXPECT_TRUE(loaded->IsDead());
  EXPECT_EQ(loaded->WhenDestroyed(), Time(103000)) << "5 s before the loading moment";
  GameValue fuel;
  ASSERT_TRUE(loaded->Variables().VarGet("fuel", fuel));
  EXPECT_FLOAT_EQ(fuel.GetScalar(), 0.5f);
  ASSERT_EQ(loaded->ObjectTextures().Size(), 2);
  EXPECT_STREQ(loaded->ObjectTextures()[1].CStr(), "rank.paa");

  // No user actions saved: none loaded, and no error.
  loaded->AddUserAction("Open", "", GameValue(), 0.0f, true, false, -1, "");
  // The action added just before gives the load something to remove. A load that merely skipped
  // the missing class would leave the count at 1.
  root.DeleteMember("UserActions");
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_EQ(loaded->UserActionCount(), 0);

  root.DeleteMember("InventoryLock");
  const Ref<EntityAI> missing = Make("Painted");
  EXPECT_EQ(LoadBack(root, *missing), LSNoEntry) << "the lock word is required";
}

TEST_F(EntityAIStateTest, TheReducedArchiveKeepsNeitherMovementNorBehaviour) {
  const Ref<EntityAI> saved = Make("Plain");
  saved->SetAllowDamage(false);
  saved->SetPilotLight(true);
  saved->Stop();
  // Version 1 with 65536 added selects the reduced archive. Damage permission and the stop were
  // both changed from their defaults above, so their absence below comes from the kind of archive
  // and not from unchanged values.
  ParamArchiveSave archive(65536 + 1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  for (const char* const absent : {"limitSpeed", "allowDamage", "isStopped", "EventHandlersKilled", "Variables"}) {
    EXPECT_FALSE(root.FindEntry(absent)) << absent;
  }
  EXPECT_TRUE(root.FindEntry("pilotLight"));
  EXPECT_TRUE(root.FindEntry("InventoryLock"));
  // In full versions both limits are written (they are not 0).
  ParamArchiveSave full(1);
  ASSERT_EQ(saved->Serialize(full), LSOK);
  EXPECT_TRUE(SavedRoot(full).FindEntry("limitSpeed"));
  EXPECT_TRUE(SavedRoot(full).FindEntry("isStopped"));
}

// Saves only the Entity part, for what a version 0 archive keeps.
class EntityPartSaver final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // The qualified call bypasses the EntityAI override, so only the base class's members reach the
  // archive.
  LSError SerializeEntityPart(ParamArchive& archive) { return Entity::Serialize(archive); }
};

// Returns the names in stored order, so comparing two results checks the order of writing as well
// as the set of members.
std::vector<std::string> MemberNames(const ParamClass& root) {
  std::vector<std::string> names;
  for (int i = 0; i < root.GetEntryCount(); ++i) names.emplace_back(root.GetEntryByIndex(i)->GetName().CStr());
  return names;
}

TEST_F(EntityAIStateTest, AVersionZeroArchiveKeepsTheEntityPartAndTheNameArraysOnly) {
  const Ref<EntityPartSaver> saved = Make<EntityPartSaver>("Painted");
  saved->SetPilotLight(true);
  saved->SetAllowDamage(false);
  saved->AddEventHandler(EntityEventTypeFromName("Killed"), "kills = 1");
  saved->AddUserAction("Open", "", GameValue(), 0.0f, true, false, -1, "");
  saved->Variables().VarSet("fuel", GameValue(0.5f), false);
  ParamArchiveSave entityOnly(0);
  ASSERT_EQ(saved->SerializeEntityPart(entityOnly), LSOK);
  // The expected list is built from what the Entity part really writes, so it follows changes
  // there. The two arrays must come after it, textures before materials. The handler, action,
  // variable and damage setting made above must add no name.
  std::vector<std::string> expected = MemberNames(SavedRoot(entityOnly));
  expected.emplace_back("setObjectTextures");
  expected.emplace_back("setObjectMaterials");

  ParamArchiveSave archive(0);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);
  EXPECT_EQ(MemberNames(root), expected);

  // And it loads back without the classes a later version requires.
  const Ref<EntityAI> loaded = Make("Painted");
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_STREQ(loaded->ObjectTextures()[0].CStr(), "camo.paa");
  EXPECT_EQ(loaded->Handlers(EntityEventTypeFromName("Killed")).Count(), 0);
}

TEST_F(EntityAIStateTest, MoveOutSavesWhetherTheEntityIsOutOfTheListsAndLoadsAsCarried) {
  // hierarchy state before the save -> "moveOut" written, state after a load
  struct Case {
    uint8_t state;
    bool written;
    uint8_t loaded;
  };
  const Ref<EntityAI> parent = Make("Pouch");
  // The archive only tells whether the entity was out of the lists, not why. Attached and carried
  // both write "moveOut", and both load as carried.
  for (const Case& c : {Case{Entity::kNoParent, false, Entity::kNoParent}, Case{Entity::kAttached, true, Entity::kCarried},
                        Case{Entity::kCarried, true, Entity::kCarried}}) {
    const Ref<EntityAI> saved = Make("Plain");
    if (c.state == Entity::kAttached) saved->AttachToParent(parent.Get());
    if (c.state == Entity::kCarried) saved->SetCarriedBy(parent.Get());
    ASSERT_EQ(saved->HierState(), c.state);
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved->Serialize(archive), LSOK);
    ParamClass& root = SavedRoot(archive);
    EXPECT_EQ(static_cast<bool>(root.FindEntry("moveOut")), c.written) << int{c.state};
    // A load into an entity that is attached ends carried or in no list.
    const Ref<EntityAI> loaded = Make("Plain");
    // Starting attached makes each result meaningful: the load has to move the entity either to no
    // parent or to carried, so a load that changed nothing would fail every case.
    loaded->AttachToParent(parent.Get());
    ASSERT_EQ(LoadBack(root, *loaded), LSOK);
    EXPECT_EQ(loaded->HierState(), c.loaded) << int{c.state};
    // Both entities are detached before their references are dropped at the end of the round, as
    // they still name the shared parent.
    saved->ClearHierState();
    loaded->ClearHierState();
  }
  // The second pass reads nothing but maps the state the same way.
  {
    const Ref<EntityAI> saved = Make("Plain");
    ParamArchiveSave archive(1);
    ASSERT_EQ(saved->Serialize(archive), LSOK);
    ParamClass& root = SavedRoot(archive);
    const Ref<EntityAI> loaded = Make("Plain");
    // The load archive is built by hand because the test has to keep it after the first pass and
    // switch it to the second.
    ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
    ASSERT_EQ(loaded->Serialize(load), LSOK);
    loaded->AttachToParent(parent.Get());
    load.SetPass(2);
    // The saved entity had no parent, so reading the archive again would give kNoParent. Ending as
    // carried shows that this pass works from the current state alone.
    ASSERT_EQ(loaded->Serialize(load), LSOK);
    EXPECT_EQ(loaded->HierState(), Entity::kCarried);
    loaded->ClearHierState();
  }
  // The reduced archive neither writes nor reads it.
  const Ref<EntityAI> carried = Make("Plain");
  // A carried entity writes "moveOut" in a full archive, so its absence here is due to the reduced
  // kind.
  carried->SetCarriedBy(parent.Get());
  ParamArchiveSave reduced(65536 + 1);
  ASSERT_EQ(carried->Serialize(reduced), LSOK);
  EXPECT_FALSE(SavedRoot(reduced).FindEntry("moveOut"));
  carried->ClearHierState();
}

TEST_F(EntityAIStateTest, ALoadEmptiesTheCargosAndDerivesTheGridPointAgain) {
  // The archive comes from a type without cargo and is loaded into one that has cargo, so it holds
  // nothing that could refill the grid.
  const Ref<EntityAI> saved = Make("Still");
  saved->CurrentState().SetPosition(Vector3(100.0f, 0.0f, 35.0f));
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  ParamClass& root = SavedRoot(archive);

  const Ref<EntityAI> loaded = Make("Pouch");
  loaded->CurrentState().SetPosition(Vector3(100.0f, 0.0f, 35.0f));
  const Ref<EntityAI> item = Make("Pouch");
  ASSERT_TRUE(loaded->GetCargo()->AddEntity(loaded.Get(), *item));
  // Gives the lock word a value other than 0 first, so the 0 checked below must come from the
  // load.
  loaded->LockInventory(4);
  ASSERT_EQ(LoadBack(root, *loaded), LSOK);
  EXPECT_FALSE(loaded->HasEntityInCargo(item.Get()));
  EXPECT_NE(loaded->GetCargo(), nullptr) << "the grid stays";
  EXPECT_EQ(loaded->InventoryLockWord(), 0u);
  // At (100, 0, 35), in cells of 20 ("Pouch" has no speed).
  EXPECT_FLOAT_EQ(loaded->GridReference().x, 100.0f);
  EXPECT_FLOAT_EQ(loaded->GridReference().z, 40.0f);
}

}  // namespace entity_ai_state_test
