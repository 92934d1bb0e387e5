// The inventory entity's smaller operations: the economy lifetime's
// countdown, the needs, camouflage, crafting, the noise at a point, damage
// at a model point, the resource variables and its collision box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_recipes.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_operations_test {

// Builds entities from small config classes and compares their answers with worked numbers. The
// fixture parses this text, Type() loads one class into a type that types_ keeps alive, and Make()
// builds an entity on it. Network, object world, recipe bank and content statistics are global
// hooks: a test swaps in its own object, and the hook has to be cleared before that object dies.
// Damage passes through the object world's queue, which a test runs by hand to look at the entity
// before and after.
constexpr const char* kConfig = R"(class CfgVehicles {
  class Crate { scope = 2; simulation = "scripted"; model = ""; armor = 10; camouflage = 2;
    tooltipResources[] = {"power", "label", "none", "count", 5};
    class Resources { power = 7; label = "sharp"; count = 3; }; };
  class Bare { scope = 2; simulation = "scripted"; model = ""; tooltipResources[] = {"power"}; };
  class Tank { scope = 2; simulation = "scripted"; model = ""; fuelCapacity = 100; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; itemsCargoSize[] = {3, 3}; };
  class Hostile { scope = 2; simulation = "scripted"; model = ""; maxSpeed = "1e999"; armor = -200;
    fuelCapacity = -50; fuelConsumptionRate = "nan"; };
  class Wide { scope = 2; simulation = "scripted"; model = ""; maxSpeed = 99999999999; armor = "thick"; };
};)";

class SwitchedNetwork final : public ObjectNetwork {
 public:
  // The flag is read on each call, so a test can change sides between two calls on the same
  // entity.
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Holds the postponed events until the test runs them.
class PostponingWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queued.push_back(event); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPostponed() {
    std::vector<Ref<PostponedObjectEvent>> now;
    // Swapping empties the queue before the events run. An event that postpones another then
    // appends to the empty queue, not to the vector being walked, and the new one waits for the
    // next call.
    now.swap(queued);
    for (const Ref<PostponedObjectEvent>& event : now) event->Process();
  }
  std::vector<Ref<PostponedObjectEvent>> queued;
};

class FuelledEntity final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  float GetFuel() const override { return fuel; }
  float fuel = 0.0f;
};

class EntityAIOperationsTest : public entities_test::EntityTest {
 protected:
  EntityAIOperationsTest() {
    entities_test::ParseConfig(config_, kConfig);
    InstallObjectNetwork(&network_);
    InstallObjectWorld(&objects_);
  }
  ~EntityAIOperationsTest() override {
    // This body runs before the members are destroyed, so the hooks let go of network_ and
    // objects_ while both still exist. The recipe bank is cleared too, because the crafting test
    // installs a local one and leaves its removal to the fixture.
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
    InstallEntityRecipeBank(nullptr);
  }
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    // Each call makes a fresh type, even for a name used before. The raw pointer returned stays
    // good until types_ is cleared: growth of the vector moves the references, not the types they
    // hold.
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  template <typename T = EntityAI>
  Ref<T> Make(const char* className) {
    return Ref<T>(new T(nullptr, Type(className), CreationRecord{}));
  }

  SwitchedNetwork network_;
  PostponingWorld objects_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

// --- values read at load
// --------------------------------------------------------------------------

// What the physics and the replication multiply by: a hostile value is read
// as the field's default (none: 0), each with a line naming it.
TEST_F(EntityAIOperationsTest, HostileSpeedArmorAndFuelValuesAreReadAsZeroWithALineEach) {
  // Hostile covers text that overflows, negative values and a nan; Wide covers a finite number
  // past the bound and a word. Wide sets no fuel values, so its two fuel zeros are plain defaults.
  for (const char* name : {"Hostile", "Wide"}) {
    SCOPED_TRACE(name);
    const EntityAITypeValues& values = Type(name)->Values();
    EXPECT_EQ(values.maxSpeed, 0.0f);
    EXPECT_EQ(values.armor, 0.0f);
    EXPECT_EQ(values.fuelCapacity, 0.0f);
    EXPECT_EQ(values.fuelConsumptionRate, 0.0f);
    // The armor is 0 here, and a plain 1 / armor would be infinite.
    EXPECT_TRUE(std::isfinite(values.invArmor));
  }
  for (const char* line :
       {"CfgVehicles/Hostile.maxSpeed = 1e999 is no finite number (0 to 5000), 0 is used",
        "CfgVehicles/Hostile.armor = -200 is out of bounds",
        "CfgVehicles/Hostile.fuelCapacity = -50 is out of bounds",
        "CfgVehicles/Hostile.fuelConsumptionRate = nan is no finite number",
        "CfgVehicles/Wide.maxSpeed = 99999999999 is out of bounds",
        "CfgVehicles/Wide.armor = thick is no number"}) {
    EXPECT_TRUE(Logged(line)) << line;
  }
}

// --- the economy lifetime --------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, TheLifetimeCountdownAnswersTwoOnceThenOne) {
  struct Case {
    const char* what;
    bool linked;
    float lifetime;
    std::vector<int32_t> answers;  // per 10 s step
  };
  // With 30 s the steps leave 20, 10 and 0, and reaching 0 exactly already answers 2. With 25 s
  // they leave 15 and 5, and the third step passes zero. The 2 comes with a stored lifetime of -1,
  // which answers 1 from then on. A lifetime of 0 means no countdown, so it must not be read as
  // run out.
  const Case cases[] = {
      {"no record", false, 0.0f, {0, 0, 0, 0}},
      {"30 s", true, 30.0f, {0, 0, 2, 1, 1}},
      {"25 s", true, 25.0f, {0, 0, 2, 1}},
      {"not running", true, 0.0f, {0, 0}},
      {"depleted before", true, -1.0f, {1, 1}},
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make("Crate");
    if (c.linked) entity->EnsureEconomyLink().lifetime = c.lifetime;
    std::vector<int32_t> answers;
    for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(entity->DepleteLifetime(10.0f));
    EXPECT_EQ(answers, c.answers) << c.what;
    if (c.linked && c.lifetime > 0.0f) {
      EXPECT_FLOAT_EQ(entity->EconomyLinkIfAny()->lifetime, -1.0f) << c.what;
    }
  }
}

// --- needs and camouflage --------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, TheFuelNeedIsTheMissingShareOfACapacityAndNoneWhenDeadOrWithout) {
  struct Case {
    const char* className;
    float fuel;
    bool dead;
    float need;
  };
  // The need is (capacity - fuel) / capacity: 25 of 100 gives 0.75. Crate sets no fuelCapacity, so
  // its case covers a capacity of 0 as the divisor. The last case repeats 25 of 100 on a dead
  // entity, so its 0 comes from death alone.
  const Case cases[] = {{"Crate", 0.0f, false, 0.0f}, {"Tank", 25.0f, false, 0.75f}, {"Tank", 100.0f, false, 0.0f},
                        {"Tank", 25.0f, true, 0.0f}};
  for (const Case& c : cases) {
    const Ref<FuelledEntity> entity = Make<FuelledEntity>(c.className);
    entity->fuel = c.fuel;
    entity->SetDead(c.dead);
    EXPECT_FLOAT_EQ(entity->NeedFuel(), c.need) << c.className << " " << c.fuel;
  }
  const Ref<EntityAI> plain = Make("Crate");
  EXPECT_FLOAT_EQ(plain->NeedHeal(), 0.0f) << "no AI unit controls a plain entity";
  // Starting values other than the expected 0 and 1 show that the call writes both.
  float volume = -1.0f;
  float frequency = -1.0f;
  plain->GetSoundParameters(volume, frequency);
  EXPECT_FLOAT_EQ(volume, 0.0f) << "a plain entity makes no sound of its own";
  EXPECT_FLOAT_EQ(frequency, 1.0f);
}

TEST_F(EntityAIOperationsTest, WithoutAShapeAnyMovementShowsEightTimesTheCamouflage) {
  struct Case {
    float forwardSpeed;
    float camouflage;
  };
  // Crate has camouflage = 2, so moving gives 2 * 8 = 16. Speeds of 1 and -0.5 give the same 16:
  // neither size nor direction counts, just that the speed is not zero.
  for (const Case c : {Case{0.0f, 2.0f}, Case{1.0f, 16.0f}, Case{-0.5f, 16.0f}}) {
    const Ref<EntityAI> entity = Make("Crate");
    entity->CurrentState().SetModelSpeed(Vector3(0.0f, 0.0f, c.forwardSpeed));
    EXPECT_FLOAT_EQ(entity->VisibleCamouflage(), c.camouflage) << c.forwardSpeed;
  }
}

// --- crafting --------------------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, ARecipeTheBankLacksFailsOnEverySideAndAKnownOneIsCheckedOrAskedFor) {
  // Knows one recipe name, lets the test choose the outcome through holds, and counts the server's
  // checks apart from the client's requests.
  class OneRecipe final : public EntityRecipeBank {
   public:
    bool HasRecipe(const char* name) const override { return std::string(name) == "Sharpen"; }
    bool CheckAndApply(const char*, EntityAI*, EntityAI*, EntityAI*) override {
      ++checked;
      return holds;
    }
    void RequestFromServer(const char*, EntityAI*, EntityAI*, EntityAI*) override { ++requested; }
    bool holds = false;
    int checked = 0;
    int requested = 0;
  };
  const Ref<EntityAI> entity = Make("Crate");
  for (const bool server : {true, false}) {
    network_.server = server;
    EXPECT_FALSE(entity->PerformRecipe(entity.Get(), "Sharpen", nullptr, nullptr)) << "no bank, server " << server;
  }
  OneRecipe recipes;
  InstallEntityRecipeBank(&recipes);
  for (const bool server : {true, false}) {
    network_.server = server;
    // An unknown name stops at HasRecipe on both sides; the counts below would be higher if it
    // went on to a check or a request.
    EXPECT_FALSE(entity->PerformRecipe(entity.Get(), "Whittle", nullptr, nullptr)) << server;
  }
  network_.server = true;
  EXPECT_FALSE(entity->PerformRecipe(entity.Get(), "Sharpen", nullptr, nullptr));
  recipes.holds = true;
  EXPECT_TRUE(entity->PerformRecipe(entity.Get(), "Sharpen", nullptr, nullptr));
  EXPECT_EQ(recipes.checked, 2);
  network_.server = false;
  // On a client true means that the request went out, not that the recipe was carried out.
  EXPECT_TRUE(entity->PerformRecipe(entity.Get(), "Sharpen", nullptr, nullptr));
  EXPECT_EQ(recipes.requested, 1);
  EXPECT_EQ(recipes.checked, 2) << "a client only asks";
}

// --- noise and damage ------------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, TheNoiseAtAPointIsTheLoudestSourceThatReachesIt) {
  const Ref<EntityAI> entity = Make("Crate");
  const NoiseTemplate near{4.0f, 5.0f};
  const NoiseTemplate far{1.0f, 20.0f};
  EXPECT_FLOAT_EQ(entity->NoiseAt(Vector3(1.0f, 0.0f, 0.0f)), 0.0f) << "no sources";
  entity->AddSoundNoise(&near);
  entity->AddSoundNoise(&far);
  struct Case {
    float distance;
    float noise;
  };
  // Each source fades in a straight line from its first number to 0 at the distance in its second.
  // At 2.5 near gives 4 * (1 - 2.5 / 5) = 2 and beats far's 0.875. At 4.5 near is down to 0.4 and
  // far leads with 1 - 4.5 / 20 = 0.775, where a sum would give 1.175.
  for (const Case c : {Case{0.0f, 4.0f}, Case{2.5f, 2.0f}, Case{4.5f, 0.775f}, Case{10.0f, 0.5f}, Case{20.0f, 0.0f}}) {
    EXPECT_NEAR(entity->NoiseAt(entity->GetVisualState().Position() + Vector3(0.0f, 0.0f, c.distance)), c.noise, 1e-5f)
        << c.distance;
  }
}

// LocalDamage queues one event with the object world and leaves the damage alone, so a caller that
// reads GetDamage right after it still gets the old value.
TEST_F(EntityAIOperationsTest, LocalDamageShowsOnlyAfterThePostponedEvents) {
  const Ref<EntityAI> entity = Make("Crate");
  entity->LocalDamage(Vector3(0.0f, 0.0f, 0.0f), 5.0f, 1.0f);
  EXPECT_FLOAT_EQ(entity->GetDamage(), 0.0f);
  ASSERT_EQ(objects_.queued.size(), 1u);
  objects_.RunPostponed();
  EXPECT_GT(entity->GetDamage(), 0.0f);
}

// --- world statistics ------------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, ContentsAreReportedUnderTheCodesTheirPlaceTakes) {
  class Holder final : public EntityAI {
   public:
    using EntityAI::EntityAI;
    void Attach(EntityAI& item) { MutableAttachments().push_back({0, Ref<EntityAI>(&item)}); }
  };
  class Counted final : public EntityContentStatistics {
   public:
    // Keeps the order of the calls, so the comparison below also fixes cargo before attachments.
    void Record(const EntityAI& item, int32_t code) override { records.emplace_back(&item, code); }
    std::vector<std::pair<const EntityAI*, int32_t>> records;
  };
  const Ref<Holder> holder = Make<Holder>("Pouch");
  const Ref<EntityAI> carried = Make("Crate");
  const Ref<EntityAI> attached = Make("Crate");
  ASSERT_TRUE(holder->AddEntityInCargo(*carried));
  holder->Attach(*attached);
  Counted counted;
  InstallEntityContentStatistics(&counted);
  struct Case {
    int32_t code;
    int32_t cargo;
    int32_t attachment;
  };
  // For 7, 11, 15 and 19 the cargo code is the given code minus 2 and the attachment code is it
  // minus 1. Code 1 breaks that pattern with 2 and 3, so one subtraction cannot replace the
  // mapping.
  for (const Case c : {Case{7, 5, 6}, Case{11, 9, 10}, Case{15, 13, 14}, Case{19, 17, 18}, Case{1, 2, 3}}) {
    counted.records.clear();
    holder->RecordContentStatistics(c.code);
    const std::vector<std::pair<const EntityAI*, int32_t>> expected{{carried.Get(), c.cargo},
                                                                   {attached.Get(), c.attachment}};
    EXPECT_EQ(counted.records, expected) << c.code;
  }
  counted.records.clear();
  Make("Crate")->RecordContentStatistics(7);
  EXPECT_TRUE(counted.records.empty()) << "nothing held, nothing reported";
  // counted is local and the fixture does not clear this hook, so it is removed before the test
  // returns.
  InstallEntityContentStatistics(nullptr);
}

// --- resource variables ----------------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, OnlyNumericResourcesTheClassNamesBecomeVariables) {
  const Ref<EntityAI> crate = Make("Crate");
  // Of the five elements in the list two become variables: label is text, none has no entry in
  // Resources, and the bare 5 is not a name. The load still answers true, so its result does not
  // tell how many were set.
  EXPECT_TRUE(crate->LoadTooltipResources());
  GameValue value;
  ASSERT_TRUE(crate->Variables().VarGet("power", value));
  EXPECT_FLOAT_EQ(value.GetScalar(), 7.0f);
  ASSERT_TRUE(crate->Variables().VarGet("count", value));
  EXPECT_FLOAT_EQ(value.GetScalar(), 3.0f);
  EXPECT_FALSE(crate->Variables().VarGet("label", value)) << "a text entry is not an amount";
  EXPECT_FALSE(crate->Variables().VarGet("none", value)) << "the missing entry sets nothing";
  EXPECT_FALSE(Make("Bare")->LoadTooltipResources()) << "no Resources class";
  EXPECT_FALSE(Make("Tank")->LoadTooltipResources()) << "no tooltipResources";
}

// --- the collision box and mass --------------------------------------------------------------------

TEST_F(EntityAIOperationsTest, TheStoredCollisionBoxCountsOnlyWithNeitherCornerZero) {
  struct Case {
    Vector3 minimum;
    Vector3 maximum;
    bool stored;
  };
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  // A corner at the origin counts as no stored box, so a box with one corner exactly there is
  // treated as unset too. Such a case falls back to the object's own computation, and the call
  // answers false.
  const Case cases[] = {{Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f), true},
                        {zero, Vector3(1.0f, 2.0f, 3.0f), false},
                        {Vector3(-1.0f, -2.0f, -3.0f), zero, false}};
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make("Crate");
    entity->SetCollisionBox(c.minimum, c.maximum);
    ObjectBox box{};
    // Without a model the object's computation has no box to give.
    EXPECT_EQ(entity->GetCollisionBox(box), c.stored);
    if (c.stored) {
      EXPECT_EQ(box[0], c.minimum);
      EXPECT_EQ(box[1], c.maximum);
    }
  }
  const Ref<EntityAI> modelless = Make("Crate");
  EXPECT_FLOAT_EQ(modelless->GetMass(), 0.0f);
  // The inverse is not 1 / mass here: a mass of 0 goes with a finite inverse of 1.
  EXPECT_FLOAT_EQ(modelless->GetInvMass(), 1.0f);
}

}  // namespace entity_ai_operations_test
