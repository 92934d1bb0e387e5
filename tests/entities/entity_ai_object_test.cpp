// The inventory entity as its type makes it and as it goes: cargos from
// the type, the texture and material lists, the damage source record, the
// time of destruction, the destruction callbacks and what it releases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/economy_link.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/type_model_fixtures.h"

namespace entity_ai_object_test {

// Plain has no itemsCargoSize and so no cargo. Painted names three selections but only two
// materials, and Matched gives a material without a texture. Of Tool's three listed resources one
// is a number, one is text and "none" has no entry in Resources at all.
constexpr const char* kConfig = R"(class CfgVehicles {
  class Plain { scope = 2; simulation = "scripted"; model = ""; maxSpeed = 36; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1};
    itemsCargoSize[] = {2, 2}; };
  class Big { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {2, 2}; };
  class Painted { scope = 2; simulation = "scripted"; model = "";
    hiddenSelections[] = {"camo", "zbytek", "rank"};
    hiddenSelectionsTextures[] = {"camo.paa", "zbytek.paa", "rank.paa"};
    hiddenSelectionsMaterials[] = {"camo.rvmat", "zbytek.rvmat"}; };
  class Matched { scope = 2; simulation = "scripted"; model = "";
    hiddenSelections[] = {"camo"}; hiddenSelectionsMaterials[] = {"camo.rvmat"}; };
  class Tool { scope = 2; simulation = "scripted"; model = ""; tooltipResources[] = {"power", "label", "none"};
    class Resources { power = 7; label = "sharp"; }; };
};)";

class ServerNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// An entity whose test adds attachments directly, as the attach
// operations do.
class Holder final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Writes the list entry directly, with no slot check and no change to the item's own location.
  // The Ref in the entry keeps the item alive for as long as the entry stands.
  void Attach(int32_t slot, EntityAI& item) { MutableAttachments().push_back({slot, Ref<EntityAI>(&item)}); }
};

class EntityAIObjectTest : public entities_test::EntityTest {
 protected:
  // Both installs hand over addresses of fixture members, so they hold only while the fixture
  // lives; the destructor takes them back.
  EntityAIObjectTest() {
    entities_test::ParseConfig(config_, kConfig);
    InstallObjectNetwork(&network_);
    InstallObjectWorld(&objects_);
  }
  // The types and the bank's cache go first, while the network and the object world are still
  // installed. This body runs before the members are destroyed, so the installed pointers are
  // cleared while their targets still exist.
  ~EntityAIObjectTest() override {
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
  }

  // Builds a fresh type on each call, even for a class name already used, so two entities made
  // from "Plain" do not share a type object. The raw pointer stays valid until the destructor
  // clears types_: growth of the vector moves the Refs, not the types. The name must be a class in
  // kConfig.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  // The returned Ref is the test's hold on the entity. Letting it go destroys the entity unless a
  // cargo or an attachment list also holds it, which the destruction tests below rely on.
  template <typename T = EntityAI>
  Ref<T> Make(const char* className) {
    return Ref<T>(new T(nullptr, Type(className), CreationRecord{}));
  }
  // Game time counts milliseconds, so At(20.0f) sets Time(20000). The clock may be set backwards
  // as well as forwards.
  void At(float seconds) { world_.gameTime = Time(static_cast<int64_t>(seconds * 1000.0f)); }
  // The damage is small so that the target is still alive after the steps of the damage source
  // test; a null projectile argument leaves the shooter as the one source given.
  static void Hit(EntityAI& target, Object* shooter) {
    DoDamageResult result;
    result.damage = 0.1f;
    target.ApplyDamageResult(result, shooter, nullptr, HitContext{});
  }

  ServerNetwork network_;
  entities_test::OneObjectWorld objects_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

// An entity's own hit displaces another's record only when more than sixty seconds have passed
// since the recorded hit. The other's hit comes at 20 s, so 80 s is exactly sixty later and still
// too early, while 81 s is enough.
TEST_F(EntityAIObjectTest, AHitOfItsOwnReplacesAnotherSourceOnlyAfterSixtySeconds) {
  At(10.0f);
  const Ref<EntityAI> target = Make("Plain");
  const Ref<EntityAI> other = Make("Plain");
  EXPECT_EQ(target->LastDamageTime(), Time(10000).SubSeconds(120.0f)) << "two minutes before it was made";
  EXPECT_STREQ(target->LastDamageSourceName().CStr(), "Unknown");
  struct Step {
    float at;
    bool own;
    bool sourceIsOther;
  };
  const Step steps[] = {
      {20.0f, false, true},
      {50.0f, true, true},   // 30 s after the other's hit
      {80.0f, true, true},   // exactly 60 s after it
      {81.0f, true, false},  // past 60 s
      {82.0f, false, true},  // another entity's hit replaces at once
  };
  // The steps share one target and build on each other. The ignored own hits at 50 s and 80 s must
  // not refresh the recorded time: if they did, 81 s would be only one second after the last and
  // the source would stay the other.
  for (const Step& step : steps) {
    At(step.at);
    Hit(*target, step.own ? target.Get() : other.Get());
    EXPECT_EQ(target->LastDamageSource(), step.sourceIsOther ? other.Get() : target.Get()) << step.at;
  }
  EXPECT_EQ(target->LastDamageTime(), Time(82000));
  // A dead entity keeps the source that killed it.
  target->SetDamage(1.0f, true);
  // 200 s is 118 s after the last recorded hit, so the sixty-second rule alone would let this own
  // hit through. Only the target being dead keeps the old source.
  At(200.0f);
  Hit(*target, target.Get());
  EXPECT_EQ(target->LastDamageSource(), other.Get());
}

// The entity's answer is the smaller of the time it already holds and the current clock while it
// is dead; until it has been dead the answer is kNever.
TEST_F(EntityAIObjectTest, TheTimeOfDestructionIsTheFirstTimeItWasSeenDeadAndNeverRises) {
  At(10.0f);
  const Ref<EntityAI> entity = Make("Plain");
  EXPECT_EQ(entity->WhenDestroyed(), EntityAI::kNever);
  entity->SetDamage(0.5f, true);
  EXPECT_FALSE(entity->IsDead());
  EXPECT_EQ(entity->WhenDestroyed(), EntityAI::kNever);
  At(20.0f);
  entity->SetDamage(1.0f, true);
  EXPECT_TRUE(entity->IsDead());
  EXPECT_EQ(entity->WhenDestroyed(), Time(20000));
  At(30.0f);
  // Repairing to zero does not reset the recorded time. Killing it again at 30 s leaves 20 s, the
  // earlier of the two.
  entity->SetDamage(0.0f, true);
  entity->SetDamage(1.0f, true);
  EXPECT_EQ(entity->WhenDestroyed(), Time(20000));
  // Time running backwards (a restored clock) lowers it.
  At(15.0f);
  // No damage is dealt between the clock change and this check, so the query itself compares with
  // the clock: 15 s is below the held 20 s and replaces it.
  EXPECT_EQ(entity->WhenDestroyed(), Time(15000));
  EXPECT_EQ(entity->EffectiveSide(), 3);
  EXPECT_FLOAT_EQ(entity->NeedRepair(), 1.0f);
  EXPECT_FALSE(entity->CanAct());
}

TEST_F(EntityAIObjectTest, TheTypeGivesTheCargoSpeedLimitAndScriptLists) {
  const Ref<EntityAI> plain = Make("Plain");
  EXPECT_EQ(plain->GetCargo(), nullptr) << "a type without cargo";
  EXPECT_EQ(plain->ProxyCargoCount(), 0);
  EXPECT_EQ(plain->GetProxyCargo(0), nullptr);
  // 36 km/h is 10 m/s, and the limit is twice that, 20.
  EXPECT_FLOAT_EQ(plain->LimitSpeed(), 20.0f) << "36 km/h doubled";
  EXPECT_FLOAT_EQ(plain->LimitSpeedForced(), 20.0f);
  EXPECT_EQ(plain->CurrentLocation().type, InventoryPlace::kUnknown);
  EXPECT_EQ(plain->InventoryLockWord(), 0u);
  EXPECT_GT(plain->CreationTime(), 0);

  const Ref<EntityAI> pouch = Make("Pouch");
  // An assert rather than an expect, since the next lines dereference the cargo.
  ASSERT_NE(pouch->GetCargo(), nullptr);
  EXPECT_EQ(pouch->GetCargo()->Width(), 2);
  EXPECT_EQ(pouch->GetCargo()->Height(), 2);
  EXPECT_EQ(pouch->GetCargo()->Owner(), pouch.Get());

  struct Case {
    const char* className;
    std::vector<std::string> textures;
    std::vector<std::string> materials;
  };
  const Case cases[] = {
      // One slot per selection: two materials for three selections leave
      // the third empty, as no texture names leave the one slot empty.
      {"Painted", {"camo.paa", "zbytek.paa", "rank.paa"}, {"camo.rvmat", "zbytek.rvmat", ""}},
      {"Matched", {""}, {"camo.rvmat"}},
      {"Plain", {}, {}},
  };
  // Whole lists are compared, so length and order count too. An empty list (Plain, no selections)
  // differs from a list with one empty name (the textures of Matched).
  for (const Case& c : cases) {
    const Ref<EntityAI> entity = Make(c.className);
    std::vector<std::string> textures;
    std::vector<std::string> materials;
    for (const RString& texture : entity->ObjectTextures()) textures.emplace_back(texture.CStr());
    for (const RString& material : entity->ObjectMaterials()) materials.emplace_back(material.CStr());
    EXPECT_EQ(textures, c.textures) << c.className;
    EXPECT_EQ(materials, c.materials) << c.className;
  }

  const Ref<EntityAI> tool = Make("Tool");
  GameValue value;
  ASSERT_TRUE(tool->Variables().VarGet("power", value));
  EXPECT_FLOAT_EQ(value.GetScalar(), 7.0f);
  // A text entry is a label, not an amount: no variable.
  EXPECT_FALSE(tool->Variables().VarGet("label", value));
  // The name is listed in tooltipResources but Resources has no such entry, so it is skipped.
  EXPECT_FALSE(tool->Variables().VarGet("none", value));
}

// The context handed to the callbacks below. It must outlive the entities that hold its address,
// which is why tests declare it outside the scope that destroys them.
struct Ran {
  std::vector<int> order;
  EntityAI* removeFrom = nullptr;
};
// Each N gives a separate function with its own address. Removal matches a callback by context and
// function, so with one shared context the function is what tells them apart.
template <int N>
void Record(void* context, EntityAI&) {
  static_cast<Ran*>(context)->order.push_back(N);
}
// Changes the callback list while destruction is working through it: it notes 9, then takes out
// Record<1> under the same context.
void RemoveFirst(void* context, EntityAI& entity) {
  static_cast<Ran*>(context)->order.push_back(9);
  entity.RemoveDestructionCallback(context, &Record<1>);
}

TEST_F(EntityAIObjectTest, DestructionRunsTheCallbacksLastAddedFirst) {
  Ran ran;
  {
    const Ref<EntityAI> entity = Make("Plain");
    entity->AddDestructionCallback(&ran, &Record<1>);
    entity->AddDestructionCallback(&ran, &Record<2>);
    entity->AddDestructionCallback(&ran, &Record<3>);
    // Taking out the middle one leaves 1 and 3, which run in reverse as 3, 1.
    entity->RemoveDestructionCallback(&ran, &Record<2>);
  }
  EXPECT_EQ(ran.order, (std::vector<int>{3, 1}));
  ran.order.clear();
  {
    const Ref<EntityAI> entity = Make("Plain");
    entity->AddDestructionCallback(&ran, &Record<1>);
    entity->AddDestructionCallback(&ran, &Record<2>);
    // Added last, so it runs first and removes 1 before its turn comes. Then 2 runs and nothing is
    // left, giving 9, 2.
    entity->AddDestructionCallback(&ran, &RemoveFirst);
  }
  EXPECT_EQ(ran.order, (std::vector<int>{9, 2})) << "a callback may remove one not yet run";
}

TEST_F(EntityAIObjectTest, ReleasingTheOwnerReleasesItsContentsListenerAndEconomyRecord) {
  Ran died;
  std::vector<Ref<EntityAI>> contents;
  {
    const Ref<Holder> owner = Make<Holder>("Pouch");
    owner->RegisterFrameListener();
    // A second registration must not add a second listener; the world still lists one.
    owner->RegisterFrameListener();
    EXPECT_EQ(world_.listeners.size(), 1u);
    owner->EnsureEconomyLink().lifetime = 30.0f;
    for (int i = 0; i < 3; ++i) contents.push_back(Make("Pouch"));
    // The items are held in three ways: the first in the owner's cargo, the second inside the
    // first, and the third as an attachment. Releasing the owner has to reach the nested one
    // through its container.
    ASSERT_TRUE(owner->GetCargo()->AddEntity(owner.Get(), *contents[0]));
    ASSERT_TRUE(contents[0]->GetCargo()->AddEntity(contents[0].Get(), *contents[1]));
    owner->Attach(4, *contents[2]);
    EXPECT_EQ(owner->FindAttachment(4), contents[2].Get());
    // The index is the place in the attachment list, not the slot: the item in slot 4 is the first
    // entry, so 0.
    EXPECT_EQ(owner->FindAttachmentIndex(contents[2].Get()), 0);
    EXPECT_EQ(owner->GetAttachmentFromIndex(1), nullptr);
    EXPECT_EQ(owner->FindAttachment(-1), nullptr);
    for (size_t i = 0; i < contents.size(); ++i) {
      contents[i]->AddDestructionCallback(&died, i == 0 ? &Record<0> : i == 1 ? &Record<1> : &Record<2>);
    }
    // Drops the test's own references, leaving the cargos and the attachment list as the holders.
    // Without this the items would outlive the owner.
    contents.clear();
    EXPECT_TRUE(died.order.empty()) << "the owner holds them";
  }
  // Sorted because only the fact that all three died is checked, not their order.
  std::sort(died.order.begin(), died.order.end());
  EXPECT_EQ(died.order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(world_.listeners.empty());
}

// The release hook receives only the link and no context, so what it records must live outside the
// test. The list outlasts a test and is cleared at the start of the one that uses it. Its pointers
// are for comparing only, as the records may be gone.
std::vector<const EconomyLink*>& ReleasedRecords() {
  static std::vector<const EconomyLink*> released;
  return released;
}

void RecordRelease(EconomyLink& link) { ReleasedRecords().push_back(&link); }

// The economy's lists may keep an entity's record; they are told as it goes,
// whether the entity is destroyed or only lets go of its record.
TEST_F(EntityAIObjectTest, TheEconomyIsToldOfEachRecordThatGoes) {
  ReleasedRecords().clear();
  // The hook is global, so the earlier one is kept and put back at the end.
  const EconomyLinkRelease previous = InstallEconomyLinkRelease(&RecordRelease);
  const EconomyLink* destroyedRecord = nullptr;
  {
    const Ref<EntityAI> entity = Make("Plain");
    destroyedRecord = &entity->EnsureEconomyLink();
    // This entity has no economy record, so its destruction must add nothing to the list.
    const Ref<EntityAI> withoutRecord = Make("Plain");
  }
  EXPECT_EQ(ReleasedRecords(), (std::vector<const EconomyLink*>{destroyedRecord}));
  const Ref<EntityAI> entity = Make("Plain");
  const EconomyLink* const letGo = &entity->EnsureEconomyLink();
  entity->ReleaseEconomyRecord();
  EXPECT_EQ(entity->GetEconomyRecord(), nullptr);
  // The entity is still alive here: letting go of the record is enough to call the hook.
  EXPECT_EQ(ReleasedRecords(), (std::vector<const EconomyLink*>{destroyedRecord, letGo}));
  InstallEconomyLinkRelease(previous);
}

TEST_F(EntityAIObjectTest, AttachmentEntriesOutsideTheListAreNotRemoved) {
  const Ref<Holder> owner = Make<Holder>("Plain");
  const Ref<EntityAI> item = Make("Plain");
  owner->Attach(1, *item);
  // The list has one entry and the range reaches past it, so the whole request is refused and
  // logged. Even the valid entry 0 stays.
  owner->DeleteAttachments(0, 2);
  EXPECT_EQ(owner->AttachmentsCount(), 1);
  EXPECT_TRUE(Logged("Array index out of range"));
  owner->DeleteAttachments(0, 1);
  EXPECT_EQ(owner->AttachmentsCount(), 0);
}

// A stored item is never lost: at its cell, else at the first free place,
// else beside its owner on the ground.
TEST_F(EntityAIObjectTest, AStoredCargoItemThatNoLongerFitsGoesToTheFirstFreePlaceOrTheGround) {
  const Ref<EntityAI> owner = Make("Pouch");
  struct Case {
    const char* name;
    const char* item;
    int32_t row;
    int32_t column;
    bool inCargo;
    int32_t atRow;
    int32_t atColumn;
  };
  const Case cases[] = {
      {"at its cell", "Pouch", 1, 1, true, 1, 1},
      {"its cell taken", "Pouch", 1, 1, true, 0, 0},
      {"anywhere", "Pouch", -1, 3, true, 0, 1},
      {"outside the grid", "Pouch", 5, 5, true, 1, 0},
      {"no room left", "Big", 0, 0, false, -1, -1},
  };
  // All cases share one owner, and its 2 by 2 cargo keeps each item after the local Ref goes. The
  // first takes (1, 1), and the next three fill (0, 0), (0, 1) and (1, 0), the free cells row by
  // row. The grid is then full, so Big goes to the ground. Reordering the cases changes the
  // expected cells.
  for (const Case& c : cases) {
    // Clears the log so that the count below belongs to this case alone.
    recorder_.Clear();
    const Ref<EntityAI> item = Make(c.item);
    const bool restored = owner->RestoreInCargo(*item, c.row, c.column);
    EXPECT_EQ(restored, c.inCargo) << c.name;
    EXPECT_EQ(owner->GetCargo()->HasEntityAt(item.Get(), c.atRow, c.atColumn), c.inCargo) << c.name;
    EXPECT_EQ(item->CurrentLocation().type, c.inCargo ? InventoryPlace::kCargo : InventoryPlace::kGround) << c.name;
    EXPECT_EQ(LoggedCount("no longer fits its cargo"), c.inCargo ? 0 : 1) << c.name;
  }
  // Only Big was placed in the world; the four items that went into cargo were not.
  ASSERT_EQ(world_.added.size(), 1u);
  EXPECT_EQ(world_.added[0], EntityWorldList::SlowVehicles);
}

// Proxy cargos come from the type's view geometry, one per cargo proxy, in
// the type's order.
class EntityAIProxyCargoTest : public entities_test::TypeModelTest {};

TEST_F(EntityAIProxyCargoTest, AnEntityOwnsOneCargoPerCargoProxyOfItsType) {
  // The proxies stand in the view geometry level, drawer before shelf, and that order decides the
  // cargo indices checked below. Each proxy's last path part matches a Proxy class in the config
  // that follows.
  ASSERT_NE(EnterModel("vehicles\\crate", R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "component01"}],
     "mass": 10.0},
    {"resolution": "viewgeometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1], "selection": "component01"}],
     "proxies": [
       {"name": "parts\\drawer", "id": 1, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]},
       {"name": "parts\\shelf", "id": 2, "position": [0, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]}]}
  ]
})"),
            nullptr);
  // The three cargo sizes differ (4 by 3, 3 by 1 and 2 by 5), so a mixed-up cargo shows in the
  // width and height checks.
  UseConfig(R"(
class CfgVehicles { class Crate { scope = 2; simulation = "scripted"; model = "vehicles\crate";
  itemsCargoSize[] = {4, 3}; };
  class Bolt { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; }; };
class CfgNonAIVehicles {
  class Proxydrawer { simulation = "alwaysshow"; model = ""; class Cargo { itemsCargoSize[] = {3, 1}; }; };
  class Proxyshelf { simulation = "alwaysshow"; model = ""; class Cargo { itemsCargoSize[] = {2, 5}; }; };
};)");
  auto* const type = dynamic_cast<EntityAIType*>(BoundType("Crate"));
  ASSERT_NE(type, nullptr);
  auto* const boltType = dynamic_cast<EntityAIType*>(BoundType("Bolt"));
  ASSERT_NE(boltType, nullptr);
  Ran died;
  {
    const Ref<EntityAI> crate(new EntityAI(nullptr, type, CreationRecord{}));
    ASSERT_NE(crate->GetCargo(), nullptr);
    EXPECT_EQ(crate->GetCargo()->Width(), 4);
    ASSERT_EQ(crate->ProxyCargoCount(), 2);
    EXPECT_EQ(crate->GetProxyCargo(0)->Width(), 3);
    EXPECT_EQ(crate->GetProxyCargo(1)->Height(), 5);
    EXPECT_EQ(crate->GetProxyCargo(1)->ProxyIndex(), 1);
    for (int32_t proxy = 0; proxy < 2; ++proxy) {
      const Ref<EntityAI> bolt(new EntityAI(nullptr, boltType, CreationRecord{}));
      bolt->AddDestructionCallback(&died, &Record<5>);
      // Row 0, column 1 exists in both grids: the drawer is three wide but only one high. After
      // this call the cargo holds the bolt, which therefore survives the end of the loop body.
      ASSERT_TRUE(crate->GetProxyCargo(proxy)->AddEntityAtProxy(crate.Get(), *bolt, proxy, 0, 1));
      EXPECT_EQ(bolt->CurrentLocation().pxy, proxy);
    }
  }
  // One entry per bolt: releasing the crate releases what its proxy cargos hold.
  EXPECT_EQ(died.order, (std::vector<int>{5, 5}));
}

}  // namespace entity_ai_object_test
