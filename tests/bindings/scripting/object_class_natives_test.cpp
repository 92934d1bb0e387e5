// The natives of the script class "Object" called as the script machine
// calls them: the configuration of the object's type by entry name (bases
// included), the position, direction and orientation operations, level
// names, and the owner natives of EntityAI over a small hierarchy.

#include "bindings/scripting/object_class_natives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/vehicle_type_bank.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/item_vehicle_world_natives.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/named_selection.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/counted_reference.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/bindings/scripting/inventory_fixture.h"

namespace game::test {
namespace {

using ObjectNativeFn = void (*)(zrn::Instance*, void**, zrn::Variable*);

// The crate has a type but no model, and several tests rely on that: its clipping radius is 0, it
// has no memory points and its list of levels is empty.
class ObjectClassNatives : public GameScriptsTest {
 protected:
  ObjectClassNatives() {
    // The entries are chosen for their edges: displayName and size exist only in the base class,
    // size is one element shorter than a vector and corners one longer, and Inner is a class where
    // a value might be expected.
    entities_test::ParseConfig(config_,
                               "class CrateBase { displayName = \"Crate\"; size[] = {1.5, 2}; };\n"
                               "class Crate : CrateBase {\n"
                               "  mass = 12.5; count = 3; corners[] = {1, 2, 3, 4};\n"
                               "  class Inner { x = 1; };\n"
                               "};\n");
    // The type reads its entries from config_, so the configuration must outlive it.
    type_ = new EntityAIType(config_.FindEntry("Crate"));
    crate_ = new EntityAI(nullptr, type_.Get(), CreationRecord{});
  }
  ~ObjectClassNatives() override {
    // The entity was built on the type, so it is let go first. Both go before the cache is
    // emptied, because a type released afterwards would land in the cache again.
    crate_.Free();
    type_.Free();
    // A named type released goes to the process's type cache; it must not
    // outlive the configuration it reads.
    GVehicleTypeBank().ReleaseCache();
  }

  // A native receives an array of pointers to argument cells. For a string the cell holds a char
  // pointer, so the address of that pointer is passed, not the text itself.
  std::string Text(ObjectNativeFn native, zrn::Instance* self, const char* name) {
    zrn::Variable result = NativeResult(zrn::kKindString);
    const char* argument = name;
    void* arguments[] = {&argument};
    native(self, arguments, &result);
    // The text is copied before the script string is released below. A null result becomes
    // "<null>", so a test that expects "" also proves that the native set a string.
    const std::string text = result.value.text != nullptr ? result.value.text : "<null>";
    // The script's string goes back as the script's own result would.
    zrn::ScriptStringSet(&result.value.text, nullptr);
    return text;
  }
  // The type asked for picks both the kind of the result variable and the member read back: float
  // goes through value.f, anything else through value.i.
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
  Vector3 VectorOf(ObjectNativeFn native, zrn::Instance* self, void** arguments = nullptr) {
    // A vector result is written through the pointer in value.p. The buffer starts at -7 so that a
    // native that writes nothing is noticed: the zeros expected for a missing entry must really
    // have been stored.
    float xyz[3] = {-7.0f, -7.0f, -7.0f};
    zrn::Variable result = NativeResult(zrn::kKindVector);
    result.value.p = xyz;
    native(self, arguments, &result);
    return Vector3{xyz[0], xyz[1], xyz[2]};
  }

  // Members are destroyed in reverse order, so the configuration, declared first, goes after the
  // type and the entity.
  ParamFile config_;
  Ref<EntityAIType> type_;
  Ref<EntityAI> crate_;
};

TEST_F(ObjectClassNatives, EntriesAreReadFromTheTypesClassWithItsBases) {
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "displayName"), "Crate") << "from the base";
  // A number can be read as text too: count = 3 comes back as "3".
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "count"), "3");
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "missing"), "");
  EXPECT_EQ(Text(&ObjectConfigGetString, crate_.Get(), "Inner"), "") << "a class is no value";
  EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, crate_.Get(), "count"), 3);
  EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, crate_.Get(), "corners"), 0)
      << "an array is no number";
  EXPECT_FLOAT_EQ(Number<float>(&ObjectConfigGetFloat, crate_.Get(), "mass"), 12.5f);
  EXPECT_FLOAT_EQ(Number<float>(&ObjectConfigGetFloat, crate_.Get(), "missing"), 0.0f);
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, crate_.Get(), "displayName"), 1);
  // Existence is wider than having a value. Inner exists here, although reading it as a string
  // above gave an empty one.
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
    const char* argument = c.entry;
    void* arguments[] = {&argument};
    const Vector3 value = VectorOf(&ObjectConfigGetVector, crate_.Get(), arguments);
    EXPECT_FLOAT_EQ(value.x, c.expected.x) << c.entry;
    EXPECT_FLOAT_EQ(value.y, c.expected.y) << c.entry;
    EXPECT_FLOAT_EQ(value.z, c.expected.z) << c.entry;
  }
}

TEST_F(ObjectClassNatives, AnObjectWithoutTypeOrClassHasNoEntries) {
  // There are two ways to have no configuration: a type whose class entry is null, and an object
  // with no type at all. Both must answer like a missing entry.
  const Ref<EntityAIType> classless(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> bare(new EntityAI(nullptr, classless.Get(), CreationRecord{}));
  const Ref<Object> untyped(new Object(nullptr, CreationRecord{}, true));
  // The casts are needed because the list must have one element type, and EntityAI* and Object*
  // would not agree.
  for (zrn::Instance* const self :
       {static_cast<zrn::Instance*>(bare.Get()), static_cast<zrn::Instance*>(untyped.Get())}) {
    EXPECT_EQ(Text(&ObjectConfigGetString, self, "displayName"), "");
    EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, self, "displayName"), 0);
    EXPECT_EQ(Number<int32_t>(&ObjectConfigGetInt, self, "count"), 0);
  }
  // Not an object at all.
  zrn::Instance plain(nullptr);
  // The instance is no Object, so the native has to find out what it was called on before it reads
  // a type.
  EXPECT_EQ(Number<int32_t>(&ObjectConfigIsExisting, &plain, "displayName"), 0);
}

TEST_F(ObjectClassNatives, PositionDirectionAndOrientationGoThroughTheObjectsOperations) {
  float to[3] = {12.0f, 3.0f, -4.0f};
  // A vector argument takes two steps: the cell holds a pointer to the three floats, and the
  // argument array holds the address of that cell. The later vector arguments are built in the
  // same way.
  float* toCell = to;
  void* position[] = {&toCell};
  // The result is null because a setter gives nothing back; the position is read through the
  // getter instead.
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
  // The argument array is used again, now pointing at the cell for north. Starting from a known
  // direction makes the outcome of the turn predictable.
  direction[0] = &northCell;
  ObjectSetDirection(crate_.Get(), direction, nullptr);
  float angles[3] = {90.0f, 0.0f, 0.0f};
  float* anglesCell = angles;
  void* orientation[] = {&anglesCell};
  ObjectSetOrientation(crate_.Get(), orientation, nullptr);
  facing = VectorOf(&ObjectGetDirection, crate_.Get());
  // Only the size of x is checked, so the test leaves open whether a positive first angle turns
  // east or west.
  EXPECT_NEAR(std::fabs(facing.x), 1.0f, 1e-5f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
  EXPECT_NEAR(facing.z, 0.0f, 1e-5f);

  // A plain object has no speeds.
  EXPECT_FLOAT_EQ(VectorOf(&ObjectGetSpeed, crate_.Get()).x, 0.0f);
  // The buffer of VectorOf starts at -7, so the 0 here was written by the native.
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

  // The object faces east, so its own z axis lies along the world's x. The point (0, 0, 2) becomes
  // (2, 0, 0), and adding the position (12, 3, -4) gives (14, 3, -4).
  float ahead[3] = {0.0f, 0.0f, 2.0f};
  float* aheadCell = ahead;
  void* local[] = {&aheadCell};
  const Vector3 global = VectorOf(&ObjectGetGlobalPosNative, crate_.Get(), local);
  EXPECT_NEAR(global.x, 14.0f, 1e-4f) << "two metres ahead of an object facing east";
  EXPECT_NEAR(global.y, 3.0f, 1e-4f);
  EXPECT_NEAR(global.z, -4.0f, 1e-4f);

  // The computed world point is fed back in place of the ideal one, so this checks that the two
  // natives undo each other.
  float world[3] = {global.x, global.y, global.z};
  float* worldCell = world;
  void* back[] = {&worldCell};
  const Vector3 again = VectorOf(&ObjectGetLocalPosNative, crate_.Get(), back);
  EXPECT_NEAR(again.x, 0.0f, 1e-4f);
  EXPECT_NEAR(again.y, 0.0f, 1e-4f);
  EXPECT_NEAR(again.z, 2.0f, 1e-4f);

  // -1 means that no point was found. Zero would not do for that, being a valid index.
  EXPECT_EQ(Number<int32_t>(&ObjectGetMemoryPointIndexNative, crate_.Get(), "lamp"), -1);
  zrn::Instance plain(nullptr);
  EXPECT_EQ(Number<int32_t>(&ObjectGetMemoryPointIndexNative, &plain, "lamp"), -1) << "no object";
}

TEST_F(ObjectClassNatives, ALevelOfAnotherModelIsNamedError) {
  Ref<LODShape> model(new LODShape());
  Ref<Shape> level(new Shape());
  model->AddLevel(level.Get(), 1.0f);
  // Both models hold one level at the same resolution, 1.0, so they can be told apart only by
  // which shape belongs to which model.
  Ref<LODShape> other(new LODShape());
  Ref<Shape> foreign(new Shape());
  other->AddLevel(foreign.Get(), 1.0f);

  // The name itself is left open here; what counts is that a level of the model itself does not
  // give "Error".
  EXPECT_STRNE(ModelLevelName(model.Get(), level.Get()), "Error");
  EXPECT_STREQ(ModelLevelName(model.Get(), foreign.Get()), "Error");
  EXPECT_STREQ(ModelLevelName(model.Get(), nullptr), "Error");
  EXPECT_STREQ(ModelLevelName(nullptr, level.Get()), "Error");
}

// The angles SetOrientation takes in degrees read back from the entity.
TEST_F(ObjectClassNatives, TheOrientationReadsBackInDegrees) {
  // The negative angles matter: -45 must read back as -45 and not as 315. The last case turns
  // about three angles at once, where a wrong order of turns would show.
  const Vector3 cases[] = {{90.0f, 0.0f, 0.0f}, {-45.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f},
                           {10.0f, -20.0f, 15.0f}};
  for (const Vector3& angles : cases) {
    // The case is const while the argument cell needs a pointer to plain floats, so the angles are
    // copied first.
    float set[3] = {angles.x, angles.y, angles.z};
    float* setCell = set;
    void* arguments[] = {&setCell};
    ObjectSetOrientation(crate_.Get(), arguments, nullptr);
    const Vector3 read = VectorOf(&ObjectGetOrientation, crate_.Get());
    EXPECT_NEAR(read.x, angles.x, 1e-3f) << angles.x << " " << angles.y << " " << angles.z;
    EXPECT_NEAR(read.y, angles.y, 1e-3f) << angles.x << " " << angles.y << " " << angles.z;
    EXPECT_NEAR(read.z, angles.z, 1e-3f) << angles.x << " " << angles.y << " " << angles.z;
  }
}

// The clipping box of the current state (the model's first box) into the
// out vectors, the radius as the result; damage is read at most 1.
TEST_F(ObjectClassNatives, ClippingInfoAndDamageAreTheObjectsOwn) {
  Ref<LODShape> model(new LODShape());
  // The bounds are set by hand because this model has no levels to derive them from.
  model->boundingSphere = 2.5f;
  model->minMax[0] = Vector3{-1.0f, 0.0f, -2.0f};
  model->minMax[1] = Vector3{1.0f, 3.0f, 2.0f};
  const Ref<EntityAI> modelled(new EntityAI(model.Get(), type_.Get(), CreationRecord{}));
  // The two corners lie one after the other in a single run of six floats, the minimum first.
  // Starting at 9 shows that every one of them gets written.
  float box[6] = {9, 9, 9, 9, 9, 9};
  float* boxCell = box;
  void* arguments[] = {&boxCell};
  zrn::Variable radius = NativeResult(zrn::kKindFloat);
  ObjectClippingInfo(modelled.Get(), arguments, &radius);
  EXPECT_FLOAT_EQ(radius.value.f, 2.5f);
  const float expected[6] = {-1.0f, 0.0f, -2.0f, 1.0f, 3.0f, 2.0f};
  for (int n = 0; n < 6; ++n) EXPECT_FLOAT_EQ(box[n], expected[n]) << n;
  // The buffer still holds the box of the first object here. Its fifth float, the maximum's y,
  // must go from 3 to 0, which proves that the box is cleared rather than left alone.
  ObjectClippingInfo(crate_.Get(), arguments, &radius);
  EXPECT_FLOAT_EQ(radius.value.f, 0.0f) << "no model: an empty box";
  EXPECT_FLOAT_EQ(box[4], 0.0f);

  struct Case {
    float damage;
    float read;
  };
  // Damage can be stored above 1, and the limit applies on reading: 1.75 goes in and 1 comes out,
  // while 0.25 passes unchanged.
  for (const Case& c : {Case{0.25f, 0.25f}, Case{1.0f, 1.0f}, Case{1.75f, 1.0f}}) {
    crate_->SetDamageRaw(c.damage);
    zrn::Variable damage = NativeResult(zrn::kKindFloat);
    ObjectGetDamage(crate_.Get(), nullptr, &damage);
    EXPECT_FLOAT_EQ(damage.value.f, c.read) << c.damage;
  }
}

// The element is read as a pointer and cast without a check, so this may only be used on arrays
// whose elements are instances.
zrn::Instance* ElementAt(zrn::BaseScriptedArray& array, int32_t index) {
  zrn::Variable element;
  array.Get(element, index);
  return static_cast<zrn::Instance*>(element.value.p);
}

// The model's levels go into an array of plain references, emptied first;
// an array of counted references is left alone, as a level read as a
// tracker would be a wrong read. A level's selections, their names and the
// level's name within the object's model answer the same way.
TEST_F(ObjectClassNatives, LevelsAndTheirSelectionsFillPlainArrays) {
  Ref<LODShape> model(new LODShape());
  Ref<Shape> near(new Shape());
  Ref<Shape> far(new Shape());
  model->AddLevel(near.Get(), 1.0f);
  model->AddLevel(far.Get(), 2.0f);
  const Ref<EntityAI> modelled(new EntityAI(model.Get(), type_.Get(), CreationRecord{}));

  zrn::ScriptArrayOfClass levels(nullptr);
  // An unrelated entry is put in first. If the array were not emptied, the count after the call
  // would be 3 instead of 2.
  zrn::Instance* stale = crate_.Get();
  levels.Insert(&stale);
  Counted levelsCell(&levels);
  void* arguments[] = {levelsCell.Cell()};
  zrn::Variable answered = NativeResult(zrn::kKindInt);
  ObjectGetLODSNative(modelled.Get(), arguments, &answered);
  // The return value tells whether the array could be used, not whether levels were found: below,
  // an object without a model also answers nonzero, with a count of 0.
  EXPECT_NE(answered.value.i, 0);
  ASSERT_EQ(levels.Count(), 2);
  EXPECT_EQ(ElementAt(levels, 0), near.Get());
  EXPECT_EQ(ElementAt(levels, 1), far.Get());
  ObjectGetLODSNative(crate_.Get(), arguments, &answered);
  EXPECT_NE(answered.value.i, 0);
  EXPECT_EQ(levels.Count(), 0) << "no model: emptied";

  // This array holds counted references. The native must refuse it with 0 and leave it empty, even
  // though the object has two levels to give.
  zrn::ScriptArrayOfManaged counted(nullptr);
  Counted countedCell(&counted);
  void* countedArguments[] = {countedCell.Cell()};
  ObjectGetLODSNative(modelled.Get(), countedArguments, &answered);
  EXPECT_EQ(answered.value.i, 0);
  EXPECT_EQ(counted.Count(), 0);
  // Here the argument pointer itself is null, so there is not even a cell to look into.
  void* none[] = {nullptr};
  ObjectGetLODSNative(modelled.Get(), none, &answered);
  EXPECT_EQ(answered.value.i, 0) << "no array";

  NamedSelection wheel;
  wheel.SetName("wheel");
  far->AddNamedSel(wheel);
  // A selection without a name still counts and keeps its place in the list, so the count below is
  // 2.
  far->AddNamedSel(NamedSelection{});
  zrn::Variable count = NativeResult(zrn::kKindInt);
  LevelGetSelectionCount(far.Get(), nullptr, &count);
  EXPECT_EQ(count.value.i, 2);
  zrn::ScriptArrayOfClass selections(nullptr);
  Counted selectionsCell(&selections);
  void* selectionArguments[] = {selectionsCell.Cell()};
  LevelGetSelections(far.Get(), selectionArguments, &answered);
  ASSERT_EQ(selections.Count(), 2);
  // SelectionGetName needs no entry name, so the helper is given null and used just for taking the
  // string and releasing it.
  EXPECT_EQ(Text(&SelectionGetName, ElementAt(selections, 0), nullptr), "wheel");
  EXPECT_EQ(Text(&SelectionGetName, ElementAt(selections, 1), nullptr), "") << "no name";

  TrackedArgument ownerCell(modelled.Get());
  zrn::Variable name = NativeResult(zrn::kKindString);
  void* owner[] = {ownerCell.Cell()};
  LevelGetName(far.Get(), owner, &name);
  EXPECT_STRNE(name.value.text, "Error");
  // The native must agree with ModelLevelName on the model of the object passed in; the shape
  // itself is not told which model it belongs to.
  EXPECT_STREQ(name.value.text, ModelLevelName(model.Get(), far.Get()));
  // The test holds the string it was given, so it releases it before the same variable takes the
  // next answer.
  zrn::ScriptStringSet(&name.value.text, nullptr);
  TrackedArgument strangerCell(crate_.Get());
  void* stranger[] = {strangerCell.Cell()};
  // The crate has no model, so the level cannot be one of its own, and the answer is the "Error"
  // text rather than an empty string.
  LevelGetName(far.Get(), stranger, &name);
  EXPECT_STREQ(name.value.text, "Error") << "an object of another model";
  zrn::ScriptStringSet(&name.value.text, nullptr);
}

TEST_F(ObjectClassNatives, TheOwnerIsTheEntityParentAndTheOwnerPlayerThePersonAbove) {
  const Ref<EntityAIType> plainType(new EntityAIType(ParamEntryPtr()));
  const Ref<Person> person(new Person(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> backpack(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> item(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> groundBox(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  const Ref<EntityAI> boxed(new EntityAI(nullptr, plainType.Get(), CreationRecord{}));
  // Two trees are built: the person holds the backpack, which holds the item, and the ground box
  // holds the boxed entity. The second has no person above it.
  backpack->SetHierarchyParent(person.Get());
  item->SetHierarchyParent(backpack.Get());
  boxed->SetHierarchyParent(groundBox.Get());

  struct Case {
    const char* what;
    EntityAI* entity;
    EntityAI* owner;
    Person* player;
  };
  // The owner is one step up and nothing further. The player is found by climbing until a person
  // is met, starting with the entity itself: the item's owner is the backpack, its player is two
  // steps up, and the person is its own player but has no owner.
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
  // The links are taken apart before the references go, so that no entity is released while
  // another still has it as its parent.
  item->SetHierarchyParent(nullptr);
  backpack->SetHierarchyParent(nullptr);
  boxed->SetHierarchyParent(nullptr);
}

}  // namespace
}  // namespace game::test
