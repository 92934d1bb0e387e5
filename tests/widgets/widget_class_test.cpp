// Widget classes: the common attributes at the same indexes in every class,
// their types and choices, and the manager's lookup of classes by name.

#include "widgets/widget_class.h"

#include <gtest/gtest.h>

#include "core/zrn/property_value.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// Checks the attribute definitions of widget classes and how a manager finds a class and makes a
// widget from it. Class objects built on their own are enough for indexes, types and choices,
// while the lookup test needs a manager, which holds the registered classes. The indexes are
// compared in a base and a derived class because a constant such as widget_attributes::kPriority
// has to fit both.
TEST(WidgetClassTest, CommonAttributesKeepTheirIndexesInDerivedClasses) {
  const WidgetClass base;
  const FrameWidgetClass frame;
  // The cast gives both entries the same pointer type, without which the braced list has no single
  // element type to deduce.
  for (const WidgetClass* widgetClass : {&base, static_cast<const WidgetClass*>(&frame)}) {
    EXPECT_EQ(widgetClass->FindVariable("visible"), 0);
    EXPECT_EQ(widgetClass->FindVariable("scriptclass"), 21);
    EXPECT_EQ(widgetClass->FindVariable("priority"), widget_attributes::kPriority);
  }
  EXPECT_EQ(frame.GetWidgetTypeName(), "FrameWidget");
}

TEST(WidgetClassTest, DeclarationsCarryTypeEditorAndChoices) {
  const WidgetClass widgetClass;
  struct Case {
    const char* key;
    int32_t type;
    const char* editor;
    uint8_t header;
  };
  for (const Case& c :
       {Case{"color", kPropertyColor, "colorPicker", 3},
        Case{"visible", kPropertyBool, "checkbox", 0}, Case{"halign", kPropertyInt, "combobox", 0},
        Case{"size", kPropertyVector2, "editbox", 3}}) {
    const BaseVariableDef* const definition = widgetClass.FindProperty(c.key);
    // A fatal check, since the lines below dereference the definition.
    ASSERT_NE(definition, nullptr) << c.key;
    EXPECT_EQ(definition->Type(), c.type) << c.key;
    EXPECT_EQ(definition->Editor(), c.editor) << c.key;
    EXPECT_EQ(definition->Precision(), c.header) << c.key;
  }
  // Starts at a value neither choice has, so a lookup that writes nothing would show up as -1.
  int32_t value = -1;
  EXPECT_TRUE(widgetClass.FindProperty("fixaspect")->FindChoice("outside", value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(widgetClass.FindProperty("valign")->FindChoice("bottom_ref", value));
  EXPECT_EQ(value, 4);
}

TEST(WidgetClassTest, FindClassByNameAppendsClass) {
  IWidgetManager manager(nullptr, 1280, 720);
  WidgetClass* const frame = manager.FindClassByName("FrameWidget");
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->GetClassName(), "FrameWidgetClass");
  // With "Class" appended, these two look for "FrameWidgetClassClass" and "FrameClass", and
  // neither is registered.
  EXPECT_EQ(manager.FindClassByName("FrameWidgetClass"), nullptr);
  EXPECT_EQ(manager.FindClassByName("Frame"), nullptr);
  // Registering the same object again adds nothing.
  const int32_t count = manager.GetClassCount();
  manager.RegisterClass(frame);
  EXPECT_EQ(manager.GetClassCount(), count);
  Widget* const widget = manager.CreateWidgetOfClass(*frame);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetWidgetClass(), frame);
  // The lookup result is dereferenced, so the "Widget" class has to be registered; it is found but
  // makes no widget.
  EXPECT_EQ(manager.CreateWidgetOfClass(*manager.FindClassByName("Widget")), nullptr);
}

}  // namespace
}  // namespace zrn
