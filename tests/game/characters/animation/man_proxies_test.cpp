// What a character's proxies show: the survivor model with a head proxy
// in its first level and a pouch (a proxy cargo) in its view geometry; a
// slot table that knows the back and the shoulder.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "entities/cargo.h"
#include "entities/proxy_objects.h"
#include "entities/proxy_types.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_head_object.h"
#include "models/shape_bank.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tools/model_builder/model_builder.h"

namespace man_type_test {
namespace {

// The numbers are arbitrary, but they must differ from each other and from -1, which FindSlot
// returns for a name it doesn't know.
constexpr int32_t kBackSlot = 7;
constexpr int32_t kShoulderSlot = 3;

// The table installs itself on construction and leaves no table installed on destruction, so two
// of these must not overlap in lifetime: the first to go would remove the other's registration.
class BackAndShoulderSlots final : public InventorySlotTable {
 public:
  BackAndShoulderSlots() { InstallInventorySlots(this); }
  ~BackAndShoulderSlots() override { InstallInventorySlots(nullptr); }
  int32_t FindSlot(const char* name) const override {
    if (std::strcmp(name, "Back") == 0) return kBackSlot;
    if (std::strcmp(name, "Shoulder") == 0) return kShoulderSlot;
    return -1;
  }
};

// Bag and Rope are the same except for inventorySlot. An item that shows on the back therefore
// does so because of its slot name and not its size or simulation.
constexpr const char* kCarrierClasses = R"(
  class Carrier: ManBase { model = "test\carrier"; armor = 1;
    class HitPoints { class HitHead { name = "head"; armor = 1; material = -1; passThrough = 1; }; }; };
  class Bag { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; inventorySlot = "Back"; };
  class Rope { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
)";
constexpr const char* kCarrierProxies = R"(
  class CfgNonAIVehicles {
    class Proxyhead { scope = 1; simulation = "proxysubpart"; model = ""; };
    class Proxypouch { scope = 1; simulation = "alwaysshow"; model = ""; class Cargo { itemsCargoSize[] = {2, 2}; }; };
  };)";

class ManProxiesTest : public ManTypeTest {
 protected:
  // The model goes into the shape bank before the configuration that names it is put to use. The
  // entering is a void helper because GoogleTest's ASSERT macros return from the enclosing
  // function and can't be used in a constructor.
  ManProxiesTest() {
    EnterCarrierModel();
    UseMen(kCarrierClasses, kCarrierProxies);
  }
  // The character is let go before the shape caches are cleared. This body runs ahead of the
  // member destructors, so leaving man_ to them would reverse that order.
  ~ManProxiesTest() override {
    man_.Free();
    GShapeBank().ClearCaches();
  }

  // The survivor with a head proxy in its first level and a view geometry
  // holding the pouch.
  void EnterCarrierModel() {
    const std::string folder = (vorn::test::SourceTree() / "data/sample/models").string();
    std::string json = vorn::test::ReadSourceFile("data/sample/models/survivor_sample.json");
    // The description is patched as text, so this spelling, with its space and comma, must match
    // the sample file exactly. find stops at the first match, and the new field goes right behind
    // the comma.
    const std::string first = "\"resolution\": 1,";
    const size_t at = json.find(first);
    ASSERT_NE(at, std::string::npos);
    // In a raw string the double backslash reaches the JSON parser unchanged, which reads it as
    // one: the proxy is named parts\head.
    json.insert(at + first.size(), R"( "proxies": [{"name": "parts\\head", "position": [0, 1.6, 0]}],)");
    const std::string levels = "\"levels\": [";
    const size_t list = json.find(levels);
    ASSERT_NE(list, std::string::npos);
    // The new level becomes the first entry of the list, and its trailing comma separates it from
    // the entry that used to be first.
    json.insert(list + levels.size(), R"(
    {"resolution": "viewgeometry", "boxes": [{"min": [-0.2, 0, -0.2], "max": [0.2, 1.8, 0.2], "selection": "component01"}],
     "proxies": [{"name": "parts\\pouch", "id": 1, "position": [0, 1.2, -0.2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},)");
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, "test\\carrier.p3d", error, folder);
    ASSERT_TRUE(model) << error;
    model->bankName = InternedString("test\\carrier.p3d");
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }

  void MakeCarrier() {
    type_ = static_cast<ManType*>(BoundType("Carrier"));
    ASSERT_NE(type_, nullptr);
    man_ = Ref<man_test::TestMan>(new man_test::TestMan(*type_));
  }
  // A failed lookup is reported with EXPECT because ASSERT can't be used in a function that
  // returns a value.
  Ref<EntityAI> MakeItem(const char* className) {
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    return Ref<EntityAI>(new EntityAI(nullptr, type, CreationRecord{}));
  }
  // The first proxy of the first level whose record has that kind.
  int32_t ProxyOfKind(int32_t kind) const {
    const ProxyRecords& records = type_->LevelProxies();
    for (int32_t i = 0; i < records.Count(0); ++i) {
      if (records.Get(0, i).kind == kind) return i;
    }
    return -1;
  }

  // As a member, the table is installed before the constructor body loads the men, and members are
  // destroyed in reverse order, so it also outlives man_.
  BackAndShoulderSlots slots_;
  ManType* type_ = nullptr;
  Ref<man_test::TestMan> man_;
};

TEST_F(ManProxiesTest, TheHeadProxyShowsANewHeadOnlyWhenADrawableCopyIsAsked) {
  MakeCarrier();
  const int32_t head = ProxyOfKind(3);
  ASSERT_GE(head, 0) << "the head proxy's type is of the head's kind";
  // The parent only moves by 5 along x, so a proxy at (0, 1.6, 0) would show at (5, 1.6, 0).
  Matrix4 parent = kIdentityMatrix4;
  parent.position = Vector3(5.0f, 0.0f, 0.0f);
  EXPECT_FALSE(man_->GetProxyObject(0, head, parent, true).object) << "no head type, no head";
  man_->headType = Ref<HeadType>(new HeadType());
  EXPECT_FALSE(man_->GetProxyObject(0, head, parent, false).object) << "the character keeps no head of its own";

  // Half damage to the head comes before the copies are asked for, since each new head takes its
  // wound from the damage at that moment.
  man_->ChangeHit(nullptr, type_->hitHeadIndex, 0.5f, false);
  const Man::ShownProxy first = man_->GetProxyObject(0, head, parent, true);
  const Man::ShownProxy second = man_->GetProxyObject(0, head, parent, true);
  ASSERT_TRUE(first.object);
  ASSERT_TRUE(second.object);
  EXPECT_NE(first.object.Get(), second.object.Get()) << "a new copy each time";
  const auto& shown = static_cast<const HeadObject&>(*first.object);
  EXPECT_EQ(shown.HeadType().Get(), man_->headType.Get());
  EXPECT_EQ(shown.WoundIndex(), 1) << "wounded by the head's damage";
  // The expectation starts from the type's own record rather than the position written in the
  // JSON, so it holds whatever offset the model build applies.
  const Vector3 expected = parent.TransformPoint(type_->LevelProxies().Get(0, head).transform.position);
  EXPECT_LT((first.transform.position - expected).Size(), 1e-4f);
}

TEST_F(ManProxiesTest, ASlotWithoutAttachmentShowsTheFirstProxyCargoItemItTakes) {
  MakeCarrier();
  ASSERT_EQ(man_->ProxyCargoCount(), 1) << "the pouch";
  Cargo& pouch = *man_->GetProxyCargo(0);
  const Ref<EntityAI> rope = MakeItem("Rope");
  const Ref<EntityAI> bag = MakeItem("Bag");
  // The rope goes in first on purpose: the later lookup has to pass over it to reach the bag. Both
  // items are 1 by 1 in a 2 by 2 pouch, so there is room for the two.
  ASSERT_TRUE(pouch.AddEntityAtProxy(man_.Get(), *rope, 0, 0, 0));
  EXPECT_EQ(man_->ProxiedItem(0, kBackSlot), nullptr) << "the rope goes in no slot";
  ASSERT_TRUE(pouch.AddEntityAtProxy(man_.Get(), *bag, 0, 0, 1));
  EXPECT_EQ(man_->ProxiedItem(0, kBackSlot), bag.Get());
  EXPECT_EQ(man_->ProxiedItem(0, kShoulderSlot), nullptr);
  EXPECT_EQ(man_->ProxiedItem(1, kBackSlot), nullptr) << "kind 1 shows its own object";
  man_->SetWeaponShown(false);
  EXPECT_EQ(man_->ProxiedItem(0, kBackSlot), nullptr) << "the back shows nothing while the weapon is hidden";
  man_->SetWeaponShown(true);
  // The pouch is emptied while the character still exists; rope and bag stay alive through the
  // local references until the test ends.
  man_->ReleaseCargo();
}

}  // namespace
}  // namespace man_type_test
