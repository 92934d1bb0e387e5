// Material classes: their parameter rows, kind tests, the base ordering of
// materials, texture readiness and where bound values are read.

#include "materials/material_class.h"

#include <gtest/gtest.h>

#include "materials/material.h"
#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/materials/support/test_classes.h"

namespace zrn {
namespace {

// Owned by the system, so that it outlives the system's materials.
test::PlainClass& Registered(IMaterialSystem& system) {
  auto made = std::make_unique<test::PlainClass>(system);
  // The reference is taken before the move and stays good after it, since moving the unique_ptr
  // hands over ownership and leaves the object where it is.
  test::PlainClass& plain = *made;
  system.RegisterClass(std::move(made));
  return plain;
}

TEST(MaterialClassRows, ANamelessRowGetsAnIndexButNoNameEntry) {
  IMaterialSystem system(nullptr, nullptr, false);
  test::PlainClass& plain = Registered(system);
  // Rows are numbered in the order they are added, so the count before the call is the index the
  // new row must get.
  const uint32_t before = plain.ParameterCount();
  const uint32_t nameless =
      plain.AddParameter(MaterialVarDef(1, 0, "", 4, "2", "scalar", nullptr, ""));
  EXPECT_EQ(nameless, before);
  EXPECT_EQ(plain.Parameter(nameless)->Index(), static_cast<int16_t>(before));
  // An empty name is not entered for lookup, so the row can be reached only through the index that
  // AddParameter returned.
  EXPECT_EQ(plain.FindParameterIndex(""), -1);
  EXPECT_EQ(*static_cast<const float*>(plain.Parameter(nameless)->DefaultValue()), 2.0f)
      << "the default text is parsed";
  EXPECT_EQ(plain.FindParameterIndex("Scale"), static_cast<int32_t>(plain.floatRow));
  EXPECT_EQ(plain.Parameter(plain.normalMapRow)->TextureKind(), 2u);
  EXPECT_EQ(plain.Parameter(plain.colorRow)->Hint(), 3);
}

TEST(MaterialClassKinds, ANullNameIsNoKindAndTheBaseAnswersItsDefaults) {
  IMaterialSystem system(nullptr, nullptr, false);
  test::PlainClass& plain = Registered(system);
  EXPECT_FALSE(plain.IsKindOf(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(plain.IsKindOf("MatPlain"));
  EXPECT_FALSE(plain.IsAbstract());
  EXPECT_TRUE(plain.IsGeometryClass());
  EXPECT_EQ(plain.GetMaxInstances(), 1u);
  // Both start at 5, so that the zeros below prove the base class wrote them.
  int32_t columns = 5, rows = 5;
  Material* const material = system.GetOrCreateMaterial(ResourceName::FromName("m/a.emat"));
  plain.GetSpriteFrames(*material, columns, rows);
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
}

TEST(MaterialClassOrder, CreationFlagsCompareUnsigned) {
  IMaterialSystem system(nullptr, nullptr, false);
  test::PlainClass& plain = Registered(system);
  Material* const master = system.GetOrCreateMaterial(ResourceName::FromName("m/a.emat"));
  master->SetClass(&plain);
  // Read as a signed number, 0x80000000 is negative and would sort before 1. The test expects the
  // clone with 1 to come first, which holds only if the flags are compared as unsigned.
  Material* const high = master->Clone(0x80000000u);
  Material* const low = master->Clone(1);
  EXPECT_EQ(plain.CompareMaterials(*low, *high), -1);
  EXPECT_EQ(plain.CompareMaterials(*high, *low), 1);
  EXPECT_EQ(plain.CompareMaterials(*low, *low), 0);
  high->Release();
  low->Release();
}

TEST(MaterialClassTextures, AMaterialWithoutTexturesIsReady) {
  IMaterialSystem system(nullptr, nullptr, false);
  test::PlainClass& plain = Registered(system);
  Material* const material = system.GetOrCreateMaterial(ResourceName::FromName("m/a.emat"));
  material->SetClass(&plain);
  // Gives the material a parameter that is no texture, which must not make it wait for anything.
  material->SetParamFloat(plain.floatRow, 2.0f);
  EXPECT_TRUE(plain.AreTexturesReady(*material));
  EXPECT_TRUE(material->IsReady());
}

// A script instance with a single variable of type 42, so index 0 is the one that exists. Its four
// distinct floats show which element was read.
class OneVariableInstance final : public ScriptInstanceView {
 public:
  int32_t VariableCount() const override { return 1; }
  int32_t VariableType(int32_t) const override { return 42; }
  const void* VariableStorage(int32_t) const override { return storage; }
  float storage[4] = {7, 8, 9, 10};
};

class DrawnObject final : public MaterialDrawObject {
 public:
  const ScriptInstanceView* ScriptInstance() const override { return &instance; }
  OneVariableInstance instance;
};

// One member lookup and the place it should read from. The reads word also tells the loop how to
// interpret the returned address, as the defaults differ in type and in levels of indirection.
struct ResolveCase {
  int32_t variableIndex;
  int32_t expectedType;
  uint32_t flags;
  uint32_t kind;
  const char* reads;  // "member", "ones", "zeros", "one", "zeroref", "minus1"
};

TEST(MaterialClassSources, AnUnresolvableMemberReadsTheDefaultOfItsKind) {
  IMaterialSystem system(nullptr, nullptr, false);
  test::PlainClass& plain = Registered(system);
  DrawnObject object;
  plain.BindObject(0, &object);
  const uint32_t member = ValueSource::kMemberVariable;
  const uint32_t reference = ValueSource::kReference;
  // A member is read only when its index exists and its type agrees. The others fail in one of
  // three ways: -1 is below the range, 1 is past the single variable, and 41 differs from the
  // stored type 42. The default then depends on the kind and on the reference flag, which decides
  // whether a vector source gets the zeros themselves or the address of a pointer to them.
  const ResolveCase cases[] = {
      {0, 42, member, kSourceFloat, "member"},
      {-1, 42, member, kSourceFloat, "one"},
      {1, 42, member, kSourceFloat, "one"},
      {0, 41, member, kSourceFloat, "one"},
      {-1, 42, member | reference, kSourceFloat, "ones"},
      {-1, 42, member | reference, kSourceVector, "zeros"},
      {-1, 42, member, kSourceVector, "zeroref"},
      {1, 42, member, kSourceInt, "minus1"},
      {1, 42, member, kSourcePackedInt, "minus1"},
  };
  for (const ResolveCase& c : cases) {
    ValueSource source;
    source.flags = c.flags;
    // The kind is stored from bit 12 upwards in the word, so it has to be shifted into place.
    source.kindWord = c.kind << 12;
    source.variableIndex = c.variableIndex;
    source.expectedType = c.expectedType;
    // The offset counts floats here and not bytes: 1 leads from the stored 7 to the 8 that the
    // member case expects.
    source.dataOffset = 1;
    const void* const read = plain.ResolveVariable(source);
    // Made into a std::string because comparing a const char* with a literal would compare
    // addresses.
    const std::string reads = c.reads;
    SCOPED_TRACE(reads + " for index " + std::to_string(c.variableIndex));
    if (reads == "member") {
      EXPECT_EQ(*static_cast<const float*>(read), 8.0f) << "at the offset";
    }
    if (reads == "one") {
      EXPECT_EQ(*static_cast<const float*>(read), 1.0f);
    }
    if (reads == "ones") {
      // Reading the last of four elements checks that the default is a full vector of ones and not
      // a single value.
      EXPECT_EQ(static_cast<const float*>(read)[3], 1.0f);
    }
    if (reads == "zeros") {
      EXPECT_EQ(static_cast<const float*>(read)[0], 0.0f);
    }
    if (reads == "zeroref") {
      // One more level than the case before: the returned address holds a pointer, and the zeros
      // are behind that pointer.
      EXPECT_EQ((*static_cast<const float* const*>(read))[2], 0.0f);
    }
    if (reads == "minus1") {
      EXPECT_EQ(*static_cast<const int32_t*>(read), -1);
    }
  }
  // Drops the bound object, which is a local of this test declared after the system and so is
  // destroyed before it.
  plain.BeginFrame();
  EXPECT_EQ(plain.CurrentObject(), nullptr) << "a frame forgets the object";
  ValueSource global;
  float value = 3;
  // The flags keep their default, so the address comes straight back. This works although no
  // object is bound any more.
  global.storage = &value;
  EXPECT_EQ(plain.ResolveVariable(global), &value) << "not a member: the source's own storage";
}

TEST(MaterialClassSamplers, ConstructionTakesTheRenderersAddressStates) {
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  // The returned class is not needed. Constructing it is what fetches the states, and SamplerState
  // is static, so the values are then read without an object.
  Registered(system);
  // The expected values are 100 plus the state's index, which shows that each state was fetched
  // under its own number.
  EXPECT_EQ(MaterialClass::SamplerState(0), 100u);
  EXPECT_EQ(MaterialClass::SamplerState(1), 101u);
  EXPECT_EQ(MaterialClass::SamplerState(3), 103u);
}

}  // namespace
}  // namespace zrn
