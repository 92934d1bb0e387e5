// Mines and pipe bombs: the factory's classes, a mine set off only by a
// heavy simulated entity near it at its next check, the roll of a disarmed
// mine, the actions each offers whom and what they do (the timer, the
// items a deactivated explosive turns back into), the server's one check
// of a player's request, update 87, the archive, and remote copies that
// never explode on their own.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "entities/cargo.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_messages.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/mine.h"
#include "game/weapons/pipe_bomb.h"
#include "game/weapons/shot_factory.h"
#include "game/weapons/shot_messages.h"
#include "network/messages/network_transfer.h"
#include "tests/entities/entity_support.h"
#include "tests/game/inventory/magazine_fixture.h"
#include "tests/game/weapons/shot_scene.h"

namespace placed_explosives_test {
namespace {

// Each class differs from its parent in one thing a test turns on. Satchel names a magazine that
// kMagazines declares, while OddCharge names Crate, which the fixture declares under CfgVehicles
// and not under CfgMagazines. TimeCharge changes only the simulation, so the factory's choice of
// class is the one thing it can affect.
constexpr const char* kExplosives = R"(
  class AntiTankMine : Default { simulation = "shotMine"; hit = 500; indirectHit = 300; indirectHitRange = 5;
    explosive = 1; defaultMagazine = "MineMagazine"; };
  class LooseMine : AntiTankMine { defaultMagazine = ""; };
  class Satchel : Default { simulation = "shotPipeBomb"; hit = 500; indirectHit = 300; indirectHitRange = 8;
    explosive = 1; defaultMagazine = "SatchelMagazine"; };
  class BareCharge : Satchel { defaultMagazine = ""; };
  class OddCharge : Satchel { defaultMagazine = "Crate"; };
  class TimeCharge : Satchel { simulation = "shotTimeBomb"; };
)";

// The class PipeBomb shares its name with the C++ type but is a magazine: it is the item a
// deactivated BareCharge turns into. Renaming it breaks the deactivation test.
constexpr const char* kMagazines = R"(
  class MineMagazine : DefaultMagazine { scope = 2; count = 1; ammo = "AntiTankMine"; };
  class SatchelMagazine : DefaultMagazine { scope = 2; count = 1; ammo = "Satchel"; };
  class PipeBomb : DefaultMagazine { scope = 2; count = 1; ammo = "BareCharge"; };
)";

// A person whose abilities and bombs the test sets.
class Sapper final : public Person {
 public:
  explicit Sapper(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  // Ownership is one address, so a sapper owns at most one bomb at a time, and with owned null it
  // owns none.
  bool OwnsPipeBomb(const Entity& bomb) const override { return owned == &bomb; }
  // Clears the link only for the bomb it is asked about. The deactivation test reads a null owned
  // afterwards as proof that the bomb told its owner it was gone.
  void RemovePipeBomb(const Entity& bomb) override {
    if (owned == &bomb) owned = nullptr;
  }
  // Mines and explosives share the one flag, so these tests cannot tell which of the two abilities
  // an explosive asked for.
  bool CanDeactivateMines() const override { return deactivates; }
  bool CanDeactivateExplosives() const override { return deactivates; }
  void PlaceAt(const Vector3& position) {
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = position;
    Move(placed);
  }
  // Compared by address and never followed here; it keeps no bomb alive.
  const Entity* owned = nullptr;
  bool deactivates = false;
};

// Something a mine may feel: of the mass the test gives, simulated (its id
// positive) or a map object (negative).
class Weight final : public EntityAI {
 public:
  Weight(EntityAIType* type, float mass) : EntityAI(nullptr, type, CreationRecord{}), mass_(mass) {}
  // Replaces the entity's own mass, so a test can sit exactly on the limit: 9999 against 10000.
  float GetMass() const override { return mass_; }

 private:
  float mass_;
};

// Sets up a scene with its own config, item maker and entity world, and offers short ways to place
// explosives, persons and weights in it. The config, the world and the magazine maker are shared
// with the code under test, so the destructor has to undo what the constructor installs.
class PlacedExplosivesTest : public shot_scene::ShotSceneTest {
 protected:
  // Installing a null maker hands back the one in force, which the destructor puts back. Without
  // that, later tests in the same process would run with this fixture's registration.
  PlacedExplosivesTest() : previousMaker_(InstallMagazineTypeMaker(nullptr)) {
    // New items come from the test's bank.
    world_.makeVehicle = [this](const char* name) -> Object* {
      // An unknown class name gives a null type and so a null object, not a crash.
      EntityType* const type = bank_.New(name);
      return type != nullptr ? type->CreateEntity(false) : nullptr;
    };
    RegisterMagazineTypes();
    RegisterPlacedExplosiveActions();
    // Soldier and Naked differ only in itemsCargoSize: a Soldier has a cargo of 4 by 4 to put a
    // taken item in, a Naked has none. The mine's offers depend on that difference.
    UseConfig("class CfgVehicles { class Crate { scope = 2; model = \"\"; };"
              " class Soldier { scope = 2; model = \"\"; itemsCargoSize[] = {4, 4}; };"
              " class Naked { scope = 2; model = \"\"; }; };\nclass CfgAmmo {" +
              std::string(ammo_fixture::kAmmoDefault) + kExplosives + "};\nclass CfgMagazines {" +
              magazine_fixture::SampleMagazineBase() + kMagazines + "};\n");
    InstallEntityWorld(&world_);
  }
  ~PlacedExplosivesTest() override {
    // The world is uninstalled first because world_ is a member and dies with the fixture. The
    // weights leave the landscape while their references still hold them, and weights and persons
    // are let go before the bank that made their types is cleared.
    InstallEntityWorld(nullptr);
    for (const Ref<Weight>& weight : weights_) landscape_->RemoveObject(*weight);
    weights_.clear();
    persons_.clear();
    bank_.Clear();
    InstallMagazineTypeMaker(previousMaker_);
  }
  const AmmoType& Type(const char* name) {
    const AmmoType* const ammo = Ammo(name);
    EXPECT_NE(ammo, nullptr) << name;
    return *ammo;
  }
  // Builds the explosive by its constructor instead of MakeShotOfAmmo, so a test gets the exact
  // C++ type. The identity orientation matters to the roll test, which measures the tilt from
  // level.
  template <class Explosive>
  Ref<Explosive> Placed(const char* ammo, const Vector3& at = kSpot) {
    Ref<Explosive> made(new Explosive(nullptr, Type(ammo)));
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = at;
    made->SetTransform(placed);
    return made;
  }
  // The default place is one metre from the default explosive, well within reach. The fixture
  // holds the person, and a growing persons_ moves only the references, so a returned Sapper stays
  // valid while more are made.
  Sapper& NewPerson(const char* typeName, const Vector3& at = kSpot + Vector3(1.0f, 0.0f, 0.0f)) {
    // The bank hands out the general entity type, while a person needs an EntityAIType, hence the
    // cast.
    persons_.emplace_back(new Sapper(dynamic_cast<EntityAIType*>(bank_.New(typeName))));
    persons_.back()->PlaceAt(at);
    return *persons_.back();
  }
  Weight& AddWeight(float mass, const Vector3& at, bool simulated) {
    Ref<Weight> weight(new Weight(dynamic_cast<EntityAIType*>(bank_.New("Crate")), mass));
    // The sign of the id is what separates the two kinds, and it is set before the landscape gets
    // the object.
    weight->SetId(simulated ? landscape_->NewObjectId() : -7);
    Matrix4 placed;
    placed.SetIdentity();
    placed.position = at;
    weight->SetTransform(placed);
    landscape_->AddObject(*weight, nullptr, nullptr, false);
    weights_.push_back(weight);
    return *weight;
  }
  // Keeps the order in which the actions are offered, so a comparison with an expected list checks
  // the order as well as the set.
  static std::vector<int32_t> Offers(PlacedExplosive& explosive, Person& person) {
    std::vector<int32_t> types;
    explosive.CollectPlacedActions([&](const UIAction& entry) { types.push_back(entry.action->Type()); }, &person);
    return types;
  }
  // Goes straight to the explosive, past the checks that EntityActionRequests makes. A test can
  // therefore perform an action on behalf of a person to whom it would not be offered, as the
  // timer tests do with an owner that owns nothing.
  static void Perform(PlacedExplosive& explosive, int32_t type, Person& person) {
    explosive.PerformPlacedAction(ActionBasic(type, &explosive), &person);
  }
  // The class names of the magazines in the person's cargo.
  static std::vector<std::string> Carried(Person& person) {
    std::vector<std::string> names;
    // A person without cargo gives an empty list, the same answer as one whose cargo is empty.
    if (const Cargo* const cargo = person.GetCargo()) {
      for (const CargoEntry& entry : cargo->Entries()) names.emplace_back(entry.item->GetAIType()->GetClassName().CStr());
    }
    return names;
  }

  static inline const Vector3 kSpot{100.0f, shot_scene::kLandHeight, shot_scene::kSceneZ};
  AmmoTypeMaker previousMaker_;
  entities_test::RecordingEntityWorld world_;
  std::vector<Ref<Weight>> weights_;
  std::vector<Ref<Sapper>> persons_;
};

TEST_F(PlacedExplosivesTest, TheFactoryMakesMinesAndPipeBombsWhichQueriesMeetAndATimeBombAsAPipeBomb) {
  const Ref<Entity> mine = MakeShotOfAmmo(nullptr, Type("AntiTankMine"), nullptr, nullptr, true);
  const Ref<Entity> bomb = MakeShotOfAmmo(nullptr, Type("Satchel"), nullptr, nullptr, true);
  const Ref<Entity> timeBomb = MakeShotOfAmmo(nullptr, Type("TimeCharge"), nullptr, nullptr, true);
  ASSERT_NE(dynamic_cast<Mine*>(mine.Get()), nullptr);
  ASSERT_NE(CastToPipeBomb(bomb.Get()), nullptr);
  ASSERT_NE(CastToPipeBomb(timeBomb.Get()), nullptr);
  EXPECT_TRUE(Logged("Time bomb no longer supported"));
  // The time bomb is left out of these queries; for it the test checks the class and the logged
  // line only.
  for (const Ref<Entity>& placed : {mine, bomb}) {
    EXPECT_TRUE(placed->IsCollidable());
    EXPECT_TRUE(placed->TestsFire());
    EXPECT_TRUE(placed->TestsView());
  }
  EXPECT_FALSE(CastToPipeBomb(bomb.Get())->IsTimerRunning());
  // FLT_MAX is the value of a timer that is not running, so a stopped timer can be compared and
  // set like any other time.
  EXPECT_EQ(CastToPipeBomb(bomb.Get())->Timer(), FLT_MAX);
}

TEST_F(PlacedExplosivesTest, AMineGoesOffOnlyForASimulatedEntityOfTenTonnesWithinSixMetresAtItsNextCheck) {
  // Each row but the second and the last fails one condition alone: 9999 misses the mass, 6.2
  // metres the distance, and the 50000 weight is a map object. The second row shows that both
  // limits are inclusive, at exactly 10000 and 6.0.
  struct Case {
    float mass;
    float distance;
    bool simulated;
    bool explodes;
  } const cases[] = {
      {9999.0f, 2.0f, true, false},  {10000.0f, 6.0f, true, true},   {10000.0f, 6.2f, true, false},
      {50000.0f, 1.0f, false, false}, {60000.0f, 0.5f, true, true},
  };
  for (const Case& c : cases) {
    // The recorded blasts pile up over the whole test, so they are emptied for each case to make
    // the count of one or none hold.
    explosions_.damage.clear();
    Weight& weight = AddWeight(c.mass, kSpot + Vector3(0.0f, 0.0f, c.distance), c.simulated);
    const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
    EXPECT_FLOAT_EQ(mine->TimeToCheck(), 0.5f);
    // The first step leaves 0.05 of the 0.5 seconds, so even a fitting weight must not set the
    // mine off yet. The next step of 0.1 passes the check.
    mine->Simulate(0.45f, 0);
    EXPECT_FALSE(mine->IsMarkedDeleted()) << "not before its check: " << c.mass;
    mine->Simulate(0.1f, 0);
    EXPECT_EQ(mine->IsMarkedDeleted(), c.explodes) << c.mass << " " << c.distance;
    ASSERT_EQ(explosions_.damage.size(), c.explodes ? 1u : 0u) << c.mass;
    if (c.explodes) {
      const ExplosionDamageRequest& blast = explosions_.damage[0];
      // Nothing was struck: no object, no component and a zero hit vector. The blast works from
      // the mine's position alone, with the range of 5 taken from the ammo class.
      EXPECT_EQ(blast.directHit, nullptr);
      EXPECT_EQ(blast.component, -1);
      EXPECT_EQ(blast.hitVector, Vector3());
      EXPECT_FLOAT_EQ(blast.hit.indirectHitRange, 5.0f);
      EXPECT_EQ(blast.hit.position, kSpot);
      EXPECT_EQ(blast.hit.projectileVelocity, Vector3(0.0f, 1.0f, 0.0f));
    } else {
      // By now 0.55 seconds have run against a check due at 0.5. Counted from the due time about
      // 0.45 would be left, from the end of the step 0.5, and the limit of 0.4 admits both.
      EXPECT_GE(mine->TimeToCheck(), 0.4f) << "the next check is scheduled";
    }
    // Without this the weight would still be there for the next mine: the 10000 at 6.0 metres
    // would set off the third case, which expects no explosion.
    landscape_->RemoveObject(weight);
  }
}

TEST_F(PlacedExplosivesTest, RemoteCopiesNeverExplodeOnTheirOwn) {
  AddWeight(20000.0f, kSpot + Vector3(1.0f, 0.0f, 0.0f), true);
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
  mine->SetLocal(false);
  bomb->SetLocal(false);
  // The bomb gets both of its reasons to explode, the trigger here and the timer below, and the
  // mine has a heavy simulated weight one metre away. Only being remote can hold them back.
  bomb->Trigger();
  Sapper& owner = NewPerson("Soldier");
  Perform(*bomb, action_type::kStartTimer, owner);
  // Forty seconds outlast the thirty of the timer, and each one-second step is longer than the
  // mine's half-second wait.
  for (int i = 0; i < 40; ++i) {
    mine->Simulate(1.0f, 0);
    bomb->Simulate(1.0f, 0);
  }
  EXPECT_FALSE(mine->IsMarkedDeleted());
  EXPECT_FALSE(bomb->IsMarkedDeleted());
  EXPECT_TRUE(explosions_.damage.empty());
}

TEST_F(PlacedExplosivesTest, ADisarmedMineRollsThirtyDegreesOntoItsSideAndStaysThere) {
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  Sapper& sapper = NewPerson("Soldier");
  sapper.deactivates = true;
  Perform(*mine, action_type::kDeactivateMine, sapper);
  ASSERT_FALSE(mine->IsActive());
  mine->Simulate(0.5f, 0);
  // The height of the sideways axis is the sine of the roll. Between 0.2 and 0.5 means roughly 12
  // to 30 degrees, so the mine is turning over time and has not jumped to its end.
  const float halfway = mine->CurrentState().Orientation().Aside().y;
  EXPECT_GT(halfway, 0.2f);
  EXPECT_LT(halfway, 0.5f);
  // Ten more seconds are far more than the roll needs. A height still at 0.5, the sine of 30
  // degrees, shows that it stops there and does not keep turning.
  for (int i = 0; i < 20; ++i) mine->Simulate(0.5f, 0);
  EXPECT_NEAR(mine->CurrentState().Orientation().Aside().y, 0.5f, 1e-4f);
  EXPECT_NEAR(mine->CurrentState().Orientation().Direction().y, 0.0f, 1e-4f) << "about its own forward axis";
  EXPECT_EQ(mine->CurrentState().Position(), kSpot);
  // Disarmed, a heavy vehicle beside it does nothing.
  AddWeight(20000.0f, kSpot + Vector3(1.0f, 0.0f, 0.0f), true);
  // One second is longer than the half-second wait, so an active mine would have made its check in
  // this step.
  mine->Simulate(1.0f, 0);
  EXPECT_FALSE(mine->IsMarkedDeleted());
}

TEST_F(PlacedExplosivesTest, AMineOffersItsActionsOnlyToWhoeverCanDeactivateMinesAndTakingItNeedsAPlace) {
  using namespace action_type;
  // The first row lacks the ability and gets nothing. An inactive mine can still be taken but not
  // deactivated again. Naked has no cargo to take the mine into, so only deactivation is left, and
  // LooseMine gives the same offer even to a Soldier.
  struct Case {
    const char* ammo;
    const char* personType;
    bool deactivates;
    bool active;
    std::vector<int32_t> offers;
  } const cases[] = {
      {"AntiTankMine", "Soldier", false, true, {}},
      {"AntiTankMine", "Soldier", true, true, {kDeactivateMine, kTakeMine}},
      {"AntiTankMine", "Soldier", true, false, {kTakeMine}},
      {"AntiTankMine", "Naked", true, true, {kDeactivateMine}},
      {"LooseMine", "Soldier", true, true, {kDeactivateMine}},
  };
  for (const Case& c : cases) {
    const Ref<Mine> mine = Placed<Mine>(c.ammo);
    mine->SetActive(c.active);
    Sapper& person = NewPerson(c.personType);
    person.deactivates = c.deactivates;
    EXPECT_EQ(Offers(*mine, person), c.offers) << c.ammo << " " << c.personType << " " << c.deactivates;
  }
}

TEST_F(PlacedExplosivesTest, APlayersRequestOnAMineIsCheckedAgainstTheOfferAndItsReach) {
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  // Each refused person fails for one reason only: this one has the ability but stands ten metres
  // off, while the clumsy one stands a metre away without the ability.
  Sapper& far = NewPerson("Soldier", kSpot + Vector3(10.0f, 0.0f, 0.0f));
  Sapper& clumsy = NewPerson("Soldier");
  Sapper& sapper = NewPerson("Soldier");
  far.deactivates = true;
  sapper.deactivates = true;
  EntityActionRequests check;
  const InputAction take = ActionBasic(action_type::kTakeMine, mine.Get()).ToRequest();
  EXPECT_FALSE(check.Start(1, &far, take, mine.Get())) << "out of reach";
  EXPECT_FALSE(check.Start(2, &clumsy, take, mine.Get())) << "not offered to him";
  // Counted before the successful request, so the two refusals above are the whole sum.
  EXPECT_EQ(check.Refused(), 2);
  EXPECT_FALSE(mine->IsMarkedDeleted());
  EXPECT_TRUE(check.Start(3, &sapper, take, mine.Get()));
  EXPECT_TRUE(mine->IsMarkedDeleted());
  EXPECT_EQ(Carried(sapper), std::vector<std::string>{"MineMagazine"});
  // The test's reference keeps the mine's object in memory after it is marked deleted, so the same
  // request can be sent again and has to be refused by the check itself.
  EXPECT_FALSE(check.Start(3, &sapper, take, mine.Get())) << "a taken mine offers nothing";
}

TEST_F(PlacedExplosivesTest, TheActiveFlagTravelsInUpdate87AndOnlyARemoteCopyTakesAReceivedOne) {
  RegisterEntityMessageFormats();
  RegisterShotMessageFormats();
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  EXPECT_EQ(mine->GetNMType(NMCUpdateGeneric), NetworkMessageUpdateMine::kType);
  // One record serves the whole test: it is filled once with an inactive flag, then compared with
  // the mine, then received twice.
  NetworkMessageUpdateMine sent;
  mine->SetActive(false);
  NetworkMessageContext send(&sent, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  mine->TransferMsg(send);
  EXPECT_FALSE(sent.active);
  // The error tells how far the last sent state is from the present one. It is 0 while the flags
  // agree and 100 once the mine is active again and the record still says inactive.
  EXPECT_FLOAT_EQ(mine->CalculateKindError(sent, NMCUpdateGeneric), 0.0f);
  mine->SetActive(true);
  EXPECT_FLOAT_EQ(mine->CalculateKindError(sent, NMCUpdateGeneric), 100.0f);

  for (const bool local : {true, false}) {
    mine->SetLocal(local);
    // Set opposite to the record's false before each receipt, so a mine that takes the record ends
    // inactive and one that ignores it stays active.
    mine->SetActive(true);
    NetworkMessageContext receive(&sent, nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    mine->TransferMsg(receive);
    EXPECT_EQ(mine->IsActive(), local) << "the owner keeps its own flag: " << local;
  }
}

TEST_F(PlacedExplosivesTest, ThePipeBombTimerStartsAtThirtySecondsAndEachSetAddsThirty) {
  // Starting sets 30 seconds, and setting adds 30 to what is left: 12 becomes 42. Setting a
  // stopped timer must also give 30; adding to FLT_MAX would not do, since a float that large
  // swallows the 30 and the timer would stay stopped.
  struct Case {
    float before;
    int32_t action;
    float after;
  } const cases[] = {
      {FLT_MAX, action_type::kStartTimer, 30.0f},
      {12.0f, action_type::kSetTimer, 42.0f},
      {FLT_MAX, action_type::kSetTimer, 30.0f},
  };
  Sapper& owner = NewPerson("Soldier");
  for (const Case& c : cases) {
    const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
    bomb->SetTimeToLive(c.before);
    Perform(*bomb, c.action, owner);
    EXPECT_FLOAT_EQ(bomb->Timer(), c.after) << c.before << " " << c.action;
  }
  const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
  Perform(*bomb, action_type::kStartTimer, owner);
  // Twenty-nine seconds leave one on the timer, so the bomb must still be whole. The step of 1.5
  // then carries it past zero.
  for (int i = 0; i < 29; ++i) bomb->Simulate(1.0f, 0);
  EXPECT_FALSE(bomb->IsMarkedDeleted());
  bomb->Simulate(1.5f, 0);
  EXPECT_TRUE(bomb->IsMarkedDeleted());
  ASSERT_EQ(explosions_.damage.size(), 1u);
  EXPECT_FLOAT_EQ(explosions_.damage[0].hit.indirectHitRange, 8.0f);
}

TEST_F(PlacedExplosivesTest, ATouchedOffPipeBombExplodesOnItsNextStep) {
  const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
  bomb->Simulate(0.1f, 0);
  EXPECT_FALSE(bomb->IsMarkedDeleted());
  bomb->Trigger();
  // The timer was never started and the step is a hundredth of a second, so the explosion can only
  // come from the trigger.
  bomb->Simulate(0.01f, 0);
  EXPECT_TRUE(bomb->IsMarkedDeleted());
  EXPECT_EQ(explosions_.damage.size(), 1u);
}

TEST_F(PlacedExplosivesTest, APipeBombOffersTheTimerToItsOwnerAndDeactivationToHimOrAnExpert) {
  using namespace action_type;
  // The owner needs no ability to deactivate his own bomb, and a running timer turns the start
  // action into the set action. A stranger with the ability may deactivate but never gets the
  // timer.
  struct Case {
    bool owner;
    bool deactivates;
    bool running;
    std::vector<int32_t> offers;
  } const cases[] = {
      {true, false, false, {kStartTimer, kDeactivate}},
      {true, false, true, {kSetTimer, kDeactivate}},
      {false, false, true, {}},
      {false, true, true, {kDeactivate}},
  };
  for (const Case& c : cases) {
    const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
    // A finite time to live is what makes the timer count as running; left alone it stays at
    // FLT_MAX.
    if (c.running) bomb->SetTimeToLive(12.0f);
    Sapper& person = NewPerson("Soldier");
    if (c.owner) person.owned = bomb.Get();
    person.deactivates = c.deactivates;
    EXPECT_EQ(Offers(*bomb, person), c.offers) << c.owner << " " << c.deactivates << " " << c.running;
  }
}

TEST_F(PlacedExplosivesTest, TheActionArgumentsAreTheTimerTextsAndTheMinesHaveNone) {
  const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
  bomb->SetTimeToLive(12.4f);
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  // The first text is the thirty seconds an action gives or adds, the second the time left without
  // its fraction, 12.4 shown as 12. The known flag is separate from the arguments: deactivation is
  // known and has none, while an action of the other kind of explosive is answered with false.
  struct Case {
    const PlacedExplosive* explosive;
    int32_t action;
    bool known;
    std::vector<std::string> arguments;
  } const cases[] = {
      {bomb.Get(), action_type::kStartTimer, true, {"30"}},
      {bomb.Get(), action_type::kSetTimer, true, {"30", "12"}},
      {bomb.Get(), action_type::kDeactivate, true, {}},
      {bomb.Get(), action_type::kTakeMine, false, {}},
      {mine.Get(), action_type::kTakeMine, true, {}},
      {mine.Get(), action_type::kDeactivateMine, true, {}},
      {mine.Get(), action_type::kStartTimer, false, {}},
  };
  for (const Case& c : cases) {
    AutoArray<RString> arguments;
    EXPECT_EQ(c.explosive->GetActionArguments(arguments, c.action), c.known) << c.action;
    std::vector<std::string> texts;
    for (const RString& argument : arguments) texts.emplace_back(argument.CStr());
    EXPECT_EQ(texts, c.arguments) << c.action;
  }
}

TEST_F(PlacedExplosivesTest, ADeactivatedPipeBombBecomesItsMagazineOrAPipeBombAndOneWithoutItsItemStays) {
  // A Satchel gives its own magazine and a BareCharge the PipeBomb magazine. OddCharge names a
  // crate, which is no magazine, so nothing is handed over, the bomb stays in the world and its
  // owner keeps it.
  struct Case {
    const char* ammo;
    bool deleted;
    std::vector<std::string> carried;
  } const cases[] = {
      {"Satchel", true, {"SatchelMagazine"}},
      {"BareCharge", true, {"PipeBomb"}},
      {"OddCharge", false, {}},
  };
  for (const Case& c : cases) {
    const Ref<PipeBomb> bomb = Placed<PipeBomb>(c.ammo);
    Sapper& owner = NewPerson("Soldier");
    owner.owned = bomb.Get();
    Perform(*bomb, action_type::kDeactivate, owner);
    EXPECT_EQ(bomb->IsMarkedDeleted(), c.deleted) << c.ammo;
    EXPECT_EQ(owner.owned == nullptr, c.deleted) << "it leaves its owner's list: " << c.ammo;
    EXPECT_EQ(Carried(owner), c.carried) << c.ammo;
  }
}

// Gives the class the archive was saved into, in a form that can be changed, so the test can load
// from it and also delete entries to imitate a save without them.
ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

TEST_F(PlacedExplosivesTest, TheArchiveKeepsTheMinesFlagAndTheBombsTriggerWithTheirDefaultsWhenAbsent) {
  const Ref<Mine> mine = Placed<Mine>("AntiTankMine");
  mine->SetActive(false);
  const Ref<PipeBomb> bomb = Placed<PipeBomb>("Satchel");
  bomb->Trigger();
  ParamArchiveSave mineArchive(1);
  ASSERT_EQ(mine->Serialize(mineArchive), LSOK);
  ParamArchiveSave bombArchive(1);
  ASSERT_EQ(bomb->Serialize(bombArchive), LSOK);

  // A new mine starts active and a new bomb untriggered, so the opposite values found after
  // loading must come from the archive.
  const Ref<Mine> loadedMine = Placed<Mine>("AntiTankMine");
  ParamClass& mineRoot = SavedRoot(mineArchive);
  ParamArchiveLoadEntry mineLoad(std::make_unique<ParamClassEntry>(ParamEntryPtr(&mineRoot, &mineRoot)));
  ASSERT_EQ(loadedMine->Serialize(mineLoad), LSOK);
  EXPECT_FALSE(loadedMine->IsActive());
  const Ref<PipeBomb> loadedBomb = Placed<PipeBomb>("Satchel");
  ParamClass& bombRoot = SavedRoot(bombArchive);
  ParamArchiveLoadEntry bombLoad(std::make_unique<ParamClassEntry>(ParamEntryPtr(&bombRoot, &bombRoot)));
  ASSERT_EQ(loadedBomb->Serialize(bombLoad), LSOK);
  EXPECT_TRUE(loadedBomb->IsTriggered());

  // Without the entries: an active mine, a bomb not touched off.
  mineRoot.DeleteMember("active");
  bombRoot.DeleteMember("explosion");
  const Ref<Mine> bareMine = Placed<Mine>("AntiTankMine");
  // The mine is set against the default before loading, as is the bomb below. An absent entry must
  // therefore write its default; a load that merely left the field alone would fail here.
  bareMine->SetActive(false);
  ParamArchiveLoadEntry bareMineLoad(std::make_unique<ParamClassEntry>(ParamEntryPtr(&mineRoot, &mineRoot)));
  ASSERT_EQ(bareMine->Serialize(bareMineLoad), LSOK);
  EXPECT_TRUE(bareMine->IsActive());
  const Ref<PipeBomb> bareBomb = Placed<PipeBomb>("Satchel");
  bareBomb->Trigger();
  ParamArchiveLoadEntry bareBombLoad(std::make_unique<ParamClassEntry>(ParamEntryPtr(&bombRoot, &bombRoot)));
  ASSERT_EQ(bareBomb->Serialize(bareBombLoad), LSOK);
  EXPECT_FALSE(bareBomb->IsTriggered());
}

}  // namespace
}  // namespace placed_explosives_test
