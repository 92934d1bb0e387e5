// The game's script links of the object layer and the entity types: native
// objects belong to the bound "Object" class while they live, and entity
// types create their objects through the script classes of the host's
// class table.

#include "bindings/scripting/object_script_links.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/quillon_api.h"
#include "objects/object_variants.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Script sources with different Object hierarchies are loaded through the shared fixture, then
// objects are created in three ways: natively with new, as script instances with NewInstance, and
// through an entity type with CreateScriptedObject. Load() has to run first, because the class
// lookups and the script context come from the loaded module. The tests read an object's class and
// compare the context's live count, script bytes or module references before creation and after
// the last Ref is gone. A leaked or doubly counted instance therefore shows up as a difference
// between the two readings.
constexpr const char* kObjectClasses =
    "class Object : Managed {}\n"
    "class ObjectTyped extends Object {}\n"
    "class Crate extends ObjectTyped { int m_Opened; }\n";

class ObjectScriptLinks : public GameScriptsTest {
 protected:
  // The links go in before a test body calls Load(), so the scripts are loaded with them in place.
  ObjectScriptLinks() { InstallGameObjectScripts(); }
  // Both installers take null here because the links live outside the fixture; otherwise they
  // would still be set when the next test starts.
  ~ObjectScriptLinks() override {
    InstallObjectScripts(nullptr);
    InstallEntityHostLinks(nullptr);
  }
  // The test's classes are appended to the game module's source, so they compile together with it.
  // A failed ASSERT_TRUE leaves this method but not the calling test, which goes on to its own
  // checks.
  void Load(const std::string& classes) {
    WriteSources(kCoreSource, kGameLibSource, std::string(kGameSource) + classes, kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  static zrn::Class* Entry(const char* name) { return GetQuillonAPI()->FindClassEntry(name); }
  static zrn::ScriptContext& Context() { return *GetGameScriptModule()->Context(); }
  // The vehicle configuration's two types, none of whose classes the
  // scripts declare but "Crate".
  void UseTypes() {
    // Two types with the same simulation and an empty model differ in name alone. That isolates
    // the name as the reason why one finds a script class and the other does not.
    const std::string text =
        "class CfgNonAIVehicles {"
        " class Crate { simulation = \"alwayshide\"; model = \"\"; };"
        " class Barrel { simulation = \"alwayshide\"; model = \"\"; }; };";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(config_.ParseStream(in), LSOK);
    bank_.SetConfig(&config_);
  }

  // Declared before bank_ and so destroyed after it: the bank is given this object's address in
  // UseTypes().
  ParamFile config_;
  VehicleTypeBank bank_;
};

TEST_F(ObjectScriptLinks, ANativeObjectBelongsToTheObjectClassWhileItLives) {
  Load(kObjectClasses);
  zrn::Class* const objectClass = Entry("Object");
  ASSERT_NE(objectClass, nullptr);
  // Read after Load(), so instances made while loading are part of the baseline and the later
  // difference is this test's object alone.
  const size_t before = Context().LiveInstanceCount();
  const int32_t moduleRefs = objectClass->Module()->RefCount();
  {
    // The inner block holds the sole Ref, so its closing brace destroys the object and the checks
    // below it see the state after destruction.
    const Ref<Object> object(new ObjectTyped(nullptr, nullptr, CreationRecord{}));
    EXPECT_EQ(object->GetClass(), objectClass);
    EXPECT_TRUE(Context().IsLiveInstance(object.Get()));
    EXPECT_EQ(Context().LiveInstanceCount(), before + 1);
  }
  EXPECT_EQ(Context().LiveInstanceCount(), before) << "the destroyed object is no longer counted";
  EXPECT_EQ(objectClass->Module()->RefCount(), moduleRefs) << "nor does it hold the module";
}

TEST_F(ObjectScriptLinks, AnObjectClassWithMembersOfItsOwnTakesNoNativeObjects) {
  // A natively made object has no room for the members behind its native part.
  Load("class Object : Managed { int m_Mark; }\nclass ObjectTyped extends Object {}\n");
  // Shows that the class itself loaded, so the null class expected below comes from its extra
  // member m_Mark and not from a failed compile.
  ASSERT_NE(Entry("Object"), nullptr);
  const Ref<Object> object(new ObjectTyped(nullptr, nullptr, CreationRecord{}));
  EXPECT_EQ(object->GetClass(), nullptr);
  EXPECT_FALSE(Context().IsLiveInstance(object.Get()));
}

TEST_F(ObjectScriptLinks, AnObjectBuiltForAScriptInstanceIsCountedOnce) {
  Load(kObjectClasses);
  zrn::Class* const crate = GetGameScriptModule()->FindClass("Crate", false);
  ASSERT_NE(crate, nullptr);
  const size_t before = Context().LiveInstanceCount();
  zrn::Instance* made = nullptr;
  {
    const ScriptConstructParams params;
    // The scope has to enclose NewInstance(), since the native constructor runs inside that call;
    // params is declared first so that it outlives the scope referring to it.
    const ScriptConstructScope scope(params);
    made = crate->NewInstance(Context());
  }
  ASSERT_NE(made, nullptr) << PrintToString(Errors());
  // Creating a Crate also runs the native Object constructor, which on its own would attach the
  // object to "Object". The instance must keep the script class it was made for, and the count
  // must rise by one, not two.
  EXPECT_EQ(made->GetClass(), crate) << "not the Object class its constructor would attach to";
  EXPECT_EQ(Context().LiveInstanceCount(), before + 1);
  Context().DeleteInstance(made, false);
  EXPECT_EQ(Context().LiveInstanceCount(), before);
}

TEST_F(ObjectScriptLinks, EntityTypesCreateThroughTheirScriptClassOrOneDerivedForThem) {
  Load(kObjectClasses);
  UseTypes();
  // A type named like a script class below the required one takes it.
  const Ref<EntityType> crateType(bank_.New("Crate"));
  ASSERT_TRUE(crateType);
  // "ObjectTyped" is the required base. The script class "Crate" extends it and bears the type's
  // name, so it is used directly and no class is derived.
  const Ref<Object> crate(crateType->CreateScriptedObject(false, CreationRecord{}, "ObjectTyped", nullptr));
  ASSERT_TRUE(crate) << PrintToString(Errors());
  EXPECT_NE(dynamic_cast<ObjectTyped*>(crate.Get()), nullptr);
  EXPECT_EQ(crate->GetClass(), GetGameScriptModule()->FindClass("Crate", false));
  EXPECT_EQ(crate->GetType(), crateType.Get());

  // A type without a script class gets one derived from the required
  // descriptor, registered in the module, which later types find.
  const Ref<EntityType> barrelType(bank_.New("Barrel"));
  ASSERT_TRUE(barrelType);
  const Ref<Object> barrel(barrelType->CreateScriptedObject(false, CreationRecord{}, "ObjectTyped", nullptr));
  ASSERT_TRUE(barrel) << PrintToString(Errors());
  zrn::Class* const derived = GetGameScriptModule()->FindClass("Barrel", false);
  // The loaded scripts declare no "Barrel", so finding it now proves that the creation above
  // registered it in the module.
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(barrel->GetClass(), derived);
  // The base is the very class entry that was named as required, so a derived class inherits from
  // the existing "ObjectTyped" and not from a copy.
  EXPECT_EQ(derived->BaseClass(), Entry("ObjectTyped"));
  EXPECT_NE(dynamic_cast<EntityDescriptor*>(derived), nullptr);
  EXPECT_NE(dynamic_cast<ObjectTyped*>(barrel.Get()), nullptr);
}

TEST_F(ObjectScriptLinks, AScriptMadeObjectReleasesItsMembersWithItsLastReference) {
  Load("class Object : Managed {}\nclass ObjectTyped extends Object {}\nclass Crate extends ObjectTyped { string m_Label; }\n");
  UseTypes();
  const Ref<EntityType> crateType(bank_.New("Crate"));
  ASSERT_TRUE(crateType);
  const size_t liveBefore = Context().LiveInstanceCount();
  // Taken after the type exists, so the bytes compared at the end cover just what the crate and
  // its label allocate.
  const int64_t bytesBefore = Context().ScriptBytes();
  {
    const Ref<Object> crate(crateType->CreateScriptedObject(false, CreationRecord{}, "ObjectTyped", nullptr));
    ASSERT_TRUE(crate) << PrintToString(Errors());
    const zrn::MemberVariable* const label = crate->GetClass()->FindVariable("m_Label");
    ASSERT_NE(label, nullptr);
    // Long enough that the context frees the text outright instead of
    // keeping its block for the next one.
    const std::string text(300, 'x');
    // The text is stored through the member's own slot, found by name on the instance. Releasing
    // the crate must then find and free it without help from the test.
    Context().SetString(text.c_str(), label, static_cast<const char**>(crate->FindVarPtr("m_Label")), true);
    // Guards the byte check at the end: had the text not been put on the context's heap, equal
    // byte counts would prove nothing about freeing the member.
    ASSERT_TRUE(Context().IsHeapText(*static_cast<const char**>(crate->FindVarPtr("m_Label"))));
  }
  EXPECT_EQ(Context().LiveInstanceCount(), liveBefore);
  EXPECT_EQ(Context().ScriptBytes(), bytesBefore) << "the instance and its string member are freed";
}

TEST_F(ObjectScriptLinks, AScriptMadeObjectRunsItsDestructorAndFreesWhatItOwnsWithItsLastReference) {
  Load("class Object : Managed {}\nclass ObjectTyped extends Object {}\n"
       "int g_CratesGone;\n"
       "class Crate extends ObjectTyped {\n"
       "  autoptr array<int> m_Contents;\n"
       "  void Crate() { m_Contents = new array<int>(); m_Contents.Insert(1); }\n"
       "  void ~Crate() { g_CratesGone = g_CratesGone + 1; }\n"
       "}\n");
  UseTypes();
  const Ref<EntityType> crateType(bank_.New("Crate"));
  ASSERT_TRUE(crateType);
  const size_t liveBefore = Context().LiveInstanceCount();
  {
    const Ref<Object> crate(crateType->CreateScriptedObject(false, CreationRecord{}, "ObjectTyped", nullptr));
    ASSERT_TRUE(crate) << PrintToString(Errors());
    // Two more than before: one for the crate and one for the array that its script constructor
    // assigns to m_Contents. This also shows that the constructor ran.
    ASSERT_EQ(Context().LiveInstanceCount(), liveBefore + 2) << "the crate and the array it owns";
  }
  EXPECT_EQ(Context().LiveInstanceCount(), liveBefore) << "the owned array went with the crate";
  zrn::Variable* const gone = GameGlobal("g_CratesGone");
  ASSERT_NE(gone, nullptr);
  // The script destructor adds one per run, so 1 means that it ran once; 0 would mean it was
  // skipped and 2 that it ran twice.
  EXPECT_EQ(gone->value.i, 1);
}

}  // namespace
}  // namespace game::test
