/*
 * Checks the type queries of BaseItem and its subclasses and the property index of GenericClass. A
 * type is identified by the address of its TypeInfo, not by the text inside it, and a GenericClass
 * owns the definitions that AddProperty hands out as plain pointers.
 */
#include "core/zrn/base_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/zrn/generic_class.h"

namespace {

using zrn::BaseItem;
using zrn::BaseVariableDef;
using zrn::EntityComponent;
using zrn::GenericClass;
using zrn::TypeInfo;

TEST(TypeQueries, OnlyTheExactClassDescriptorMatches) {
  const BaseItem base;
  const EntityComponent component;
  const GenericClass<BaseVariableDef> reflected("Car");
  const TypeInfo unrelated{"EntityComponent"};  // same text, other descriptor

  struct Case {
    const BaseItem* item;
    const TypeInfo* type;
    bool expected;
  };
  // The first row matters most: a BaseItem's own descriptor is null, so a bare pointer comparison
  // would take a null query for a match.
  const Case cases[] = {
      {&base, nullptr, false},
      {&base, &EntityComponent::kTypeInfo, false},
      {&component, &EntityComponent::kTypeInfo, true},
      {&component, nullptr, false},
      {&component, &unrelated, false},
      {&component, &zrn::GenericClassTypeInfo(), false},
      {&reflected, &zrn::GenericClassTypeInfo(), true},
      {&reflected, &EntityComponent::kTypeInfo, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item->IsKindOf(c.type), c.expected) << c.item->GetClassName() << " / "
                                                     << (c.type != nullptr ? c.type->name : "null");
  }
}

TEST(TypeQueries, ClassNamesAndDescriptors) {
  const BaseItem base;
  const EntityComponent component;
  const GenericClass<BaseVariableDef> first("Car");
  const GenericClass<BaseVariableDef> second("Boat");
  EXPECT_STREQ(base.GetClassName(), "BaseItem");
  EXPECT_EQ(base.GetTypeInfo(), nullptr);
  EXPECT_STREQ(component.GetClassName(), "EntityComponent");
  EXPECT_EQ(component.GetTypeInfo(), &EntityComponent::kTypeInfo);
  EXPECT_STREQ(first.GetClassName(), "GenericClass<VarDefType>");
  // Compares the pointers, not the characters. The names "Car" and "Boat" play no part in the
  // class name.
  EXPECT_EQ(first.GetClassName(), second.GetClassName()) << "the text is shared";
  EXPECT_EQ(first.GetTypeInfo(), second.GetTypeInfo());
}

TEST(ReflectedClass, IndexFindsDefinitionsAndTheClassReleasesThem) {
  auto source = std::make_shared<EntityComponent>();
  // Held by a unique_ptr so that the test can choose the moment of destruction. The speed pointer
  // below is valid only until then.
  auto reflected = std::make_unique<GenericClass<BaseVariableDef>>("Car");
  BaseVariableDef* speed = reflected->AddProperty("speed");
  ASSERT_NE(speed, nullptr);
  speed->Value().assign(64, 0xAB);
  speed->SetSource(source);
  ASSERT_NE(reflected->AddProperty("fuel"), nullptr);
  EXPECT_EQ(reflected->AddProperty("speed"), nullptr) << "a name is defined once";

  EXPECT_EQ(reflected->FindProperty("speed"), speed);
  EXPECT_EQ(reflected->FindProperty("Speed"), nullptr);
  // The refused second "speed" must not be counted.
  EXPECT_EQ(reflected->PropertyCount(), 2u);
  // One owner is the local variable, the other the definition of speed.
  EXPECT_EQ(source.use_count(), 2);

  reflected.reset();
  EXPECT_EQ(source.use_count(), 1) << "the source link goes with its definition";
}

TEST(ReflectedClass, EmptyClassDestroysCleanly) {
  // Covers destruction with an empty name and an index that never held a property.
  auto reflected = std::make_unique<GenericClass<BaseVariableDef>>("");
  EXPECT_EQ(reflected->FindProperty("anything"), nullptr);
  reflected.reset();
}

}  // namespace
