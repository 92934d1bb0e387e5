/*
 * Compares the reflected property tables of the effect and emitter classes with literal
 * expectations. Each sampled property is reached twice, by its enum value and by its text name,
 * and both ways must lead to the same index. The samples then pin type number, default text, range
 * and category, which are the parts that reading and editing effects by name would notice if they
 * changed.
 */
#include "src/base_world/particles/particle_classes.h"

#include <gtest/gtest.h>

#include <string>

#include "src/base_world/particles/particle_system.h"

namespace zrn {
namespace {

TEST(ParticleClasses, DeclareTheEffectAndEmitterPropertiesInOrder) {
  ParticleSystem system;
  const ParticleEffectClass& effect = system.EffectClass();
  const ParticleEmitorClass& emitor = system.EmitorClass();
  // The name a class is found under differs from the name it reports itself, and the lookup is
  // case-sensitive.
  EXPECT_EQ(system.FindClass("EffectDef"), &effect);
  EXPECT_EQ(system.FindClass("EmitorDef"), &emitor);
  EXPECT_EQ(system.FindClass("effectdef"), nullptr);
  EXPECT_STREQ(effect.GetClassName(), "ParticleEffectClass");
  EXPECT_STREQ(emitor.GetClassName(), "ParticleEmitorClass");
  EXPECT_TRUE(emitor.IsKindOf(&GenericClassTypeInfo())) << "a reflected class of the generic kind";
  EXPECT_FALSE(emitor.IsKindOf(&ParticleEffectClass::kTypeInfo));

  ASSERT_EQ(effect.PropertyCount(), 2u);
  EXPECT_EQ(effect.Variable(effect.Index(EffectProperty::kEmitors))->Type(), 142);
  ASSERT_EQ(emitor.PropertyCount(), 46u);
  // A null defaultText means that the property must have no default at all, which is not the same
  // as an empty one.
  struct Row {
    EmitorProperty property;
    const char* name;
    int32_t type;
    const char* defaultText;
    const char* range;
    const char* category;
  };
  // The rows touch all six categories that are counted further down, so a renamed category shows
  // up here.
  const Row rows[] = {
      {EmitorProperty::kMaterial, "Material", 15, nullptr, "emat", "General"},
      {EmitorProperty::kShapeType, "ShapeType", 8, "2", "1 7", "General"},
      {EmitorProperty::kOffset, "Offset", 3, "0 0 0", "", "Transformation"},
      {EmitorProperty::kRestitution, "Restitution", 1, "0", "0 10", "Physics"},
      {EmitorProperty::kColor, "Color", 132, "1 1 1 1", "", "Animation"},
      {EmitorProperty::kRotationSpeed, "RotationSpeed", 130, "0 1", "", "Animation"},
      {EmitorProperty::kMaxNum, "MaxNum", 8, "10", "1 5000", "Lifetime"},
      {EmitorProperty::kBRateMast, "BRateMast", 130, "1 1", "", "Effect time"},
  };
  for (const Row& row : rows) {
    const BaseVariableDef* const definition = emitor.Variable(emitor.Index(row.property));
    ASSERT_NE(definition, nullptr) << row.name;
    EXPECT_EQ(definition->Name(), row.name);
    EXPECT_EQ(definition->Type(), row.type) << row.name;
    // Finding the same index by name ties the declaration order to the order of the enum.
    EXPECT_EQ(emitor.FindVariable(row.name), emitor.Index(row.property)) << row.name;
    if (row.defaultText == nullptr) {
      EXPECT_EQ(definition->DefaultText(), nullptr) << row.name;
    } else {
      // The pointer has to be checked before the text behind it is compared.
      ASSERT_NE(definition->DefaultText(), nullptr) << row.name;
      EXPECT_EQ(*definition->DefaultText(), row.defaultText) << row.name;
    }
    EXPECT_EQ(definition->Range(), row.range) << row.name;
    // The result is used as an index on the next line, so a property without a category must stop
    // the test first.
    ASSERT_NE(emitor.CategoryOf(*definition), BaseVariableDef::kNoCategory) << row.name;
    EXPECT_EQ(emitor.Categories()[emitor.CategoryOf(*definition)], row.category) << row.name;
  }
  EXPECT_EQ(emitor.Categories().size(), 6u);
  EXPECT_EQ(emitor.Variable(emitor.Index(EmitorProperty::kSpring))->Precision(), 6);
  EXPECT_EQ(emitor.Variable(emitor.Index(EmitorProperty::kVelocity))->Precision(), 3);

  const BaseVariableDef& shape = *emitor.Variable(emitor.Index(EmitorProperty::kShapeType));
  int32_t value = 0;
  // The range "1 7" above would admit 3, but no choice has that number. The named choices, not the
  // range, tell which shapes exist.
  const std::pair<const char*, int32_t> choices[] = {{"Box", 1},    {"Point", 2},   {"Cone", 4},
                                                     {"Sphere", 5}, {"Ellipse", 6}, {"OnSphere", 7}};
  for (const auto& [name, number] : choices) {
    ASSERT_TRUE(shape.FindChoice(name, value)) << name;
    EXPECT_EQ(value, number) << name;
  }
  EXPECT_EQ(shape.Choices().size(), 6u) << "3 is not a shape";
}

}  // namespace
}  // namespace zrn
