// The natives of the script class "Object" called as the script machine
// calls them: the configuration of the object's type by entry name (bases
// included), the position, direction and orientation operations, level
// names, and the owner natives of EntityAI over a small hierarchy.

#include "game/scripting/object_class_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/vehicle_type_bank.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "game/scripting/entity_inventory_natives.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/game/scripting/game_scripts_fixture.h"
#include "tests/game/scripting/inventory_fixture.h"

namespace game::test {
namespace {

using ObjectNativeFn = void (*)(zrn::Instance*, void**, zrn::Variable*);

// Fixture for calling the natives directly, without a script running. A native takes an array of
// argument cells, where each entry is the address of a variable holding the value: a string cell
// holds a const char*, a vector cell a float*. That is why the tests pass the address of a
// pointer, not the pointer itself. Text, Number and VectorOf build the result variable of the
// matching kind and hand back what the native left in it.
class ObjectClassNatives : public GameScriptsTest {
 protected:
  ObjectClassNatives() {
    // Crate holds mass, count, corners and Inner itself, while displayName and size stand in
    // CrateBase alone. A lookup that stopped at the object's own class would therefore miss
    // "displayName" and "size".
    entities_test::ParseConfig(config_,
                               "class CrateBase { displayName = \"Crate\"; size[] = {1.5, 2}; };\n"
                               "class Crate : CrateBase {\n"
                               "  mass = 12.5; count = 3; corners[] = {1, 2, 3, 4};\n"
                               "  class Inner { x = 1; };\n"
                               "};\n");
    type_ = new EntityAIType(config_.FindEntry("Crate"));
    crate_ = new EntityAI(nullptr, type_.Get(), CreationRecord{});
  }
  // The entity goes before the type it was built with, and the type before the cache is emptied.
  // config_ is a member, so it is destroyed after this body has run and its entries can still be
  // read during all three steps.
  ~ObjectClassNatives() override {
    crate_.Free();
    type_.Free();
    // A named type released goes to the process's type cache; it must not
    // outlive the configuration it reads.
    GVehicleTypeBank().ReleaseCache();
  }

  // Calls a native that takes one name and returns a string. The text is copied into a std::string
  // before the script string is given back, because the pointer in the result must not be read
  // after that.
  std::string Text(ObjectNativeFn native, zrn::Instance* self, const char* name) {
    zrn::Variable result = NativeResult(zrn::kKindString);
    const char* argument = name;
    void* arguments[] = {&argument};
    native(self, arguments, &result);
    // A null result becomes "<null>" and so stays distinct from an empty string. A test that
    // expects "" thereby also checks that the native set a string at all.
    const std::string text = result.value.text != nullptr ? result.value.text : "<null>";
    // The script's string goes back as the script's own result would.
    zrn::ScriptStringSet(&result.value.text, nullptr);
    return text;
  }
  // T selects both the kind the result is prepared with and the member it is read from. Any T
  // other than float is treated as an integer, so float and int32_t are the types to use here.
  template <typename T>
  T Number(ObjectNativeFn native, zrn::Instance* self, const char* name) {
    zrn::Variable result = NativeResult(std::is_same_v<T, float> ? zrn::kKindFloat : zrn::kKindInt);
    const char* argument = name;
    void* arguments[] = {&argument};
    native(self, arguments, &result);
    if constexpr (std::is_same_v<T, float>) {
      return result.value.f;
    } else {
      return result.value.i;
    }
  }
  // Returns what the native writes through the result's pointer. The -7 in each component is a
  // marker: where a test expects 0, as for the third element of "size", a native that left the
  // component alone would show up as -7.
  Vector3 VectorOf(ObjectNativeFn native, zrn::Instance* self, void** arguments = nullptr) {
    float xyz[3] = {-7.0f, -7.0f, -7.0f};
    zrn::Variable result = NativeResult(zrn::kKindVector);
    // A vector result carries no storage of its own, so it is pointed at the local array before
    // the call. The native has to write through this pointer, not replace it, since the values are
    // read from xyz afterwards.
    result.value.p = xyz;
    native(self, arguments, &result);
    return Vector3{xyz[0], xyz[1], xyz[2]};
  }

  ParamFile config_;
  Ref<EntityAIType> type_;
  Ref<EntityAI> crate_;
};

// Reads the same few entries through the string, int, float, vector and existence natives. The
// value natives answer an entry of the wrong kind like a missing one, with an empty string or
// zero, so a script needs the existence native to tell the two apart.
TEST_F(ObjectClassNatives, EntriesAreReadFromTheTypesClassWithItsBases) {
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "displayName"), "Crate") << "from the base";
  // The entry is a number in the configuration, and the string native gives it as text.
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "count"), "3");
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "missing"), "");
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "Inner"), "") << "a class is no value";
  EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, crate_.Get(), "count"), 3);
  EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, crate_.Get(), "corners"), 0)
      << "an array is no number";
  EXPECT_FLOAT_EQ(Number<float>(&ObjectConfigGetFloat, crate_.Get(), "mass"), 12.5f);
  EXPECT_FLOAT_EQ(Number<float>(&ObjectConfigGetFloat, crate_.Get(), "missing"), 0.0f);
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, crate_.Get(), "displayName"), 1);
  // Existence is about the name and not about a value: Inner counts as existing although the
  // string native returns "" for it.
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, crate_.Get(), "Inner"), 1);
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, crate_.Get(), "missing"), 0);

  struct Case {
    const char* entry;
    Vector3 expected;
  };
  const Case vectors[] = {
      {"size", {1.5f, 2.0f, 0.0f}},     // two elements: the third stays 0
      {"corners", {1.0f, 2.0f, 3.0f}},  // four: the first three
      {"mass", {0.0f, 0.0f, 0.0f}},     // a scalar is no array
      {"missing", {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : vectors) {
    // The table is const, so the address of c.entry would not convert to void*. The local copy
    // provides a cell that does.
    const char* argument = c.entry;
    void* arguments[] = {&argument};
    const Vector3 value = VectorOf(&ObjectConfigGetVector, crate_.Get(), arguments);
    EXPECT_FLOAT_EQ(value.x, c.expected.x) << c.entry;
    EXPECT_FLOAT_EQ(value.y, c.expected.y) << c.entry;
    EXPECT_FLOAT_EQ(value.z, c.expected.z) << c.entry;
  }
}

// Three receivers without usable configuration: an entity whose type has an empty class entry, an
// Object with a null type, and a bare script instance. The natives must answer with the empty
// value for each and not follow a null type or entry.
TEST_F(ObjectClassNatives, AnObjectWithoutTypeOrClassHasNoEntries) {
  const Ref<EntityAIType> classless(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> bare(new EntityAI(nullptr, classless.Get(), CreationRecord{}));
  const Ref<Object> untyped(new Object(nullptr, CreationRecord{}, true));
  // Both pointers are cast to the common base because a braced list in a range-for needs one
  // element type.
  for (zrn::Instance* const self :
       {static_cast<zrn::Instance*>(bare.Get()), static_cast<zrn::Instance*>(untyped.Get())}) {
    EXPECT_EQ(Text(&ObjectConfigGetString, self, "displayName"), "");
    EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, self, "displayName"), 0);
    EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, self, "count"), 0);
  }
  // Not an object at all.
  zrn::Instance plain(nullptr);
  // The argument has the base type Instance, so the compiler accepts it for any native. The native
  // itself has to find out that there is no Object behind it and answer 0.
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, &plain, "displayName"), 0);
}

// Each setter is checked through its getter, so the test depends on the pair agreeing. The setters
// return nothing and are therefore called with a null result.
TEST_F(ObjectClassNatives, PositionDirectionAndOrientationGoThroughTheObjectsOperations) {
  float to[3] = {12.0f, 3.0f, -4.0f};
  float* toCell = to;
  void* position[] = {&toCell};
  ObjectSetPosition(crate_.Get(), position, nullptr);
  const Vector3 at = VectorOf(&ObjectGetPosition, crate_.Get());
  EXPECT_FLOAT_EQ(at.x, 12.0f);
  EXPECT_FLOAT_EQ(at.y, 3.0f);
  EXPECT_FLOAT_EQ(at.z, -4.0f);

  float east[3] = {1.0f, 0.0f, 0.0f};
  float* eastCell = east;
  void* direction[] = {&eastCell};
  ObjectSetDirection(crate_.Get(), direction, nullptr);
  Vector3 facing = VectorOf(&ObjectGetDirection, crate_.Get());
  EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
  EXPECT_NEAR(facing.z, 0.0f, 1e-5f);

  // A quarter turn about the first angle from facing north: the direction
  // stays level and turns by 90 degrees.
  float north[3] = {0.0f, 0.0f, 1.0f};
  float* northCell = north;
  // The argument array is reused: changing its one slot is enough to pass another vector. Facing
  // north again gives the orientation a known start, independent of the eastward direction set
  // above.
  direction[0] = &northCell;
  ObjectSetDirection(crate_.Get(), direction, nullptr);
  float angles[3] = {90.0f, 0.0f, 0.0f};
  float* anglesCell = angles;
  void* orientation[] = {&anglesCell};
  ObjectSetOrientation(crate_.Get(), orientation, nullptr);
  facing = VectorOf(&ObjectGetDirection, crate_.Get());
  // The absolute value leaves the sense of the turn open: both (1, 0, 0) and (-1, 0, 0) are a
  // quarter turn from north.
  EXPECT_NEAR(std::fabs(facing.x), 1.0f, 1e-5f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
  EXPECT_NEAR(facing.z, 0.0f, 1e-5f);

  // A plain object has no speeds.
  EXPECT_FLOAT_EQ(VectorOf(&ObjectGetSpeed, crate_.Get()).x, 0.0f);
  EXPECT_FLOAT_EQ(VectorOf(&ObjectGetModelSpeed, crate_.Get()).z, 0.0f);
}

// A point goes from the model into the world by the object's transform and
// back again; an object without a model has no memory point.
TEST_F(ObjectClassNatives, PointsGoBetweenTheModelAndTheWorldAndBack) {
  float to[3] = {12.0f, 3.0f, -4.0f};
  float* toCell = to;
  void* position[] = {&toCell};
  ObjectSetPosition(crate_.Get(), position, nullptr);
  float east[3] = {1.0f, 0.0f, 0.0f};
  float* eastCell = east;
  void* direction[] = {&eastCell};
  ObjectSetDirection(crate_.Get(), direction, nullptr);

  float ahead[3] = {0.0f, 0.0f, 2.0f};
  float* aheadCell = ahead;
  void* local[] = {&aheadCell};
  // Traced: the object stands at (12, 3, -4) and faces (1, 0, 0), so the local z axis lies along
  // world x. The local point (0, 0, 2) becomes (12 + 2, 3, -4) = (14, 3, -4).
  const Vector3 global = VectorOf(&ObjectGetGlobalPosNative, crate_.Get(), local);
  EXPECT_NEAR(global.x, 14.0f, 1e-4f) << "two metres ahead of an object facing east";
  EXPECT_NEAR(global.y, 3.0f, 1e-4f);
  EXPECT_NEAR(global.z, -4.0f, 1e-4f);

  // The computed world point is fed back instead of the ideal (14, 3, -4), so this half checks
  // that the two natives are inverses of each other. The result should be the starting point (0,
  // 0, 2) within the tolerance.
  float world[3] = {global.x, global.y, global.z};
  float* worldCell = world;
  void* back[] = {&worldCell};
  const Vector3 again = VectorOf(&ObjectGetLocalPosNative, crate_.Get(), back);
  EXPECT_NEAR(again.x, 0.0f, 1e-4f);
  EXPECT_NEAR(again.y, 0.0f, 1e-4f);
  EXPECT_NEAR(again.z, 2.0f, 1e-4f);

  // -1 stands for "no such point", because 0 could be a real index.
  EXPECT_EQ(Number<int32_t>(&ObjectGetMemoryPointIndexNative, crate_.Get(), "lamp"), -1);
  zrn::Instance plain(nullptr);
  EXPECT_EQ(Number<int32_t>(&ObjectGetMemoryPointIndexNative, &plain, "lamp"), -1) << "no object";
}

// The name depends on the level belonging to the given model. Each model gets one level of its own
// at the same resolution 1, so resolution alone cannot tell the foreign level from the right one.
TEST_F(ObjectClassNatives, ALevelOfAnotherModelIsNamedError) {
  Ref<LODShape> model(new LODShape());
  Ref<Shape> level(new Shape());
  model->AddLevel(level.Get(), 1.0f);
  Ref<LODShape> other(new LODShape());
  Ref<Shape> foreign(new Shape());
  other->AddLevel(foreign.Get(), 1.0f);

  // The exact name is left open; what counts is that a level found in its model does not get the
  // error name. A null model or a null level gives "Error" as well.
  EXPECT_STRNE(ModelLevelName(model.Get(), level.Get()), "Error");
  EXPECT_STREQ(ModelLevelName(model.Get(), foreign.Get()), "Error");
  EXPECT_STREQ(ModelLevelName(model.Get(), nullptr), "Error");
  EXPECT_STREQ(ModelLevelName(nullptr, level.Get()), "Error");
}

// Builds two chains: item in backpack in person, and boxed in groundBox with no person above.
// OwnerOf goes one step up, while OwnerPlayerOf climbs until it meets a person and starts with the
// entity itself.
TEST_F(ObjectClassNatives, TheOwnerIsTheEntityParentAndTheOwnerPlayerThePersonAbove) {
  const Ref<EntityAIType> plainType(new EntityAIType(ParamEntryPtr()));
  const Ref<Person> person(new Person(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> backpack(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> item(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> groundBox(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> boxed(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  backpack->SetHierarchyParent(person.Get());
  item->SetHierarchyParent(backpack.Get());
  boxed->SetHierarchyParent(groundBox.Get());

  struct Case {
    const char* what;
    EntityAI* entity;
    EntityAI* owner;
    Person* player;
  };
  // The first row shows the difference: a person has no owner but is its own owner player. For the
  // item the owner is the backpack one step up, and the player is the person two steps up.
  const Case cases[] = {
      {"the character itself", person.Get(), nullptr, person.Get()},
      {"its backpack", backpack.Get(), person.Get(), person.Get()},
      {"an item in the backpack", item.Get(), backpack.Get(), person.Get()},
      {"a container on the ground", groundBox.Get(), nullptr, nullptr},
      {"an item in that container", boxed.Get(), groundBox.Get(), nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnerOf(*c.entity), c.owner) << c.what;
    EXPECT_EQ(OwnerPlayerOf(*c.entity), c.player) << c.what;
  }
  // The links are undone while the local references still hold all five entities, so none is
  // released while it is part of a hierarchy. A new link added above needs its counterpart here.
  item->SetHierarchyParent(nullptr);
  backpack->SetHierarchyParent(nullptr);
  boxed->SetHierarchyParent(nullptr);
}

}  // namespace
}  // namespace game::test
