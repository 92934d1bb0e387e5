// The light AI type of the infected and animals: its keys and defaults,
// the attack list and its order, the ammunition names it accepts, and the
// agent template it asks the AI for.

#include "game/characters/light_ai/light_ai_type.h"

#include <string>

#include <gtest/gtest.h>

#include "core/name_hash_crc.h"
#include "entities/type_creation.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace light_ai_type_test {

// Every key an ammunition class reads.
constexpr const char* kLightAIAmmo = R"(
  class CfgAmmo {
    class Default { model = ""; simulation = ""; cost = 0; hit = 0; indirectHit = 0; indirectHitRange = 0;
      maxControlRange = 0; maneuvrability = 0; trackOversteer = 1; trackLead = 1; thrust = 0; thrustTime = 0;
      initTime = 0; explosionTime = 0; fuseDistance = 0; maxSpeed = 0; sideAirFriction = 1; simulationStep = 0.05;
      initSpeed = 0; maxLeadSpeed = 0; blindingHitRange = 0; typicalSpeed = 0; visibleFire = 0; audibleFire = 0;
      visibleFireTime = 0; irLock = 0; laserLock = 0; nvLock = 0; airLock = 0; manualControl = 0; explosive = 0;
      caliber = 0; deflecting = 0; explosionEffects = ""; craterEffects = ""; class HitEffects {};
      effectsMissile = ""; effectsSmoke = ""; decalClass = ""; timeToLive = 10; soundFly[] = {"", 1, 1};
      soundEngine[] = {"", 1, 1}; supersonicCrackNear[] = {"", 1, 1}; supersonicCrackFar[] = {"", 1, 1};
      whistleDist = 0; whistleOnFire = 0; damageBarrel = 0; damageBarrelDestroyed = 0; jamChance = 0;
      jamChanceDestroyed = 0; cartridge = ""; proxyShape = ""; decalModel = ""; };
    class Bite : Default { hit = 12; };
    class Claw : Default { hit = 20; };
  };
)";

// Answers every template class with one fixed template and remembers the
// class it was asked for.
class TemplateRecordingBrains final : public ILightAIBrains {
 public:
  // Overwrites askedFor on each call, so after several types load only the last class name asked
  // about remains. GetName gives the name of the config class itself, not the value of a key
  // inside it.
  const zrn::AIAgentTemplate* AgentTemplateFromConfig(const ParamEntry& templateClass) override {
    askedFor = templateClass.GetName().CStr();
    // The pointer is only an identity: it leads to an int, so a test may compare it but must not
    // read a template through it.
    return reinterpret_cast<const zrn::AIAgentTemplate*>(&marker);
  }
  ILightAIAgent* CreateAgent(const zrn::AIAgentTemplate*, Entity&, zrn::AIGroup*) override { return nullptr; }
  void DeleteAgent(ILightAIAgent&) override {}
  ILightAIController* CreateController(Entity&) override { return nullptr; }
  void DeleteController(ILightAIController&) override {}
  void EmitNoise(Entity&, const AINoiseParams&, float) override {}
  float NavigationStep() const override { return 0.0f; }
  float NavigationSlopeLimit() const override { return 0.0f; }
  bool IsLineBlocked(const Vector3&, const Vector3&, const Entity*) const override { return false; }

  std::string askedFor;
  int marker = 0;
};

class LightAITypeTest : public man_type_test::ManTypeTest {
 protected:
  // The previous maker is taken in the initialiser list, before InstallAmmunition runs in the
  // body, so the destructor has the maker from outside the test to put back.
  LightAITypeTest() : previousAmmoMaker_(InstallAmmoTypeMaker(nullptr)) { InstallAmmunition(); }
  // Runs before the base fixture is destroyed, so types_ and bank_ still exist here. The held
  // types go first, then the bank's cache, then the bank itself, and the maker is put back only
  // once they are gone.
  ~LightAITypeTest() override {
    types_.clear();
    bank_.ReleaseCache();
    bank_.Clear();
    // The registry is reached through a function and is not a member of the fixture, so the two
    // simulation names used here are set to null by hand.
    for (const char* simulation : {"zombie", "animal"}) VehicleTypeClasses().Register(simulation, nullptr);
    InstallAmmoTypeMaker(previousAmmoMaker_);
  }

  // Classes deriving from ManBase, with the ammunition classes beside them.
  void UseLightAI(const std::string& classes) { UseMen(classes, kLightAIAmmo); }
  // Gives null when the class is bound to a type of another kind as well as when BoundType has
  // none, which is why the tests assert the result before they read from it.
  const LightAIType* LightAI(const char* className) { return dynamic_cast<const LightAIType*>(BoundType(className)); }

  AmmoTypeMaker previousAmmoMaker_;
};

// Character classes that name themselves or each other where ammunition
// belongs are never made for it: each loads once, with no ammunition.
TEST_F(LightAITypeTest, ACharacterClassNamedAsAmmunitionIsNotMadeAndLoadsNoFurther) {
  // Itself covers a class that names itself, while Ping and Pong name each other. Ping also
  // reaches Pong a second way, through the ammoType of an attack, so both places that take
  // ammunition names are covered.
  UseLightAI(R"(
    class Itself : ManBase { simulation = "zombie"; DamageSphereAmmos[] = {"Itself", "Bite"}; };
    class Ping : ManBase { simulation = "animal"; DamageSphereAmmos[] = {"Pong"};
      class AttackActions { class Bite { ammoType = "Pong"; }; }; };
    class Pong : ManBase { simulation = "zombie"; DamageSphereAmmos[] = {"Ping"}; };)");
  const LightAIType* const itself = LightAI("Itself");
  ASSERT_NE(itself, nullptr);
  EXPECT_EQ(itself->DamageSphereAmmo(CalcNameHash("Itself")), nullptr);
  // A refused name costs only its own entry: Bite stands after Itself in the same list and is
  // still kept.
  EXPECT_NE(itself->DamageSphereAmmo(CalcNameHash("Bite")), nullptr);
  const LightAIType* const ping = LightAI("Ping");
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ(ping->damageSphereAmmos.Size(), 0u);
  // The attack itself survives its refused ammunition; only its ammoType stays empty.
  ASSERT_EQ(ping->attackActions.Size(), 1);
  EXPECT_FALSE(ping->attackActions[0].ammoType);
}

TEST_F(LightAITypeTest, TheInfectedAndAnimalSimulationsReadEveryKeyAndKeepTheDefaults) {
  // Bare sets nothing beyond its simulation and so shows the defaults. Tuned mixes good entries
  // with an empty name, a class that is not ammunition, a name with no class and a plain value
  // among the attack classes.
  UseLightAI(R"(
    class Bare : ManBase { simulation = "zombie"; };
    class Tuned : ManBase {
      simulation = "animal"; useChangableUp = 0; wakeDistance = 120;
      class StepNoises { class Walk { strength = 25; }; class Run { type = "shot"; continuousRange = 40; }; };
      DamageSphereAmmos[] = {"Bite", "", "ManBase", "Missing", "Claw"};
      class AttackActions {
        class Full {
          attackName = "lunge"; stanceName = "erect"; moveAnimNames[] = {"run", "", "walk"}; distance = 3;
          minDistance = 0.5; time = 0.7; yawAngle = 15; pitchAngle = 30; attackWidth = 0.8; cooldown = 2.5;
          health = 0.3; repeatable = 0; ammoType = "Claw";
        };
        class Empty {};
        notAClass = 1;
        class WrongAmmo { ammoType = "ManBase"; };
      };
    };)");
  const LightAIType* const bare = LightAI("Bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->useChangableUp);
  EXPECT_FLOAT_EQ(bare->wakeDistance, 500.0f);
  EXPECT_EQ(bare->agentTemplate, nullptr) << "no template: the characters get no agent";
  EXPECT_EQ(bare->stepNoises.Size(), 0u);
  EXPECT_EQ(bare->attackActions.Size(), 0);

  const LightAIType* const tuned = LightAI("Tuned");
  ASSERT_NE(tuned, nullptr);
  EXPECT_FALSE(tuned->useChangableUp);
  EXPECT_FLOAT_EQ(tuned->wakeDistance, 120.0f);

  // Each noise sets only part of its keys, so the two cover each other's defaults: Walk gives
  // strength 25 and falls back to a range of 100, while Run gives range 40 and falls back to a
  // strength of 100. The type "shot" is what turns the flag on.
  const AINoiseParams* const walk = tuned->StepNoise(CalcNameHash("Walk"));
  ASSERT_NE(walk, nullptr);
  EXPECT_FALSE(walk->shot);
  EXPECT_FLOAT_EQ(walk->strength, 25.0f);
  EXPECT_FLOAT_EQ(walk->continuousRange, 100.0f);
  const AINoiseParams* const run = tuned->StepNoise(CalcNameHash("Run"));
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->shot);
  EXPECT_FLOAT_EQ(run->strength, 100.0f);
  EXPECT_FLOAT_EQ(run->continuousRange, 40.0f);
  EXPECT_EQ(tuned->StepNoise(CalcNameHash("Crawl")), nullptr);

  // Only the ammunition classes are kept, under the hash of their name.
  EXPECT_EQ(tuned->damageSphereAmmos.Size(), 2u);
  ASSERT_NE(tuned->DamageSphereAmmo(CalcNameHash("Bite")), nullptr);
  EXPECT_EQ(tuned->DamageSphereAmmo(CalcNameHash("Bite"))->GetClassName(), RString("Bite"));
  EXPECT_NE(tuned->DamageSphereAmmo(CalcNameHash("Claw")), nullptr);
  // Of the five names listed, the empty one, ManBase and Missing are dropped, which leaves the two
  // counted above. ManBase exists as a class but is no ammunition, and Missing does not exist at
  // all; both simply answer null.
  EXPECT_EQ(tuned->DamageSphereAmmo(CalcNameHash("ManBase")), nullptr);
  EXPECT_EQ(tuned->DamageSphereAmmo(CalcNameHash("Missing")), nullptr);

  // AttackActions has four members, but notAClass is a value, so three attacks remain. The size is
  // asserted because the indices below rely on it.
  ASSERT_EQ(tuned->attackActions.Size(), 3) << "member classes only";
  // Sorted by distance: the two of distance 0 first, in their order.
  const LightAIAttackAction& empty = tuned->attackActions[0];
  EXPECT_EQ(empty.attackName, CalcNameHash(""));
  EXPECT_EQ(empty.stanceName, 0u);
  EXPECT_EQ(empty.moveAnimNames.Size(), 0);
  EXPECT_FLOAT_EQ(empty.cooldown, 1.0f);
  EXPECT_TRUE(empty.repeatable);
  EXPECT_FALSE(empty.ammoType);
  // Index 1 is WrongAmmo. It sets no distance, so it ties with Empty at 0 and stays behind it as
  // in the config.
  EXPECT_FALSE(tuned->attackActions[1].ammoType) << "a class that is not ammunition leaves none";

  // Full is written first in the config but comes last here, because its distance of 3 sorts after
  // the two zeros.
  const LightAIAttackAction& full = tuned->attackActions[2];
  EXPECT_EQ(full.attackName, CalcNameHash("lunge"));
  EXPECT_EQ(full.stanceName, CalcNameHash("erect"));
  // The empty name between run and walk leaves no gap: walk moves up to index 1.
  ASSERT_EQ(full.moveAnimNames.Size(), 2) << "empty names are skipped";
  EXPECT_EQ(full.moveAnimNames[0], CalcNameHash("run"));
  EXPECT_EQ(full.moveAnimNames[1], CalcNameHash("walk"));
  EXPECT_FLOAT_EQ(full.distance, 3.0f);
  EXPECT_FLOAT_EQ(full.minDistance, 0.5f);
  EXPECT_FLOAT_EQ(full.time, 0.7f);
  EXPECT_FLOAT_EQ(full.yawAngle, 15.0f);
  EXPECT_FLOAT_EQ(full.pitchAngle, 30.0f);
  EXPECT_FLOAT_EQ(full.attackWidth, 0.8f);
  EXPECT_FLOAT_EQ(full.cooldown, 2.5f);
  EXPECT_FLOAT_EQ(full.health, 0.3f);
  EXPECT_FALSE(full.repeatable);
  ASSERT_TRUE(full.ammoType);
  EXPECT_EQ(full.ammoType->GetClassName(), RString("Claw"));
}

// Each key has the wrong shape: text where a class or an array belongs, or an array where a class
// belongs. The type must still load, with that list empty or that pointer null, instead of being
// refused.
TEST_F(LightAITypeTest, WronglyShapedListsAreIgnoredWhole) {
  UseLightAI(R"(
    class Odd : ManBase {
      simulation = "zombie"; StepNoises = "Walk"; DamageSphereAmmos = "Bite"; AttackActions[] = {"a", "b"};
      AIAgentTemplate = "Infected";
    };)");
  const LightAIType* const odd = LightAI("Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->stepNoises.Size(), 0u);
  EXPECT_EQ(odd->damageSphereAmmos.Size(), 0u);
  EXPECT_EQ(odd->attackActions.Size(), 0);
  EXPECT_EQ(odd->agentTemplate, nullptr);
}

TEST_F(LightAITypeTest, TheAgentTemplateClassIsHandedToTheInstalledBrains) {
  TemplateRecordingBrains brains;
  // brains lives on this test's stack, so the installed pointer must be replaced before the test
  // returns by any path.
  ILightAIBrains* const previous = InstallLightAIBrains(&brains);
  UseLightAI(R"(
    class Driven : ManBase { simulation = "zombie"; class AIAgentTemplate { name = "InfectedAgent"; }; };
    class Undriven : ManBase { simulation = "zombie"; };)");
  // The template is asked for while the type loads, so both types have to be bound before the
  // previous brains return.
  const LightAIType* const driven = LightAI("Driven");
  const LightAIType* const undriven = LightAI("Undriven");
  // Stands before the assertions on purpose: a failed ASSERT leaves the function at once and would
  // keep a pointer to the dead local installed for later tests.
  InstallLightAIBrains(previous);
  ASSERT_NE(driven, nullptr);
  EXPECT_EQ(driven->agentTemplate, reinterpret_cast<const zrn::AIAgentTemplate*>(&brains.marker));
  EXPECT_EQ(brains.askedFor, "AIAgentTemplate");
  ASSERT_NE(undriven, nullptr);
  // The recorder answers any class with its marker, so null here shows that a type without the
  // class never took a template from it.
  EXPECT_EQ(undriven->agentTemplate, nullptr);
}

TEST_F(LightAITypeTest, ListsBeyondTheirCapAreCutThere) {
  std::string actions;
  std::string noises;
  // Goes 40 members past the cap, so both lists have something to cut. The distances run through 0
  // to 6 over and over, which gives the sort many ties.
  for (int i = 0; i < LightAIType::kMaxConfigMembers + 40; ++i) {
    actions += "class A" + std::to_string(i) + " { distance = " + std::to_string(i % 7) + "; };";
    noises += "class N" + std::to_string(i) + " {};";
  }
  UseLightAI("class Many : ManBase { simulation = \"zombie\"; class AttackActions {" + actions +
             "}; class StepNoises {" + noises + "}; };");
  const LightAIType* const many = LightAI("Many");
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->attackActions.Size(), LightAIType::kMaxConfigMembers);
  EXPECT_EQ(many->stepNoises.Size(), static_cast<size_t>(LightAIType::kMaxConfigMembers));
  // Counting from N0, N255 is the 256th class and the last one kept, so the cut takes the tail of
  // the config order. These two names are written out for a cap of 256 and must change with
  // kMaxConfigMembers.
  EXPECT_NE(many->StepNoise(CalcNameHash("N255")), nullptr);
  EXPECT_EQ(many->StepNoise(CalcNameHash("N256")), nullptr);
}

// The name field carries a plain number here instead of a hash, so a test can tell where each
// attack stood before sorting.
LightAIAttackAction ActionAt(float distance, uint32_t name) {
  LightAIAttackAction action;
  action.distance = distance;
  action.attackName = name;
  return action;
}

TEST(LightAIAttackOrder, DistancesWithinOneWholeMetreKeepTheirOrderAndOthersAscend) {
  struct Case {
    std::vector<float> distances;
    std::vector<uint32_t> expectedOrder;  // indices into distances
  };
  // Distances compare by their whole metres. In the last case 3.0, 0.0, 0.5, 2.9 and 0.9 count as
  // 3, 0, 0, 2 and 0, so indices 1, 2 and 4 come first in their old order, then 3, then 0.
  const Case cases[] = {
      {{1.9f, 1.2f}, {0, 1}},
      {{1.2f, 1.9f}, {0, 1}},
      {{2.1f, 1.0f}, {1, 0}},
      // The truncated difference would call 1.2/1.9 and 1.9/2.5 equal but
      // 1.2 before 2.5: no order at all.
      {{2.5f, 1.9f, 1.2f}, {1, 2, 0}},
      {{3.0f, 0.0f, 0.5f, 2.9f, 0.9f}, {1, 2, 4, 3, 0}},
  };
  for (const Case& c : cases) {
    AutoArray<LightAIAttackAction> actions;
    for (size_t i = 0; i < c.distances.size(); ++i) actions.Add(ActionAt(c.distances[i], static_cast<uint32_t>(i)));
    SortAttackActions(actions);
    ASSERT_EQ(actions.Size(), static_cast<int>(c.expectedOrder.size()));
    for (size_t i = 0; i < c.expectedOrder.size(); ++i) {
      EXPECT_EQ(actions[static_cast<int>(i)].attackName, c.expectedOrder[i]) << "case of " << c.distances.size()
                                                                              << " at " << i;
    }
  }
}

TEST(LightAINameMapTest, TheFirstEntryOfAKeyStaysAndEveryKeyIsFoundAfterGrowing) {
  LightAINameMap<int> map;
  EXPECT_EQ(map.Find(5), nullptr) << "an empty table";
  EXPECT_TRUE(map.Insert(5, 1));
  // A repeated key is refused and reported as false, and the stored value stays 1.
  EXPECT_FALSE(map.Insert(5, 2));
  EXPECT_EQ(*map.Find(5), 1);
  // Keys landing on one slot of every capacity the table passes through.
  for (uint32_t i = 1; i <= 40; ++i) EXPECT_TRUE(map.Insert(5 + i * 1024u, static_cast<int>(i)));
  // One first key and 40 more: the refused duplicate is not counted.
  EXPECT_EQ(map.Size(), 41u);
  // The table stays at most half full, so 41 entries need a capacity of at least 82.
  EXPECT_LE(map.Size() * 2, map.Capacity());
  for (uint32_t i = 1; i <= 40; ++i) {
    const int* const found = map.Find(5 + i * 1024u);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, static_cast<int>(i));
  }
  // Absent keys must end in null even in a table crowded with colliding entries; the largest
  // 32-bit key is no exception.
  EXPECT_EQ(map.Find(6), nullptr);
  EXPECT_EQ(map.Find(0xFFFFFFFFu), nullptr);
}

}  // namespace light_ai_type_test
