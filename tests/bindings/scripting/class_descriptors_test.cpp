// The descriptors that take the place of the game's compiled native
// classes: the class table, derived script classes, and entity instances
// made only from an entity type's construction record.

#include "bindings/scripting/class_descriptors.h"

#include <gtest/gtest.h>

#include <string>

#include "game/inventory/book_and_compass_items.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/script_projects.h"
#include "bindings/scripting/shared_natives.h"
#include "entities/entity_ai.h"
#include "game/inventory/inventory_item.h"
#include "objects/object_link.h"
#include "objects/object_variants.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Runs native class descriptors against real script modules. A test writes sources, loads the game
// module, which binds the descriptors of the classes it declares, and then makes instances through
// a script function or through NewInstance. Entity classes build an object only while a
// ScriptConstructScope makes a record current, so a scope surrounds each entity "new" that is
// meant to work. Globals such as g_Counted and g_Destroyed, live counts and the error list then
// show which class made the object and who may free it.
constexpr const char* kNativeClasses =
    "class PlayerIdentity { int m_Script; }\n"
    "class MyIdentity extends PlayerIdentity { int m_More; }\n"
    "class UIMenuPanel : Managed {}\n"
    "class Object : Managed {}\n"
    "class ObjectTyped extends Object {}\n"
    "class ProxyInventory extends ObjectTyped {}\n"
    "class Transport extends Object {}\n"
    "class EntityAI extends Object {}\n"
    "class ScriptedEntity extends EntityAI {}\n"
    "class MyTyped extends ObjectTyped { int m_Count; }\n"
    "PlayerIdentity g_Identity;\n"
    "Object g_Object;\n"
    "void MakeIdentity() { g_Identity = new MyIdentity(); }\n"
    "void MakeObject() { g_Object = new Object(); }\n"
    "void Forget() { delete g_Identity; g_Object = NULL; }\n"
    "int g_Destroyed;\n"
    "class Counted extends EntityAI { void ~Counted() { g_Destroyed = g_Destroyed + 1; } }\n"
    "class SelfDeleting extends EntityAI { void SelfDeleting() { delete this; } }\n"
    "Counted g_Counted;\n"
    "Counted g_Other;\n"
    "void MakeCounted() { g_Counted = new Counted(); g_Other = g_Counted; }\n"
    "void DeleteCounted() { delete g_Counted; }\n";

// A native entity object of the test: what its factory was given.
struct TestEntity : zrn::ManagedInstance {
  // Starts with no class: the descriptor gives the instance its class after construction, which
  // the GetClass check in the factory test relies on. The create flag and model are copied from
  // the record so that the test can see what arrived.
  explicit TestEntity(const ScriptConstructParams& params)
      : zrn::ManagedInstance(nullptr), createFlag(params.createFlag), model(params.model) {}
  int32_t marker = 0x5EED;
  bool createFlag;
  LODShape* model;
};

// Builds in memory that the descriptor has already reserved, so the size registered with the
// factory must be that of TestEntity. Nothing is allocated here.
zrn::Instance* ConstructTestEntity(void* memory, const ScriptConstructParams& params) {
  return new (memory) TestEntity(params);
}

class ClassDescriptors : public GameScriptsTest {
 protected:
  void Load() { LoadWith(kNativeClasses); }
  // The given classes are appended to the common game source, so they may use what it declares. A
  // failed ASSERT here returns only from this helper, which is why callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void LoadWith(const char* classes) {
    WriteSources(kCoreSource, kGameLibSource, std::string(kGameSource) + classes, kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  // Binds one descriptor and fills its table entry.
  static zrn::Class* Bind(zrn::Class* (*create)(const char*, zrn::ScriptModule&),
                          const char* name) {
    // A null descriptor means that the class was not bound, and the table entry then stays as it
    // was.
    zrn::Class* const descriptor = create(name, *GetGameScriptModule());
    if (descriptor != nullptr) GetQuillonAPI()->SetClassEntry(name, descriptor);
    return descriptor;
  }
  // Goes from base to derived, so that each descriptor finds its base already bound.
  static void BindObjectKinds() {
    Bind(&ObjectClass_new, "Object");
    Bind(&ObjectTypedClass_new, "ObjectTyped");
    Bind(&ProxyInventoryClass_new, "ProxyInventory");
  }
  // Looks in the API's class table, while ScriptClass asks the compiled module. For a bound class
  // both give the same descriptor, and several tests compare the two.
  static zrn::Class* Entry(const char* name) { return GetQuillonAPI()->FindClassEntry(name); }
  static zrn::Class* ScriptClass(const char* name) {
    return GetGameScriptModule()->FindClass(name, false);
  }
  static zrn::ScriptContext& Context() { return *GetGameScriptModule()->Context(); }
};

TEST_F(ClassDescriptors, EachKindTakesItsClassAndItsTableEntry) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two.
  EXPECT_NE((dynamic_cast<NativeDescriptor<zrn::Class, PlayerIdentityNative>*>(Entry("PlayerIdentity"))),
            nullptr);
  EXPECT_NE(dynamic_cast<InstanceDescriptor<zrn::ManagedClass>*>(Entry("UIMenuPanel")), nullptr);
  auto* const object = dynamic_cast<EntityDescriptor*>(Entry("Object"));
  auto* const typed = dynamic_cast<EntityDescriptor*>(Entry("ObjectTyped"));
  auto* const proxy = dynamic_cast<EntityDescriptor*>(Entry("ProxyInventory"));
  ASSERT_NE(object, nullptr);
  ASSERT_NE(typed, nullptr);
  ASSERT_NE(proxy, nullptr);
  EXPECT_NE(proxy, typed) << "the proxy inventory keeps an entry of its own";
  EXPECT_EQ(ScriptClass("ObjectTyped"), typed) << "the descriptor is the script's class now";
  EXPECT_EQ(typed->BaseClass(), object);
  // Classes the scripts do not declare leave their entries empty, silently.
  for (const char* absent : {"Building", "Church", "Fountain", "Man", "PASReceiver", "Car"})
    EXPECT_EQ(Entry(absent), nullptr) << absent;
  for (const std::string& error : Errors())
    EXPECT_EQ(error.find("Church"), std::string::npos) << error;
}

TEST_F(ClassDescriptors, DerivedScriptClassesKeepTheKindAndTheNativeSize) {
  ASSERT_NO_FATAL_FAILURE(Load());
  zrn::Class* const identity = Bind(&PlayerIdentityClass_new, "PlayerIdentity");
  ASSERT_NE(identity, nullptr);
  // MyIdentity exists only in script source, yet its class object has the descriptor type of its
  // native base, so its instances get the native part too.
  auto* const mine =
      dynamic_cast<NativeDescriptor<zrn::Class, PlayerIdentityNative>*>(ScriptClass("MyIdentity"));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->BaseClass(), identity);
  // A derived instance contains the whole native object of its base, so it needs at least that
  // much room.
  EXPECT_GE(mine->NativeSize(), identity->NativeSize());
  // A script "new" of the derived class makes an instance of it.
  GetGameScriptModule()->CallFunction("MakeIdentity");
  const zrn::Variable* const made = GameGlobal("g_Identity");
  ASSERT_NE(made, nullptr);
  // PlayerIdentity is a plain class, so its variable holds the instance pointer itself. A variable
  // of a managed class such as EntityAI holds a tracker, and this cast would be wrong there.
  auto* const instance = static_cast<zrn::Instance*>(made->value.p);
  ASSERT_NE(instance, nullptr) << PrintToString(Errors());
  EXPECT_EQ(instance->GetClass(), mine);
  // A plain instance lives until it is deleted, and holds its module.
  GetGameScriptModule()->CallFunction("Forget");
}

TEST_F(ClassDescriptors, DerivedEntityClassesKeepTheKindAndTheNativeSize) {
  ASSERT_NO_FATAL_FAILURE(Load());
  BindObjectKinds();
  auto* const myTyped = dynamic_cast<EntityDescriptor*>(ScriptClass("MyTyped"));
  ASSERT_NE(myTyped, nullptr);
  EXPECT_EQ(myTyped->BaseClass(), Entry("ObjectTyped"));
  // Equal although MyTyped declares an int of its own: script members do not count towards the
  // native size.
  EXPECT_EQ(myTyped->NativeSize(), Entry("ObjectTyped")->NativeSize());
}

TEST_F(ClassDescriptors, AnEntityNewWithoutAConstructionRecordIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Load());
  BindObjectKinds();
  // No scope is open here, so the script's "new" finds no construction record; the global stays
  // null and the refusal goes to the error list.
  GetGameScriptModule()->CallFunction("MakeObject");
  const zrn::Variable* const made = GameGlobal("g_Object");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->value.p, nullptr);
  bool refused = false;
  for (const std::string& error : Errors())
    refused = refused || error.find("Can't create class instance") != std::string::npos;
  EXPECT_TRUE(refused) << PrintToString(Errors());
  // With a record but no layer to build the object, nothing is made either.
  zrn::Class* const transport = Bind(&TransportClass_new, "Transport");
  ASSERT_NE(transport, nullptr);
  const ScriptConstructParams params;
  const ScriptConstructScope scope(params);
  EXPECT_EQ(transport->NewInstance(Context()), nullptr);
}

TEST_F(ClassDescriptors, WithARecordTheFactoryBuildsTheObjectOfTheDerivedClass) {
  const NativeEntityFactory factory{sizeof(TestEntity), &ConstructTestEntity};
  // Registered before loading, because descriptors are made during the load and again in
  // BindObjectKinds, and each has to find the factory at that moment.
  InstallNativeEntityFactory("ObjectTypedClass", &factory);
  ASSERT_NO_FATAL_FAILURE(Load());
  BindObjectKinds();
  // Withdrawn before anything is made. NewInstance below still builds a TestEntity, so the
  // descriptors took the factory when they were made. This also leaves no registered pointer to a
  // local variable once the test ends.
  InstallNativeEntityFactory("ObjectTypedClass", nullptr);
  zrn::Class* const myTyped = ScriptClass("MyTyped");
  ASSERT_NE(myTyped, nullptr);
  // MyTyped is only a script class, but it inherits the size the factory asked for; with less, the
  // constructor would write past the instance's memory.
  EXPECT_GE(myTyped->NativeSize(), sizeof(TestEntity)) << "room for the native object";

  ScriptConstructParams params;
  params.createFlag = true;
  zrn::Instance* made = nullptr;
  {
    // Only the creation happens inside the scope, so the check further down can show that no
    // record stays current afterwards.
    const ScriptConstructScope scope(params);
    made = myTyped->NewInstance(Context());
  }
  ASSERT_NE(made, nullptr) << PrintToString(Errors());
  auto* const entity = static_cast<TestEntity*>(made);
  EXPECT_EQ(entity->marker, 0x5EED);
  EXPECT_TRUE(entity->createFlag) << "the record's create flag reaches the constructor";
  EXPECT_EQ(made->GetClass(), myTyped) << "the object reports the class that made it";
  EXPECT_EQ(ScriptConstructScope::Current(), nullptr) << "the scope ended with its block";
  // Nothing holds a counted reference to the instance, so the test has to give it back to the
  // context itself.
  Context().DeleteInstance(made, false);
}

// The tree and bush classes derive from ObjectTyped, which only the game sources declare, so this
// project compiles only on top of a loaded game module. MyTree adds one more level, to show that a
// kind carries over to script classes derived from it.
constexpr const char* kWorldClasses =
    "int g_WorldReady = 1;\n"
    "class TreeHard extends ObjectTyped {}\n"
    "class BushSoft extends ObjectTyped {}\n"
    "class MyTree extends TreeHard { int m_Age; }\n"
    "class InventoryItem : Managed {}\n"
    "class ItemBook extends InventoryItem {}\n";

TEST_F(ClassDescriptors, TheWorldProjectBindsItsClassesAndLeavesMissingOnesEmpty) {
  WriteSources(kCoreSource, kGameLibSource, std::string(kGameSource) + kNativeClasses, kWorldClasses,
               kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  zrn::ScriptModule* const world = GetQuillonAPI()->CompileWorldScripts();
  ASSERT_NE(world, nullptr) << PrintToString(Errors());
  auto* const tree = dynamic_cast<EntityDescriptor*>(Entry("TreeHard"));
  ASSERT_NE(tree, nullptr);
  // The same object and not merely a class of the same name: the descriptor has replaced the
  // compiled class inside the world module.
  EXPECT_EQ(tree, world->FindClass("TreeHard", false));
  EXPECT_EQ(tree->BaseClass(), Entry("ObjectTyped")) << "the declared base is kept";
  EXPECT_NE(Entry("BushSoft"), nullptr);
  EXPECT_NE(Entry("ItemBook"), nullptr);
  for (const char* absent : {"Church", "Fountain", "Zombie", "StaticTransmitter"})
    EXPECT_EQ(Entry(absent), nullptr) << absent;
  for (const std::string& error : Errors())
    EXPECT_EQ(error.find("Church"), std::string::npos) << error;

  // A script class below a tree kind builds that kind's wind-animated object.
  auto* const myTree = dynamic_cast<EntityDescriptor*>(world->FindClass("MyTree", false));
  ASSERT_NE(myTree, nullptr);
  EXPECT_EQ(myTree->NativeSize(), tree->NativeSize());
  zrn::Instance* made = nullptr;
  {
    const ScriptConstructParams params;
    const ScriptConstructScope scope(params);
    made = myTree->NewInstance(Context());
  }
  ASSERT_NE(made, nullptr) << PrintToString(Errors());
  auto* const object = dynamic_cast<ObjectWindAnim*>(made);
  ASSERT_NE(object, nullptr);
  // The stiffness belongs to the hard tree's parameters, so it shows which wind-animated variant
  // was built and not just that one was.
  EXPECT_EQ(object->GetWindAnimParams().stiffness, WindAnimParTreeHard::kStiffness);
  EXPECT_EQ(made->GetClass(), myTree);
  Context().DeleteInstance(made, false);
  // A plain item is built from the type alone.
  {
    const ScriptConstructParams params;
    const ScriptConstructScope scope(params);
    // Uses the table entry directly, without a derived script class in between.
    made = Entry("ItemBook")->NewInstance(Context());
  }
  ASSERT_NE(made, nullptr) << PrintToString(Errors());
  EXPECT_NE(dynamic_cast<ItemBook*>(made), nullptr);
  // The book is reachable as an entity although the script declares InventoryItem straight on
  // Managed: what the native object is comes from its C++ class, not from the script's bases.
  EXPECT_EQ(CastToEntityAI(dynamic_cast<::Object*>(made)), made);
  Context().DeleteInstance(made, false);
}

TEST_F(ClassDescriptors, DerivedClassesOfTheBuiltInKindsBuildTheirObjects) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // The two flags give the C++ classes expected of the built object. They do not follow the script
  // hierarchy alone: EntityAI is not typed, while ScriptedEntity, which derives from it in script,
  // is.
  struct Case {
    const char* kind;
    bool typed;
    bool scripted;
  };
  for (const Case& kind : {Case{"Object", false, false}, Case{"ObjectTyped", true, false},
                           Case{"ProxyInventory", true, false}, Case{"EntityAI", false, false},
                           Case{"ScriptedEntity", true, true}}) {
    SCOPED_TRACE(kind.kind);
    zrn::Class* const descriptor = Entry(kind.kind);
    ASSERT_NE(descriptor, nullptr);
    // What an entity type does for a configuration class without a script
    // class of its own.
    zrn::Class* const derived = descriptor->CreateDerivedClass(Context(), "ConfigClass", 0);
    ASSERT_NE(dynamic_cast<EntityDescriptor*>(derived), nullptr);
    EXPECT_EQ(derived->BaseClass(), descriptor);
    EXPECT_EQ(derived->NativeSize(), descriptor->NativeSize());
    ScriptConstructParams params;
    // An arbitrary id that a default record would not give, so finding it on the object shows that
    // the record reached the constructor.
    params.id.objectId = 77;
    zrn::Instance* made = nullptr;
    {
      const ScriptConstructScope scope(params);
      made = derived->NewInstance(Context());
    }
    ASSERT_NE(made, nullptr) << PrintToString(Errors());
    auto* const object = dynamic_cast<::Object*>(made);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(dynamic_cast<ObjectTyped*>(made) != nullptr, kind.typed);
    EXPECT_EQ(dynamic_cast<ScriptedEntity*>(made) != nullptr, kind.scripted);
    EXPECT_EQ(object->Id(), 77) << "the record's object id";
    EXPECT_EQ(made->GetClass(), derived);
    // The instance refers to its class, so it has to go before the class is deleted. The class
    // made by CreateDerivedClass belongs to the test, which frees it at the end of each round.
    Context().DeleteInstance(made, false);
    delete derived;
  }
}

// A script's delete never takes a world object from the references that
// hold it, but an object the script made that nothing counts is its alone:
// left alive it would hold the module for ever.
TEST_F(ClassDescriptors, AScriptsDeleteFreesOnlyAnEntityNobodyCounts) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NE(dynamic_cast<EntityDescriptor*>(ScriptClass("Counted")), nullptr);
  zrn::Class* const counted = ScriptClass("Counted");
  // Makes a new object through the script and returns it without counting it. The globals hold
  // only trackers, so the object has no counted owner until the caller puts it in a Ref. Null
  // means that the creation failed or the global is empty.
  const auto made = [this]() -> ::Object* {
    const ScriptConstructParams params;
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("MakeCounted");
    const zrn::Variable* const global = GameGlobal("g_Counted");
    if (global == nullptr || global->value.p == nullptr) return nullptr;
    return dynamic_cast<::Object*>(static_cast<zrn::WeakPtrTracker*>(global->value.p)->Target());
  };
  // The script destructor adds one each time it runs, so this counts the destroyed objects over
  // the whole test, not just the latest one.
  const auto destroyed = [this] { return GameGlobal("g_Destroyed")->value.i; };
  // The script's other reference to it.
  const auto tracked = [this] {
    const zrn::Variable* const global = GameGlobal("g_Other");
    return global->value.p != nullptr &&
           static_cast<zrn::WeakPtrTracker*>(global->value.p)->Target() != nullptr;
  };

  // The returned pointer is only compared and not held, so the object has no counted reference
  // when the script deletes it.
  ASSERT_NE(made(), nullptr) << PrintToString(Errors());
  EXPECT_EQ(counted->LiveCount(), 1u);
  GetGameScriptModule()->CallFunction("DeleteCounted");
  EXPECT_EQ(destroyed(), 1) << "its script destructor ran";
  EXPECT_EQ(counted->LiveCount(), 0u) << "and it went back to the context";
  EXPECT_FALSE(tracked()) << "the script's reference reads null";

  // The second object gets a counted reference at once, so the same script delete must now leave
  // it alone: the destructor count stays at 1 and the tracker still finds its target.
  Ref<::Object> held(made());
  ASSERT_NE(held, nullptr);
  GetGameScriptModule()->CallFunction("DeleteCounted");
  EXPECT_EQ(destroyed(), 1) << "a counted object stays with its holders";
  EXPECT_TRUE(Context().IsLiveInstance(held.Get()));
  EXPECT_TRUE(tracked());
  // Drops the only counted reference. The script destructor runs on this path too, which takes the
  // count from 1 to 2.
  held.Free();
  EXPECT_EQ(destroyed(), 2) << "the last counted release frees it";
  EXPECT_EQ(counted->LiveCount(), 0u);

  // The object a type is making is not yet counted: its own constructor's
  // delete must not free what the type is about to take.
  zrn::Class* const selfDeleting = ScriptClass("SelfDeleting");
  ASSERT_NE(selfDeleting, nullptr);
  zrn::Instance* instance = nullptr;
  {
    const ScriptConstructParams params;
    const ScriptConstructScope scope(params);
    // The constructor runs "delete this" inside this call, at a moment when the object has no
    // counted reference, just like the first Counted object above. Only the fact that it is still
    // being made keeps it alive.
    instance = Context().CreateClassInstance(*selfDeleting, true);
  }
  ASSERT_NE(instance, nullptr) << PrintToString(Errors());
  EXPECT_TRUE(Context().IsLiveInstance(instance));
  // Takes the first counted reference, as an entity type would, and frees the object when the test
  // ends.
  const Ref<::Object> taken(dynamic_cast<::Object*>(instance));
  EXPECT_NE(taken, nullptr);
}

// The scripts must declare the classes of counted kinds managed: a plain
// class's variables hold bare pointers that the bound kind would read as
// trackers. Such a class keeps its compiled form and its natives stay
// unbound; the plain kinds bind as before.
TEST_F(ClassDescriptors, ACountedKindDeclaredAsAPlainClassIsNotBound) {
  // The same names as in the other tests, but without the Managed base, so Object, EntityAI and
  // UIMenuPanel compile as plain classes that do not fit their managed descriptors.
  WriteSources(kCoreSource, kGameLibSource,
               std::string(kGameSource) +
                   "class PlayerIdentity {}\n"
                   "class Object {}\n"
                   "class EntityAI extends Object {}\n"
                   "class UIMenuPanel {}\n",
               kWorldSource, kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  for (const char* plain : {"Object", "EntityAI", "UIMenuPanel"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(Entry(plain), nullptr);
    // The module still has the class, but in its plain compiled form, which shows that the refused
    // binding did not replace it.
    EXPECT_EQ(dynamic_cast<zrn::ManagedClass*>(ScriptClass(plain)), nullptr);
    // Counts matching lines instead of searching for one, so a refusal reported twice for the same
    // class fails as well.
    size_t lines = 0;
    for (const std::string& error : Errors())
      lines += error.find(std::string("Native class '") + plain + "' is managed") != std::string::npos;
    EXPECT_EQ(lines, 1u) << PrintToString(Errors());
  }
  EXPECT_NE(Entry("PlayerIdentity"), nullptr) << "a plain kind binds";
}

// The other way round: a plain kind's natives read bare pointers where a
// class declared managed holds trackers. The script context refuses any
// binding of the other kind, whoever binds it.
TEST_F(ClassDescriptors, APlainKindDeclaredManagedIsNotBound) {
  // PlayerIdentity has the wrong declaration for its kind and Object the right one, so a single
  // load shows the refusal and also that it does not stop the other class from binding.
  ASSERT_NO_FATAL_FAILURE(LoadWith("class PlayerIdentity : Managed {}\n"
                                   "class Object : Managed {}\n"));
  EXPECT_EQ(Entry("PlayerIdentity"), nullptr);
  EXPECT_EQ(CountLines("Native class 'PlayerIdentity' is not managed, but the scripts declare it "
                       "managed: not bound"),
            1u)
      << PrintToString(Errors());
  EXPECT_NE(Entry("Object"), nullptr) << "a managed kind declared managed binds";
}

// Answers whether the first argument resolves to an entity. EntityArgument reads the argument as a
// tracker, so the answer depends on the script passing one.
void IsEntityNative(void** arguments, zrn::Variable* result) {
  ResultBool(result, EntityArgument(arguments, 0) != nullptr);
}

TEST_F(ClassDescriptors, AnEntityOfAClassDeclaredWithoutAManagedBaseReachesANativeAsNoEntity) {
  // Bound, the scripts would hand the native a bare pointer where it reads
  // a tracker (the native crashed on it).
  ASSERT_NO_FATAL_FAILURE(LoadWith(
      "class Object {}\n"
      "class EntityAI extends Object {}\n"
      "class InventoryItem extends EntityAI {}\n"
      "proto native bool IsEntity(EntityAI entity);\n"
      "EntityAI g_Item;\n"
      "bool PassItem() { g_Item = new InventoryItem(); return IsEntity(g_Item); }\n"
      "void Forget() { delete g_Item; }\n"));
  // The script declares IsEntity without a body, so the native must be registered before PassItem
  // calls it.
  ASSERT_NE(GetGameScriptModule()->RegisterInternal("IsEntity", &IsEntityNative), nullptr);
  EXPECT_EQ(Entry("InventoryItem"), nullptr);
  const ScriptConstructParams params;
  // With a record current, a 0 from PassItem cannot come from an entity "new" refused for lack of
  // one; it has to come from how the classes are declared.
  const ScriptConstructScope scope(params);
  const zrn::Variable* const passed = GetGameScriptModule()->CallFunction("PassItem");
  ASSERT_NE(passed, nullptr) << PrintToString(Errors());
  EXPECT_EQ(passed->value.i, 0) << "a plain script object is no entity";
  // A plain instance lives until it is deleted and holds its module, so the script has to delete
  // the item before the fixture takes the module down.
  GetGameScriptModule()->CallFunction("Forget");
}

}  // namespace
}  // namespace game::test
