#include "entities/proxy_objects.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace proxy_objects_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

TEST(ProxyClassName, TheClassIsProxyAndTheNameAfterItsLastBackslash) {
  EXPECT_EQ(ProxyClassName("dz\\items\\battery"), "Proxybattery");
  EXPECT_EQ(ProxyClassName("battery"), "Proxybattery");
  EXPECT_EQ(ProxyClassName("items\\"), "Proxy");
  EXPECT_EQ(ProxyClassName(nullptr), "Proxy");
}

class TwoSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    const std::string text = name;
    return text == "slotA" ? 10 : text == "slotB" ? 11 : -1;
  }
  const char* SlotName(int32_t id) const override { return id == 10 ? "slotA" : id == 11 ? "slotB" : ""; }
};

const char* const kConfig =
    "class CfgNonAIVehicles {"
    " class Proxyitem { scope = 2; simulation = \"proxyinventory\"; model = \"\";"
    "  inventorySlot[] = {\"slotA\", \"slotB\"}; };"
    " class Holder { scope = 2; simulation = \"alwaysshow\"; model = \"holder\"; }; };";

// A parent whose first level holds the proxies given (name, x) and whose
// memory level has the point "slotB" at x.
std::string ParentModel(const std::vector<std::pair<std::string, float>>& proxies, float slotX) {
  std::string list;
  int id = 1;
  for (const auto& [name, x] : proxies) {
    if (!list.empty()) list += ",";
    std::string escaped;
    for (const char ch : name) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    list += R"({"name": ")" + escaped + R"(", "id": )" + std::to_string(id++) + R"(, "position": [)" +
            std::to_string(x) + R"(, 0, 0], "direction": [0, 0, 1], "up": [0, 1, 0]})";
  }
  return R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}], "proxies": [)" +
         list + R"(]}, {"resolution": "memory", "points": {"slotB": [)" + std::to_string(slotX) + R"(, 0, 0]}}]})";
}

Ref<Object> PlainStatic(LODShape* shape) { return Ref<Object>(new Object(shape, CreationRecord{}, true)); }

class ProxyObjectsTest : public entities_test::TypeModelTest {
 protected:
  ProxyObjectsTest() {
    InstallInventorySlots(&slots_);
    UseConfig(kConfig);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
  }
  ~ProxyObjectsTest() override {
    records_.ClearAll();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    InstallInventorySlots(nullptr);
    InstallProxyStaticObjectMaker(nullptr);
    SetProxyClassesEnabled(true);
  }

  TwoSlots slots_;
  ProxyRecords records_;
};

TEST_F(ProxyObjectsTest, ALevelWithoutProxiesHasNoRecords) {
  LODShape* const parent = EnterModel("parent", ParentModel({}, 0).c_str());
  ASSERT_NE(parent, nullptr);
  records_.Init(parent);
  ASSERT_TRUE(CreateProxyObjects(records_, *parent, 0, true));
  EXPECT_EQ(records_.Count(0), 0);
  EXPECT_EQ(records_.Count(7), 0);
}

// A multi-slot item proxy near the parent's point of one of its slots gets
// a second record for that slot, sharing the proxy's definition; the
// model's own definitions stay as read.
TEST_F(ProxyObjectsTest, AnItemWithinReachOfASlotPointGetsASlotRecord) {
  struct Case {
    const char* name;
    float slotX;
    int records;
  };
  const Case cases[] = {{"0.19 m away", 0.19f, 2}, {"0.2 m away", 0.2f, 1}, {"far away", 3.0f, 1}};
  for (const Case& c : cases) {
    LODShape* const parent = EnterModel(std::string("parent_") + c.name, ParentModel({{"m\\item", 0}}, c.slotX).c_str());
    ASSERT_NE(parent, nullptr);
    records_.Init(parent);
    ASSERT_TRUE(CreateProxyObjects(records_, *parent, 0, false)) << c.name;
    ASSERT_EQ(records_.Count(0), c.records) << c.name;
    EXPECT_EQ(parent->LevelShape(0)->proxies.Size(), 1) << c.name;
    EXPECT_NE(records_.Get(0, 0).object, nullptr) << c.name;
    EXPECT_EQ(records_.Get(0, 0).slot, -1) << c.name;
    EXPECT_EQ(records_.Get(0, 0).id, 1) << c.name;
    if (c.records == 2) {
      EXPECT_EQ(records_.Get(0, 1).slot, 11) << c.name;
      EXPECT_NE(records_.Get(0, 1).object, records_.Get(0, 0).object) << c.name;
      EXPECT_EQ(records_.Get(0, 1).definition, records_.Get(0, 0).definition) << c.name;
    }
  }
}

// Without a class the proxy's model is made a static object; the records
// are sorted by their models' size, the one that could not be made last.
TEST_F(ProxyObjectsTest, SortedRecordsGoByModelSizeAndTheFailedOneEndsLast) {
  SetProxyClassesEnabled(false);
  EnterModel("m\\small", R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1]}]}]})", 0);
  EnterModel("m\\big", R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [0, 0, 0], "max": [4, 4, 4]}]}]})", 0);
  const std::string description = ParentModel({{"m\\missing", 0}, {"m\\small", 2}, {"m\\big", 4}}, 9);
  struct Case {
    const char* name;
    bool maker;
    bool sort;
    std::vector<std::string> order;
    int objects;
  };
  const Case cases[] = {
      {"no maker: nothing is made", false, true, {"m\\missing", "m\\small", "m\\big"}, 0},
      {"as defined", true, false, {"m\\missing", "m\\small", "m\\big"}, 2},
      {"sorted", true, true, {"m\\big", "m\\small", "m\\missing"}, 2},
  };
  for (const Case& c : cases) {
    InstallProxyStaticObjectMaker(c.maker ? &PlainStatic : nullptr);
    LODShape* const parent = EnterModel(std::string("sorted_") + c.name, description.c_str());
    ASSERT_NE(parent, nullptr);
    records_.Init(parent);
    RecordingFrameFunctions recorder;
    ASSERT_TRUE(CreateProxyObjects(records_, *parent, 0, c.sort)) << c.name;
    ASSERT_EQ(records_.Count(0), 3) << c.name;
    int objects = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(records_.Get(0, i).name.CStr(), c.order[static_cast<size_t>(i)]) << c.name << " " << i;
      objects += records_.Get(0, i).object != nullptr ? 1 : 0;
    }
    EXPECT_EQ(objects, c.objects) << c.name;
    EXPECT_TRUE(recorder.Contains(Slot::LstF, "Cannot create proxy object m\\missing")) << c.name;
  }
}

// Several types share one model: each makes the same records, and none
// leaves a trace in the model for the next.
TEST_F(ProxyObjectsTest, OwnersSharingAModelEachGetTheSameRecords) {
  LODShape* const parent = EnterModel("shared", ParentModel({{"m\\item", 0}}, 0.1f).c_str());
  ASSERT_NE(parent, nullptr);
  ProxyRecords first;
  ProxyRecords second;
  for (ProxyRecords* records : {&first, &second}) {
    records->Init(parent);
    ASSERT_TRUE(CreateProxyObjects(*records, *parent, 0, false));
    ASSERT_EQ(records->Count(0), 2);
    EXPECT_EQ(records->Get(0, 1).slot, 11);
  }
  EXPECT_EQ(parent->LevelShape(0)->proxies.Size(), 1);
  EXPECT_NE(first.Get(0, 0).object, second.Get(0, 0).object);
}

// An object made for a proxy that listens to the engine's init event.
class InitListener final : public Object {
 public:
  explicit InitListener(LODShape* shape) : Object(shape, CreationRecord{}, true) {
    SetEventMask(zrn::EntityEvents::kInit);
  }
  void EOnInit(zrn::Entity* other, int32_t) override {
    ++inits;
    told = other;
  }
  int inits = 0;
  zrn::Entity* told = nullptr;
};

Ref<Object> ListeningStatic(LODShape* shape) {
  const Ref<Object> made(new InitListener(shape));
  // The rule below is what makes it indestructible.
  EXPECT_NE(made->GetDestructType(), DestructType::NoDestruct);
  return made;
}

// Whether made of the proxy's class or as a static object of its model,
// the object is left to its owner's damage; one that listens to the init
// event is told once, one that does not is not.
TEST_F(ProxyObjectsTest, MadeObjectsAreIndestructibleAndListenersHearTheInitEvent) {
  EnterModel("m\\small", R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1]}]}]})", 0);
  InstallProxyStaticObjectMaker(&ListeningStatic);
  LODShape* const parent = EnterModel("made", ParentModel({{"m\\small", 0}, {"m\\item", 2}}, 9).c_str());
  ASSERT_NE(parent, nullptr);
  records_.Init(parent);
  ASSERT_TRUE(CreateProxyObjects(records_, *parent, 0, false));
  ASSERT_EQ(records_.Count(0), 2);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(records_.Get(0, i).object, nullptr) << i;
    EXPECT_EQ(records_.Get(0, i).object->GetDestructType(), DestructType::NoDestruct) << i;
  }
  const auto* const listener = dynamic_cast<const InitListener*>(records_.Get(0, 0).object.Get());
  ASSERT_NE(listener, nullptr) << "the static object of m\\small";
  EXPECT_EQ(listener->inits, 1);
  EXPECT_EQ(listener->told, listener);
  EXPECT_EQ(dynamic_cast<const InitListener*>(records_.Get(0, 1).object.Get()), nullptr) << "the item's own class";
}

// An entity type makes its records as each level of its model loads and
// answers its proxies from them: count, the object's type, the entry
// drawing and geometry queries take, the bone.
TEST_F(ProxyObjectsTest, AnEntityTypeAnswersItsProxiesFromTheRecordsOfItsLevels) {
  ASSERT_NE(EnterModel("holder", ParentModel({{"m\\item", 0}, {"m\\missing", 1}}, 9).c_str()), nullptr);
  RecordingFrameFunctions recorder;
  const Ref<EntityType> holder(GVehicleTypeBank().New("Holder"));
  ASSERT_NE(holder, nullptr);
  holder->AddShapeUse();
  ASSERT_NE(holder->GetShape(), nullptr);
  EXPECT_EQ(holder->GetProxyCount(0), 2);
  EXPECT_TRUE(holder->HasProxies(0));
  EXPECT_EQ(holder->GetProxyCount(1), 0) << "the memory level has none";
  const ObjectType* const itemType = holder->GetProxy(0, 0);
  ASSERT_NE(itemType, nullptr);
  EXPECT_STREQ(itemType->GetClassName().CStr(), "Proxyitem");
  EXPECT_EQ(holder->GetProxy(0, 1), nullptr) << "nothing was made for m\\missing";
  EXPECT_EQ(holder->GetProxy(0, 2), nullptr);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Cannot create proxy object m\\missing"));
  ObjectTypeProxy entry;
  ASSERT_TRUE(holder->GetProxyEntry(0, 0, entry));
  EXPECT_EQ(entry.object, holder->LevelProxies().Get(0, 0).object.Get());
  EXPECT_FALSE(holder->GetProxyEntry(0, 2, entry));
  EXPECT_EQ(holder->GetProxyAttribute(0, 0), -1);
  EXPECT_EQ(holder->LevelProxies().Get(0, 1).definition->name, RString("m\\missing"));
  holder->ReleaseShapeUse();
}

}  // namespace
}  // namespace proxy_objects_test
