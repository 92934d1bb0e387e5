#pragma once
// The class objects of the interactive widget types: what a layout may set
// on buttons, check boxes, edit boxes, sliders, bars, windows, panels,
// combo boxes, listboxes and graphs, and the style states and image items
// each type draws with.
//
// Each class declares its attributes after its base's, so an attribute
// shared with the base keeps the base's index; a derived class that repeats
// its base's state or item names leaves their numbers as they were.

#include "widgets/widget_styles.h"

namespace zrn {

// The nine items of a styled frame, in drawing-position order.
inline constexpr const char* kFrameItems[] = {"LeftTop",     "Top",    "RightTop",   "Right",
                                              "RightBottom", "Bottom", "LeftBottom", "Left",
                                              "Center",      nullptr};

class UIWidgetClass : public WidgetClassT<UIWidgetClass, StyledWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "UIWidgetClass";
  UIWidgetClass() : UIWidgetClass(kClassName) {}

 protected:
  explicit UIWidgetClass(std::string name);
};

#define VORN_UI_WIDGET_CLASS(Name, Base)             \
  class Name : public WidgetClassT<Name, Base> {     \
   public:                                           \
    static const TypeInfo kTypeInfo;                 \
    static constexpr const char* kClassName = #Name; \
    Name() : Name(kClassName) {}                     \
                                                     \
   protected:                                        \
    explicit Name(std::string name);                 \
  };

VORN_UI_WIDGET_CLASS(ButtonWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(CheckBoxWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(EditBoxWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(SliderWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(SimpleProgressBarWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(ProgressBarWidgetClass, SimpleProgressBarWidgetClass)
VORN_UI_WIDGET_CLASS(WindowWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(PanelWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(XComboBoxWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(BaseListboxWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(TextListboxWidgetClass, BaseListboxWidgetClass)
VORN_UI_WIDGET_CLASS(GenericListboxWidgetClass, BaseListboxWidgetClass)
VORN_UI_WIDGET_CLASS(UniversalListboxWidgetClass, BaseListboxWidgetClass)
VORN_UI_WIDGET_CLASS(BasicGraphWidgetClass, UIWidgetClass)
VORN_UI_WIDGET_CLASS(RingBufferGraphWidgetClass, BasicGraphWidgetClass)
VORN_UI_WIDGET_CLASS(TimeBasedGraphWidgetClass, RingBufferGraphWidgetClass)
VORN_UI_WIDGET_CLASS(TimeBasedGraphWithAxesWidgetClass, TimeBasedGraphWidgetClass)

#undef VORN_UI_WIDGET_CLASS

}  // namespace zrn
