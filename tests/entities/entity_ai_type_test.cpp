// The configuration of inventory entity types: their keys, the derived
// values, the attachment slots with their inventory information, the
// limits on what a class may declare, and the proxy cargos of the view
// geometry.

#include "entities/entity_ai_type.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "entities/proxy_types.h"
#include "entities/weapons_state.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

using entities_test::BankTest;

// Knows "back" (3) and "feet" (4), in any case.
class BackAndFeetSlots final : public InventorySlotTable {
 public:
  // Answers -1 for a name it does not know. The known ids differ from 0, which lets the tests tell
  // a found slot from a blank attachment name.
  int32_t FindSlot(const char* name) const override {
    if (strcasecmp(name, "back") == 0) return 3;
    if (strcasecmp(name, "feet") == 0) return 4;
    return -1;
  }
};

// Every class named "Rifle..." is a weapon, "Mag..." a magazine.
class NamedWeapons final : public WeaponItems {
 public:
  // Keeps a reference to the bank, so the bank must outlive this object.
  explicit NamedWeapons(VehicleTypeBank& bank) : bank_(bank) {}
  Ref<EntityType> FindWeaponType(const char* name) const override { return Named(name, "Rifle"); }
  Ref<EntityType> FindMagazineType(const char* name) const override { return Named(name, "Mag"); }

 private:
  // The prefix is compared with its case, unlike the slot names above. A name without it gives an
  // empty reference and never reaches the bank; "RifleA" is passed on whole, not cut after the
  // prefix.
  Ref<EntityType> Named(const char* name, const char* prefix) const {
    if (std::strncmp(name, prefix, std::strlen(prefix)) != 0) return Ref<EntityType>();
    return Ref<EntityType>(bank_.New(name));
  }
  VehicleTypeBank& bank_;
};

// Feet leaves out its priority and has an empty icon, so it shows the default priority. The text
// is a raw string, so the backslash in the icon path stands for itself.
constexpr const char* kInventorySlots = R"(
class CfgInventorySlots {
  class Back { displayName = "Back"; icon = "slots\back"; priority = 7; };
  class Feet { displayName = "Shoes"; icon = ""; };
};
)";

// Gives each test a slot table and a way to build one type from a few lines of configuration.
class EntityAITypeTest : public BankTest {
 protected:
  EntityAITypeTest() { InstallInventorySlots(&slots_); }
  // The body runs before the members are destroyed, so the slot table and the parsed files still
  // exist while the cached types are released. The weapon lookup is reset here too, for the test
  // that installs one.
  ~EntityAITypeTest() override {
    InstallInventorySlots(nullptr);
    InstallWeaponItems(nullptr);
    bank_.ReleaseCache();
    bank_.Clear();
  }
  // The type of a scripted class with these members, in a configuration
  // that also has the inventory slots.
  Ref<EntityAIType> TypeOf(const std::string& members, const std::string& extra = "") {
    // Forgets earlier log lines, so a Logged check after this call speaks of this type alone.
    recorder_.Clear();
    // Each call parses into a file of its own, and the earlier files stay, because types returned
    // before may still refer to them.
    ParamFile& config = files_.emplace_back();
    entities_test::ParseConfig(config, std::string(kInventorySlots) + extra +
                                           "class CfgVehicles { class Probe { scope = 2; simulation = \"scripted\"; "
                                           "model = \"\"; " +
                                           members + " }; };");
    // Each call defines a class with the same name, Probe, so the bank is emptied before it gets
    // the new configuration.
    bank_.Clear();
    bank_.SetConfig(&config);
    Ref<EntityType> type(bank_.New("Probe"));
    // The "scripted" simulation must lead to an EntityAIType. If it does not, the cast gives null,
    // this check fails and the caller gets an empty reference.
    EXPECT_NE(dynamic_cast<EntityAIType*>(type.Get()), nullptr) << members;
    return Ref<EntityAIType>(dynamic_cast<EntityAIType*>(type.Get()));
  }

  BackAndFeetSlots slots_;
  // A deque keeps references to its elements valid when one is added at the end; a vector could
  // move the files while types still refer to them.
  std::deque<ParamFile> files_;
};

// The short name falls back to the long one when it is missing or empty. A size counts only with
// exactly two numbers: {2, 3} gives 2 by 3, while {5} and {2, 3, 4} both fall back to 1 by 1.
TEST_F(EntityAITypeTest, NamesAndItemSize) {
  struct Case {
    const char* members;
    const char* shortName;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {R"(displayName = "Long name";)", "Long name", 1, 1},
      {R"(displayName = "Long name"; displayNameShort = "";)", "Long name", 1, 1},
      {R"(displayName = "Long name"; displayNameShort = "Short";)", "Short", 1, 1},
      {R"(displayName = "A"; itemSize[] = {5};)", "A", 1, 1},
      {R"(displayName = "A"; itemSize[] = {2, 3};)", "A", 2, 3},
      {R"(displayName = "A"; itemSize[] = {2, 3, 4};)", "A", 1, 1},
  };
  for (const Case& c : cases) {
    const Ref<EntityAIType> type = TypeOf(c.members);
    ASSERT_TRUE(type);
    EXPECT_STREQ(type->Texts().displayNameShort.CStr(), c.shortName) << c.members;
    EXPECT_EQ(type->Inventory().itemWidth, c.width) << c.members;
    EXPECT_EQ(type->Inventory().itemHeight, c.height) << c.members;
  }
}

TEST_F(EntityAITypeTest, InventorySlotsAndAttachments) {
  struct Case {
    const char* members;
    std::vector<int32_t> slots;
  };
  // A type without a slot has one entry of -1, not an empty list. An unknown name keeps its place
  // as -1, so "back", "Pocket", "FEET" become 3, -1, 4.
  const Case cases[] = {
      {"", {-1}},
      {R"(inventorySlot = "";)", {-1}},
      {R"(inventorySlot[] = {};)", {-1}},
      {R"(inventorySlot = "Feet";)", {4}},
      {R"(inventorySlot[] = {"back", "Pocket", "FEET"};)", {3, -1, 4}},
  };
  for (const Case& c : cases) {
    const Ref<EntityAIType> type = TypeOf(c.members);
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < type->GetInventorySlotCount(); ++i) slots.push_back(type->GetInventorySlot(i));
    EXPECT_EQ(slots, c.slots) << c.members;
    // Asks for the last slot of the case. In the first three cases that is -1, so a type without a
    // slot answers true for -1.
    EXPECT_EQ(type->HasInventorySlot(c.slots.back()), true) << c.members;
  }

  // Mixes known, blank, very short and unknown names, since each kind leads to a different slot
  // id.
  const Ref<EntityAIType> type = TypeOf(R"(attachments[] = {"Back", "", "Abc", "Feet", "Pocket"};)");
  const std::vector<AttachmentSlotInfo>& slots = type->Inventory().attachments;
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_EQ(slots[0].slotId, 3);
  EXPECT_EQ(slots[0].priority, 7);
  EXPECT_STREQ(slots[0].displayName.CStr(), "Back");
  EXPECT_STREQ(slots[0].iconName.CStr(), "slots\\back");
  EXPECT_TRUE(slots[0].icon);
  // Positions 1 and 2 hold the names "" and "Abc". The slot table would answer -1 for both, so an
  // id of 0 shows that they are settled without it.
  for (const size_t zero : {1u, 2u}) {
    EXPECT_EQ(slots[zero].slotId, 0) << zero;
    EXPECT_EQ(slots[zero].priority, 0) << zero;
    EXPECT_TRUE(slots[zero].displayName.IsEmpty()) << zero;
  }
  EXPECT_EQ(slots[3].priority, 128) << "a slot class without a priority";
  EXPECT_STREQ(slots[3].displayName.CStr(), "Shoes");
  // "Pocket" goes to the slot table, which does not know it. The entry stays in the list and shows
  // its own name, since there is no slot class to take a display name from.
  EXPECT_EQ(slots[4].slotId, -1);
  EXPECT_EQ(slots[4].priority, 0) << "a slot CfgInventorySlots lacks";
  EXPECT_STREQ(slots[4].displayName.CStr(), "Pocket");
  // A slot without a class is accepted quietly; a log line for it would be an error.
  EXPECT_FALSE(Logged("CfgInventorySlots.Pocket"));
}

TEST_F(EntityAITypeTest, DerivedValues) {
  // Zeros would make the inverses divide by zero and the logarithm minus infinity. The type stores
  // large finite values instead: 1e10 for each inverse and 25 for the logarithm of the armour.
  const Ref<EntityAIType> zero = TypeOf("armor = 0; maxSpeed = 0; formationTime = 0; HeadAimDown = 10; nightVision = 1;");
  EXPECT_FLOAT_EQ(zero->Values().invArmor, 1e10f);
  EXPECT_FLOAT_EQ(zero->Values().logArmor, 25.0f);
  EXPECT_FLOAT_EQ(zero->Values().invMaxSpeed, 1e10f);
  EXPECT_FLOAT_EQ(zero->Values().invFormationTime, 1e10f);
  // The key gives 10 degrees downward as a positive number. It is stored in radians with the sign
  // turned: 10 × π / 180 is about 0.1745.
  EXPECT_NEAR(zero->Values().headAimDown, -0.1745f, 1e-4f);
  EXPECT_FALSE(zero->Sensors().nightVision);

  // Ordinary values take the plain path: 1/20 is 0.05 and 1/4 is 0.25. The speed is given in km/h,
  // so 36 is 10 m/s and its inverse is 0.1.
  const Ref<EntityAIType> fast = TypeOf("armor = 20; maxSpeed = 36; formationTime = 4; brakeDistance = 3; precision = 5;");
  EXPECT_FLOAT_EQ(fast->GetArmor(), 20.0f);
  EXPECT_FLOAT_EQ(fast->Values().invArmor, 0.05f);
  EXPECT_FLOAT_EQ(fast->Values().logArmor, std::log(20.0f));
  EXPECT_FLOAT_EQ(fast->Values().invMaxSpeed, 0.1f);
  EXPECT_FLOAT_EQ(fast->Values().invFormationTime, 0.25f);
  // The answer equals the precision of 5 here, not the shorter brake distance of 3.
  EXPECT_FLOAT_EQ(fast->GetStoppingDistance(), 5.0f);
  EXPECT_TRUE(Logged("No entry")) << "the required keys the class lacks are reported";
}

TEST_F(EntityAITypeTest, InfraredScanRange) {
  // With irScanRange alone the range does not depend on the view distance: 100, 500 and 3000 all
  // give 500.
  const Ref<EntityAIType> fixed = TypeOf("irScanRange = 500;");
  EXPECT_FLOAT_EQ(fixed->Sensors().irScanToEyeFactor, 1.0f);
  for (const float view : {100.0f, 500.0f, 3000.0f}) EXPECT_FLOAT_EQ(fixed->GetIRScanRange(view), 500.0f) << view;
  // The view distance is multiplied by the factor and then limited. 30 gives 60, raised to 100;
  // 300 gives 600, kept; 3000 gives 6000, cut to 900.
  const Ref<EntityAIType> ranged = TypeOf("irScanToEyeFactor = 2; irScanRangeMin = 100; irScanRangeMax = 900;");
  EXPECT_FLOAT_EQ(ranged->GetIRScanRange(30.0f), 100.0f);
  EXPECT_FLOAT_EQ(ranged->GetIRScanRange(300.0f), 600.0f);
  EXPECT_FLOAT_EQ(ranged->GetIRScanRange(3000.0f), 900.0f);
  // The minimum lies above the maximum. 500 is raised to 800 and then cut to 200, which shows that
  // the maximum is applied last.
  const Ref<EntityAIType> crossed = TypeOf("irScanToEyeFactor = 1; irScanRangeMin = 800; irScanRangeMax = 200;");
  EXPECT_FLOAT_EQ(crossed->GetIRScanRange(500.0f), 200.0f) << "the maximum wins";
}

TEST_F(EntityAITypeTest, SynchronizedVariablesAndTheirLimit) {
  struct Case {
    std::string members;
    size_t kept;
    const char* line;
  };
  std::string many = "synchronizedVariables[] = {";
  // Writes 257 pairs as one flat list, "V0", 1, "V1", 1 and so on, one pair more than the type
  // keeps.
  for (int i = 0; i < 257; ++i) many += (i > 0 ? ", \"V" : "\"V") + std::to_string(i) + "\", 1";
  many += "};";
  // Names and values alternate in one array, so an odd length cannot be split into pairs and
  // nothing is kept, not even the complete first pair. Too many pairs are cut to the first 256
  // instead of being refused.
  const Case cases[] = {
      {R"(synchronizedVariables[] = {"Alpha", 1, "beta", 2.5};)", 2, nullptr},
      {R"(synchronizedVariables[] = {"a", 1, "b"};)", 0, "Wrong size of synchronizedVariables: 3 in class 'Probe'"},
      {many, 256, "synchronizedVariables of class 'Probe' has 257 pairs"},
  };
  for (const Case& c : cases) {
    const Ref<EntityAIType> type = TypeOf(c.members);
    EXPECT_EQ(type->SynchronizedVariables().size(), c.kept) << c.members.substr(0, 60);
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line)) << c.line;
    } else {
      EXPECT_FALSE(Logged("synchronizedVariables:"));
    }
  }
  const Ref<EntityAIType> pairs = TypeOf(R"(synchronizedVariables[] = {"Alpha", 1, "beta", 2.5};)");
  // Names are stored in lower case, so "Alpha" must be looked up as "alpha".
  EXPECT_STREQ(pairs->SynchronizedVariables()[0].name.CStr(), "alpha");
  EXPECT_FLOAT_EQ(pairs->SynchronizedVariables()[1].value, 2.5f);
}

TEST_F(EntityAITypeTest, AttachmentSlotsAreLimited) {
  std::string names = "attachments[] = {";
  // Repeats one slot name 300 times. Repeats are not merged, so each counts towards the limit of
  // 256.
  for (int i = 0; i < 300; ++i) names += (i > 0 ? ", \"Back\"" : "\"Back\"");
  names += "};";
  const Ref<EntityAIType> type = TypeOf(names);
  EXPECT_EQ(type->Inventory().attachments.size(), 256u);
  EXPECT_TRUE(Logged("attachments of class 'Probe' names 300 slots, at most 256 are kept"));
}

TEST_F(EntityAITypeTest, TextsListsConditionsAndWeapons) {
  NamedWeapons weapons(bank_);
  // Installed before the type is made, so that its weapon and magazine names can be resolved
  // through this lookup.
  InstallWeaponItems(&weapons);
  // "Bogus" has neither prefix and so resolves to nothing. RifleA and MagA are also defined as
  // classes in the extra text, because the lookup makes their types through the bank.
  const Ref<EntityAIType> type = TypeOf(
      R"(storeVariables[] = {"Fuel", "OWNER"};
      speechSingular[] = {"a", "crate"};
      class SpeechVariants { class Cz { speechSingular[] = {"x"}; speechPlural[] = {}; };
                             class De { speechSingular[] = {"y"}; speechPlural[] = {}; }; };
      unitInfoType = "Rsc";
      clothingType = "Top"; armAction = "Disarm_Mine"; assembleInfo = 1;
      attachmentCondition = "true"; handheld = "";
      class TransportWeapons { class A { weapon = "RifleA"; count = 2; }; class B { weapon = "Bogus"; count = 3; }; };
      class TransportMagazines { class A { magazine = "MagA"; count = 5; }; };
      weapons[] = {"RifleA", "Bogus"}; magazines[] = {"MagA"};
      class ViewPilot { initAngleY = 0; minAngleY = -90; maxAngleY = 90; initAngleX = 0; minAngleX = -10;
        maxAngleX = 10; initFov = 0.7; minFov = 0.4; maxFov = 0.9; };
      class PilotSpec { showHeadPhones = 1; };
      agentTasks[] = {"Flee"};)",
      R"(class CfgNonAIVehicles { class RifleA { simulation = "alwaysshow"; model = ""; };
                                 class MagA { simulation = "alwaysshow"; model = ""; }; };)");
  EXPECT_STREQ(type->StoreVariables()[0].CStr(), "fuel");
  EXPECT_STREQ(type->StoreVariables()[1].CStr(), "owner");
  EXPECT_EQ(type->Texts().speechSingular.Size(), 2);
  ASSERT_EQ(type->Texts().speechVariants.size(), 2u);
  // Variants are found by class name in any case and answered as a position in declaration order;
  // -1 means there is no such variant.
  EXPECT_EQ(type->FindSpeechVariant("cz"), 0);
  EXPECT_EQ(type->FindSpeechVariant("DE"), 1);
  EXPECT_EQ(type->FindSpeechVariant("en"), -1);
  // A single string is accepted where a list is possible and becomes a list of one.
  ASSERT_EQ(type->Sensors().unitInfoTypes.Size(), 1);
  EXPECT_GE(type->Inventory().clothingType, 0);
  EXPECT_STREQ(type->Inventory().armAction.CStr(), "disarm_mine");
  // The class gives no name of its own for this, so the class name is used.
  EXPECT_STREQ(type->Inventory().interactName.CStr(), "Probe");
  EXPECT_TRUE(Logged("assembleInfo no longer supported (in "));
  // A condition with text ends up with code, while one given as an empty string stays empty.
  EXPECT_GT(type->Inventory().conditions.attachmentCondition.code.Size(), 0);
  EXPECT_TRUE(type->Inventory().conditions.handheld.IsEmpty());
  // A transport entry with an unknown weapon keeps its place, with a null type, so code that walks
  // this list must check the type.
  ASSERT_EQ(type->TransportWeapons().size(), 2u);
  EXPECT_TRUE(type->TransportWeapons()[0].type);
  EXPECT_EQ(type->TransportWeapons()[0].count, 2);
  EXPECT_FALSE(type->TransportWeapons()[1].type) << "a name that is no weapon links nothing";
  EXPECT_EQ(type->TransportMagazines()[0].count, 5);
  // Here the unknown name is dropped: two names are given and one is kept, unlike in the transport
  // list.
  EXPECT_EQ(type->Weapons().size(), 1u);
  EXPECT_EQ(type->Magazines().size(), 1u);
  EXPECT_FLOAT_EQ(type->ViewPilot().maxAngleY, 90.0f);
  EXPECT_TRUE(type->Values().showHeadPhones);
  EXPECT_EQ(type->AgentTasks().Size(), 1);
  // An empty name is the "no clothing" case and gives -1, where a named type gives 0 or more.
  const Ref<EntityAIType> none = TypeOf("clothingType = \"\";");
  EXPECT_EQ(none->Inventory().clothingType, -1);
}

TEST_F(EntityAITypeTest, AnObserverRecognisesTheTypeItsAccuracyReaches) {
  // Accuracy rises along the chain: 0.5 for Base, 2 for Mid and 4 for Leaf.
  UseConfig(R"(class CfgVehicles {
  class Base { scope = 0; simulation = "scripted"; model = ""; accuracy = 0.5; };
  class Mid : Base { accuracy = 2; };
  class Leaf : Mid { scope = 2; accuracy = 4; };
};)");
  const Ref<EntityType> leaf(bank_.New("Leaf"));
  auto* const type = dynamic_cast<EntityAIType*>(leaf.Get());
  ASSERT_NE(type, nullptr);
  struct Case {
    float accuracy;
    const char* recognised;
  };
  // The search starts at Leaf and moves to the base until the observer's accuracy is above the
  // type's own. Exactly 4 is not enough for Leaf and gives Mid; 1 is below Mid's 2 and gives Base.
  // 0.1 is below even Base's 0.5, but there is no further base, so Base is the answer.
  for (const Case c : {Case{5.0f, "Leaf"}, Case{4.0f, "Mid"}, Case{3.0f, "Mid"}, Case{1.0f, "Base"}, Case{0.1f, "Base"}}) {
    EXPECT_STREQ(type->TypeAtAccuracy(c.accuracy)->GetClassName().CStr(), c.recognised) << c.accuracy;
  }
}

TEST(DisplayUnitsTest, ConversionsByUnitOption) {
  // The unit is an output that each call overwrites; this first value is merely a start.
  DisplayUnit unit = DisplayUnit::Metres;
  // Option 2 picks the unit by distance: 1609 m is shown in miles, just under 1, while 100 m is
  // shown in feet.
  EXPECT_FLOAT_EQ(ConvertDistanceForDisplay(1609.0f, 2, unit), 1609.0f * 0.0006213712f);
  EXPECT_EQ(unit, DisplayUnit::Miles);
  EXPECT_FLOAT_EQ(ConvertDistanceForDisplay(100.0f, 2, unit), 328.083f);
  EXPECT_EQ(unit, DisplayUnit::Feet);
  // Option 0 stays in metres even at 1000, whereas option 1 turns 1500 m into 1.5 km.
  EXPECT_FLOAT_EQ(ConvertDistanceForDisplay(1000.0f, 0, unit), 1000.0f);
  EXPECT_EQ(unit, DisplayUnit::Metres);
  EXPECT_FLOAT_EQ(ConvertDistanceForDisplay(1500.0f, 1, unit), 1.5f);
  EXPECT_EQ(unit, DisplayUnit::Kilometres);
  // Speeds come in as metres per second: 10 is about 22.37 miles per hour, or 36 km/h.
  EXPECT_FLOAT_EQ(ConvertSpeedForDisplay(10.0f, 2), 22.369363f);
  EXPECT_FLOAT_EQ(ConvertSpeedForDisplay(10.0f, 1), 36.0f);
  EXPECT_FLOAT_EQ(ConvertLengthForDisplay(2.0f, 2), 6.56166f);
  // Option 1 is metric for distance and speed, but already switches the climb rate: 2 becomes
  // 3.937.
  EXPECT_FLOAT_EQ(ConvertClimbRateForDisplay(2.0f, 1), 3.937f) << "any option above 0";
  EXPECT_FLOAT_EQ(ConvertClimbRateForDisplay(2.0f, 0), 2.0f);
}

// A view geometry with two cargo proxies and one whose cargo is empty.
constexpr const char* kCarrierModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "component01"}],
     "mass": 10.0},
    {"resolution": "viewgeometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "component01"}],
     "proxies": [
       {"name": "parts\\trunk", "id": 1, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
       {"name": "parts\\empty", "id": 2, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
       {"name": "parts\\glovebox", "id": 3, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]}
  ]
})";

class ProxyCargoTest : public entities_test::TypeModelTest {};

TEST_F(ProxyCargoTest, TheViewGeometryListsItsCargoProxiesInOrder) {
  // The model is entered under the path that the Carrier class names. This must come before the
  // type is bound, or there would be no shape to read the proxies from.
  ASSERT_NE(EnterModel("vehicles\\carrier", kCarrierModel), nullptr);
  UseConfig(R"(
class CfgVehicles { class Carrier { scope = 2; simulation = "scripted"; model = "vehicles\carrier"; }; };
class CfgNonAIVehicles {
  class Proxytrunk { simulation = "alwaysshow"; model = ""; proxyDisplayName = "Trunk";
    class Cargo { itemsCargoSize[] = {6, 4}; }; };
  class Proxyempty { simulation = "alwaysshow"; model = ""; proxyDisplayName = "Empty";
    class Cargo { itemsCargoSize[] = {0, 4}; }; };
  class Proxyglovebox { simulation = "alwaysshow"; model = ""; proxyDisplayName = "Glovebox";
    class Cargo { itemsCargoSize[] = {2, 1}; }; };
};)");
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Carrier"));
  ASSERT_NE(type, nullptr);
  // This and the next checks make sure the model itself has a view geometry with three proxies, so
  // a wrong cargo list below cannot be blamed on the model.
  ASSERT_GE(type->GetShape()->viewGeometryLevel, 0);
  const int32_t view = type->GetShape()->viewGeometryLevel;
  ASSERT_NE(type->GetShape()->LevelShape(view), nullptr);
  ASSERT_EQ(type->GetShape()->LevelShape(view)->proxies.Size(), 3);
  // A proxy finds its type through the last part of its path: "parts\trunk" belongs to the class
  // Proxytrunk.
  ASSERT_NE(type->FindProxyType("parts\\trunk"), nullptr);
  const std::vector<ProxyCargoPlace>& places = type->ProxyCargoPlaces();
  // The middle proxy has a cargo of 0 by 4, which holds no cell, so it is left out and two of the
  // three remain.
  ASSERT_EQ(places.size(), 2u);
  EXPECT_STREQ(places[0].displayName.CStr(), "Trunk");
  EXPECT_EQ(places[0].proxyIndex, 0);
  EXPECT_STREQ(places[1].displayName.CStr(), "Glovebox");
  // The proxyIndex counts in the level's own proxy list, so the gap left by the empty cargo stays
  // visible: 0 and 2.
  EXPECT_EQ(places[1].proxyIndex, 2);
  ASSERT_NE(type->ProxyCargo(1), nullptr);
  // ProxyCargo counts in the filtered list instead. Position 1 is the glovebox, 2 wide, and
  // position 2 is past the end and gives null. Mixing up the two kinds of index would reach the
  // wrong cargo.
  EXPECT_EQ(type->ProxyCargo(1)->width, 2);
  EXPECT_EQ(type->ProxyCargo(2), nullptr);
}

// A type named "Static" (in any case) or deriving from it is of the static
// kind; a base chain that loops, as a mod's update can make one, ends.
class NamedAIType final : public EntityAIType {
 public:
  // Has no configuration entry; the class name and the parent set later are all that the static
  // check gets to work with.
  explicit NamedAIType(const char* name) : EntityAIType(ParamEntryPtr()) { SetClassName(name); }
};

TEST(EntityAITypeStaticKindTest, TheTypeOrABaseNamedStaticMakesItStaticAndALoopOfBasesEnds) {
  const Ref<EntityAIType> root(new NamedAIType("static"));
  const Ref<EntityAIType> house(new NamedAIType("House"));
  const Ref<EntityAIType> small(new NamedAIType("House_Small"));
  // Builds the chain House_Small, House, static, so the answer for the smallest type depends on a
  // base two steps up.
  house->SetParentType(root.Get());
  small->SetParentType(house.Get());
  EXPECT_TRUE(small->IsStaticKind());
  // A repeated question must give the same answer as the first.
  EXPECT_TRUE(small->IsStaticKind()) << "asked again";
  EXPECT_TRUE(root->IsStaticKind());
  const Ref<EntityAIType> item(new NamedAIType("Apple"));
  EXPECT_FALSE(item->IsStaticKind());

  const Ref<EntityAIType> first(new NamedAIType("LoopA"));
  const Ref<EntityAIType> second(new NamedAIType("LoopB"));
  first->SetParentType(second.Get());
  second->SetParentType(first.Get());
  // Each type is the other's base and neither is named Static, so a walk that just waited for the
  // end of the chain would never return.
  EXPECT_FALSE(first->IsStaticKind());
  // Opens the loop before the two types are released.
  second->SetParentType(nullptr);
}

}  // namespace
