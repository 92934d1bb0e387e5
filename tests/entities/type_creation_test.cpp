/*
 * Checks how a type bank turns a configuration class into an entity type, and how the factories
 * turn that type into an object. The class's simulation word selects a type class and a variant,
 * while its scope decides whether objects may be made of it. Refusals come back as null, and most
 * tests confirm the reason through the logged message. The table of vehicle type classes and the
 * installed host links outlive a single test, so a test that changes them puts them back before
 * its scope ends.
 */
#include "entities/type_creation.h"

#include <string>

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_type_links.h"
#include "entities/proxy_types.h"
#include "objects/object_variants.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/objects/object_fixtures.h"

namespace {

using entities_test::BankTest;

// Simulation words appear in mixed case and some are unknown on purpose, so that one text serves
// both the matching and the fallback tests. Statue alone has a model path, which lets its test see
// that the path is not read.
const char* const kConfig =
    "class CfgVehicles {"
    " class AbstractCar { scope = 0; simulation = \"car\"; model = \"\"; };"
    " class TestCar { scope = 2; simulation = \"Car\"; model = \"\"; };"
    " class Mystery { scope = 2; simulation = \"hovercraft\"; model = \"\"; };"
    " class Static { scope = 0; simulation = \"house\"; model = \"\"; };"
    " class Script1 { scope = 2; simulation = \"scripted\"; model = \"\"; };"
    " class Speaker { scope = 2; simulation = \"pasbroadcaster\"; model = \"\"; }; };"
    "class CfgNonAIVehicles {"
    " class Road1 { simulation = \"road\"; model = \"\"; };"
    " class Base { simulation = \"alwayshide\"; model = \"\"; };"
    " class Statue : Base { simulation = \"staticobject\"; model = \"w\\statue.p3d\"; };"
    " class Crate { simulation = \"alwaysshow\"; model = \"\"; class Cargo { size = 2; }; };"
    " class Sign { simulation = \"AlwaysShow\"; model = \"\"; };"
    " class Slot1 { simulation = \"proxyinventory\"; model = \"\"; };"
    " class Missile { simulation = \"maverickweapon\"; model = \"\"; };"
    " class Weird { simulation = \"gizmo\"; model = \"\"; };"
    " class ProxyBox { simulation = \"proxysubpart\"; }; };";

// An AI object of a named model, as the vehicle layer's types make.
class TestVehicle : public ObjectTyped {
 public:
  TestVehicle(LODShape* shape, ObjectType* type) : ObjectTyped(shape, type, CreationRecord{}) {}
  // Claims to be an entity although the class derives only from ObjectTyped. A plain typed object
  // is turned away by the entity factories, as the Sign case further down shows for
  // NewNonAIVehicle.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Entity || kind == NetworkObjectKind::EntityAI || ObjectTyped::IsKindOf(kind);
  }
};

class TestCarType : public EntityAIType {
 public:
  using EntityAIType::EntityAIType;
  bool IsGenericType() const override { return false; }
  Object* CreateEntity(bool) override {
    // The member keeps a reference to the model, since the object is handed a bare pointer. Each
    // call builds a new model and replaces the one held before.
    model_ = objects_test::BuildModel(objects_test::Named("cars\\test.p3d"));
    return new TestVehicle(model_.Get(), this);
  }

 private:
  Ref<LODShape> model_;
};

EntityType* MakeTestCar(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new TestCarType(entry); }

class CreationTest : public BankTest {
 protected:
  CreationTest() { UseConfig(kConfig); }
};

// Scope is weighed before the simulation word: "car" has no registered row here, yet the class
// gets a type, while the same word with scope 2 gives null in the next test. Only making an object
// of it is refused.
TEST_F(CreationTest, PrivateVehicleIsAnAbstractAIType) {
  const Ref<EntityType> type(bank_.New("AbstractCar"));
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->IsAIType());
  // Comparing typeid asks for exactly this class; a dynamic_cast would accept a derived one too.
  EXPECT_EQ(typeid(*type), typeid(EntityAIType));
  EXPECT_EQ(NewVehicle("AbstractCar", "", false, &bank_), nullptr);
  EXPECT_TRUE(Logged("Cannot create entity with abstract type AbstractCar (scope = private?)"));
}

TEST_F(CreationTest, SimulationWordsMatchTheirRowWithoutCase) {
  // The vehicle layer registers its row; without it the word makes nothing.
  EXPECT_EQ(bank_.New("TestCar"), nullptr);
  EXPECT_TRUE(Logged("CfgVehicles type classes (car): not present in this build"));
  VehicleTypeClasses().Register("car", MakeTestCar);
  const Ref<EntityType> type(bank_.New("TestCar"));
  // Takes the row out again before any assertion can leave the test, because the table is shared
  // with the other tests.
  VehicleTypeClasses().Register("car", nullptr);
  ASSERT_TRUE(type);
  EXPECT_NE(dynamic_cast<TestCarType*>(type.Get()), nullptr);

  // The row is already gone, so this works only because the type loaded above is found again
  // instead of being made anew.
  Ref<Object> vehicle(NewVehicle("TestCar", "", false, &bank_));
  ASSERT_TRUE(vehicle);
  EXPECT_EQ(vehicle->GetObjectKind(), ObjectKind::Vehicle);
}

TEST_F(CreationTest, UnrecognisedSimulationsAreLoggedAndGetTheBaseClass) {
  const Ref<EntityType> vehicle(bank_.New("Mystery"));
  ASSERT_TRUE(vehicle);
  // The fallback depends on the configuration section: CfgVehicles gives the AI base type,
  // CfgNonAIVehicles the plain one with variant 0.
  EXPECT_EQ(typeid(*vehicle), typeid(EntityAIType));
  EXPECT_TRUE(Logged("Unrecognized CfgVehicles simulation hovercraft in"));
  const Ref<EntityType> other(bank_.New("Weird"));
  ASSERT_TRUE(other);
  EXPECT_EQ(typeid(*other), typeid(EntityType));
  EXPECT_EQ(other->VariantCode(), 0);
  EXPECT_TRUE(Logged("Unrecognized CfgNonAIVehicles simulation gizmo in"));
}

TEST_F(CreationTest, RoadsHaveNoTypeAndSayNothing) {
  bank_.CacheConfigClasses();
  // Cleared after the caching, so the empty record below speaks for the New call alone.
  recorder_.Clear();
  EXPECT_EQ(bank_.New("Road1"), nullptr);
  EXPECT_TRUE(recorder_.Calls().empty());
}

TEST_F(CreationTest, StaticObjectTypeDoesNotReadItsConfiguration) {
  const Ref<EntityType> type(bank_.New("Statue"));
  ASSERT_NE(dynamic_cast<StaticObjectType*>(type.Get()), nullptr);
  // Statue's class does set a simulation and a model; both stay empty because this type skips its
  // configuration, and it cannot be instantiated either.
  EXPECT_TRUE(type->GetSimulationName().IsEmpty());
  EXPECT_TRUE(type->GetModelName().IsEmpty());
  EXPECT_EQ(type->State(), kTypeNotCreatable);
  // It keeps its base class's type alive.
  const Ref<EntityType> base(bank_.New("Base"));
  // One reference is this test's own Ref, so a count of 2 needs another holder.
  EXPECT_GE(base->RefCounter(), 2);
}

struct ClassCase {
  const char* className;
  // A reference is enough here, since type_info objects live until the program ends.
  const std::type_info& typeClass;
  int32_t variant;
};

TEST_F(CreationTest, TablesChooseTheTypeClassAndItsVariant) {
  // Crate and Sign share a word, apart from its case, and variant 1. The nested Cargo class is
  // what gives Crate the type with cargo.
  for (const ClassCase& c : {ClassCase{"Crate", typeid(EntityPlainWithCargoType), 1},
                             ClassCase{"Sign", typeid(EntityPlainType), 1},
                             ClassCase{"Slot1", typeid(ProxyInventoryType), 0},
                             ClassCase{"Missile", typeid(EntityPlainTypeNoProxy), 6},
                             ClassCase{"Script1", typeid(ScriptedType), 0},
                             ClassCase{"Speaker", typeid(PASBroadcasterType), 0}}) {
    const Ref<EntityType> type(bank_.New(c.className));
    ASSERT_TRUE(type) << c.className;
    EXPECT_EQ(typeid(*type), c.typeClass) << c.className;
    EXPECT_EQ(type->VariantCode(), c.variant) << c.className;
    EXPECT_EQ(type->State(), kTypeCreatable) << c.className;
  }
  const Ref<EntityType> slot(bank_.New("Slot1"));
  // Slot1 names no slot in its class, yet the type reports one slot, whose value is -1.
  EXPECT_EQ(slot->GetInventorySlotCount(), 1);
  EXPECT_EQ(slot->GetInventorySlot(0), -1);
}

TEST_F(CreationTest, ProxySubpartHasItsClass) {
  const Ref<EntityType> type(bank_.New("ProxyBox"));
  EXPECT_NE(dynamic_cast<ProxySubpartType*>(type.Get()), nullptr);
  // This is the message a word without a registered row produces, as "car" does above, so its
  // absence shows that the row is filled.
  EXPECT_FALSE(Logged("(proxysubpart): not present in this build"));
}

TEST_F(CreationTest, UnknownNameIsReportedOnlyWithoutAScriptModule) {
  EXPECT_EQ(bank_.New("Nowhere"), nullptr);
  EXPECT_EQ(NewObjectByTypeName("Nowhere", "", false, &bank_), nullptr);
  EXPECT_TRUE(Logged("Cannot find vehicle type Nowhere"));

  // Knows no class at all, so the silence checked below comes from a module being installed and
  // not from the name being found.
  class EmptyModule : public EntityScriptModule {
   public:
    zrn::Class* FindClass(const char*) override { return nullptr; }
    bool Derives(const zrn::Class&, const zrn::Class&) const override { return false; }
    zrn::Class* DeriveClass(const char*, zrn::Class&, EntityType&) override { return nullptr; }
    Object* CreateInstance(zrn::Class&, bool, const CreationRecord&, EntityType&, LODShape*) override {
      return nullptr;
    }
    zrn::Class* ObjectBaseClass() override { return nullptr; }
  } module;
  class WithModule : public EntityHostLinks {
   public:
    explicit WithModule(EntityScriptModule& module) : module_(module) {}
    EntityScriptModule* ScriptModule() override { return &module_; }

   private:
    EntityScriptModule& module_;
  } host(module);
  InstallEntityHostLinks(&host);
  // The message logged by the first half would otherwise still be on record and fail the last
  // check.
  recorder_.Clear();
  EXPECT_EQ(NewObjectByTypeName("Nowhere", "", false, &bank_), nullptr);
  // Host and module are locals, so the links must be taken out before they go out of scope.
  InstallEntityHostLinks(nullptr);
  EXPECT_FALSE(Logged("Cannot find vehicle type"));
}

TEST_F(CreationTest, FactoriesSetTheObjectKinds) {
  Ref<Object> proxy(NewProxyObject("Sign", &bank_));
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->GetObjectKind(), ObjectKind::Temporary);
  EXPECT_TRUE(proxy->IsKindOf(NetworkObjectKind::ObjectTyped));

  // A plain typed object is no entity.
  EXPECT_EQ(NewNonAIVehicle("Sign", "", false, &bank_), nullptr);
  EXPECT_TRUE(Logged("Cannot create non-ai vehicle Sign,"));
  // A type that is no vehicle type.
  EXPECT_EQ(NewVehicle("Sign", "", false, &bank_), nullptr);
  // The two factories refuse at different points: NewNonAIVehicle could not make an entity from
  // this type, whereas NewVehicle rejects the type itself.
  EXPECT_TRUE(Logged("Bad vehicle type Sign"));
}

TEST_F(CreationTest, NoProxyTypeRefusesProxyQueries) {
  const Ref<EntityType> type(bank_.New("Missile"));
  // Proxy queries on this type answer with null and -1 and log the refusal instead of stopping the
  // program. Objects can still be made of it, as the end of the test shows.
  EXPECT_EQ(type->GetProxy(0, 0), nullptr);
  EXPECT_EQ(type->GetProxyAttribute(0, 0), -1);
  EXPECT_TRUE(Logged("No proxy, cannot get"));
  Ref<Object> made(CreateObjectOfType(*type, false));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::ObjectTyped));
}

// A module whose classes form a chain by name; the type's own class does not
// derive from the required one.
class ChainModule : public EntityScriptModule {
 public:
  zrn::Class* FindClass(const char* name) override {
    ++finds;
    // Both names lead to the same class, because || binds tighter than the conditional. The
    // counter lets the test bound the length of the walk.
    return std::string(name) == "ObjectTyped" || std::string(name) == "Loop" ? Fake(1) : nullptr;
  }
  // Denying every derivation forces creation to derive a class of its own, which DeriveClass
  // records by name.
  bool Derives(const zrn::Class& cls, const zrn::Class& base) const override { return false; }
  zrn::Class* DeriveClass(const char* name, zrn::Class&, EntityType&) override {
    derived = name;
    return Fake(2);
  }
  Object* CreateInstance(zrn::Class&, bool, const CreationRecord&, EntityType& type, LODShape*) override {
    return new ObjectTyped(nullptr, &type, CreationRecord{});
  }
  zrn::Class* ObjectBaseClass() override { return Fake(1); }
  // Addresses 64 and 128 are distinct non-null tokens to pass around; no class object lies behind
  // them, so they must not be dereferenced.
  static zrn::Class* Fake(uintptr_t n) { return reinterpret_cast<zrn::Class*>(n * 64); }

  int finds = 0;
  std::string derived;
};

TEST_F(CreationTest, ScriptedCreationWalksAtMostSixtyFourParents) {
  // "unlisted" is no known word, so Loop gets the plain base type, and its object comes through
  // the script module.
  UseConfig("class CfgNonAIVehicles { class Loop { simulation = \"unlisted\"; model = \"\"; }; };");
  const Ref<EntityType> type(bank_.New("Loop"));
  ASSERT_TRUE(type);
  // A parent chain that loops back onto the type itself.
  type->SetParentType(type.Get());
  ChainModule module;
  class Host : public EntityHostLinks {
   public:
    explicit Host(EntityScriptModule& module) : module_(module) {}
    EntityScriptModule* ScriptModule() override { return &module_; }

   private:
    EntityScriptModule& module_;
  } host(module);
  InstallEntityHostLinks(&host);
  Ref<Object> made(type->CreateObject(false, CreationRecord{}));
  InstallEntityHostLinks(nullptr);
  // Undoes the loop before the Ref goes, and ahead of the assertion that may end the test early.
  type->SetParentType(nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(module.derived, "Loop");
  // Allows two lookups beside the 64 levels; a walk that followed the loop without a limit would
  // never get here.
  EXPECT_LE(module.finds, 66);
  EXPECT_TRUE(Logged("Type 'Loop' must be inherited from class 'ObjectTyped'"));
  EXPECT_TRUE(Logged("its base types pass 64 levels"));
}

}  // namespace
