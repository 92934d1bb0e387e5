/*
 * Describes each widget type to the rest of the program: the attributes it can be given and the
 * names of the states and items its style can supply images for. A constructor runs its base's
 * constructor first and then adds its own entries. The name lists end with null, and a name's
 * position in its list is its number, which the widgets use when they draw. Reordering a list
 * therefore changes which image is drawn, and an attribute key has to match the one the widget
 * reads when it loads.
 */
#include "widgets/ui_widget_classes.h"

#include "core/zrn/property_value.h"

namespace zrn {

// A type is recognised by the address of its TypeInfo, as the IsKindOf methods compare pointers,
// so a class needs an object of its own here. The string does not take part in that comparison.
const TypeInfo UIWidgetClass::kTypeInfo{"UIWidgetClass"};
const TypeInfo ButtonWidgetClass::kTypeInfo{"ButtonWidgetClass"};
const TypeInfo CheckBoxWidgetClass::kTypeInfo{"CheckBoxWidgetClass"};
const TypeInfo EditBoxWidgetClass::kTypeInfo{"EditBoxWidgetClass"};
const TypeInfo SliderWidgetClass::kTypeInfo{"SliderWidgetClass"};
const TypeInfo SimpleProgressBarWidgetClass::kTypeInfo{"SimpleProgressBarWidgetClass"};
const TypeInfo ProgressBarWidgetClass::kTypeInfo{"ProgressBarWidgetClass"};
const TypeInfo WindowWidgetClass::kTypeInfo{"WindowWidgetClass"};
const TypeInfo PanelWidgetClass::kTypeInfo{"PanelWidgetClass"};
const TypeInfo XComboBoxWidgetClass::kTypeInfo{"XComboBoxWidgetClass"};
const TypeInfo BaseListboxWidgetClass::kTypeInfo{"BaseListboxWidgetClass"};
const TypeInfo TextListboxWidgetClass::kTypeInfo{"TextListboxWidgetClass"};
const TypeInfo GenericListboxWidgetClass::kTypeInfo{"GenericListboxWidgetClass"};
const TypeInfo UniversalListboxWidgetClass::kTypeInfo{"UniversalListboxWidgetClass"};
const TypeInfo BasicGraphWidgetClass::kTypeInfo{"BasicGraphWidgetClass"};
const TypeInfo RingBufferGraphWidgetClass::kTypeInfo{"RingBufferGraphWidgetClass"};
const TypeInfo TimeBasedGraphWidgetClass::kTypeInfo{"TimeBasedGraphWidgetClass"};
const TypeInfo TimeBasedGraphWithAxesWidgetClass::kTypeInfo{"TimeBasedGraphWithAxesWidgetClass"};

namespace {

// The null name ends the table. The vertical table below shares 0 for center and goes on with 3
// and 4, so left, right, top and bottom have four different numbers and one cannot be mistaken for
// another.
constexpr PropertyChoice kTextHAlign[] = {
    {"center", nullptr, 0}, {"left", nullptr, 1}, {"right", nullptr, 2}, {nullptr, nullptr, 0}};
constexpr PropertyChoice kTextVAlign[] = {
    {"center", nullptr, 0}, {"top", nullptr, 3}, {"bottom", nullptr, 4}, {nullptr, nullptr, 0}};
constexpr PropertyChoice kSwitch[] = {
    {"normal", nullptr, 0}, {"once", nullptr, 1}, {"toggle", nullptr, 2}, {nullptr, nullptr, 0}};

// The frame's nine items followed by nine more of a second frame.
#define VORN_FRAME_ITEMS \
  "LeftTop", "Top", "RightTop", "Right", "RightBottom", "Bottom", "LeftBottom", "Left", "Center"
// Adjacent string literals join, so "Bar" before "LeftTop" becomes "BarLeftTop"; the prefix must
// therefore be a literal and not a variable. The nine names keep the order of the frame above,
// which is what lets one drawing routine serve both frames.
#define VORN_SECOND_FRAME(prefix)                                                          \
  prefix "LeftTop", prefix "Top", prefix "RightTop", prefix "Right", prefix "RightBottom", \
      prefix "Bottom", prefix "LeftBottom", prefix "Left", prefix "Center"
// The second nine take the numbers 9 to 17 that kSecondFrame holds: Left is 7 in the first frame
// and BarLeft is 16. An item put between the two groups would break that match.
constexpr const char* kFrameAndBarItems[] = {VORN_FRAME_ITEMS, VORN_SECOND_FRAME("Bar"), nullptr};
constexpr const char* kFrameAndTitleItems[] = {VORN_FRAME_ITEMS, VORN_SECOND_FRAME("Title"),
                                               nullptr};
// The arrows follow the frame as items 9 and 10. They are single images, so kSecondFrame does not
// fit this list.
constexpr const char* kFrameAndArrowItems[] = {VORN_FRAME_ITEMS, "ArrowLeft", "ArrowRight",
                                               nullptr};
#undef VORN_SECOND_FRAME
#undef VORN_FRAME_ITEMS

// This list has its own order: item 0 is HeaderLeftTop, LeftTop is 9 and Center is 20. The plain
// frame map, which expects a frame in items 0 to 8, would pick header images here, so the parts
// have to be addressed by their own numbers or looked up by name.
constexpr const char* kListboxItems[] = {"HeaderLeftTop",
                                         "HeaderLeftCenter",
                                         "HeaderLeftBottom",
                                         "HeaderTopCenter",
                                         "HeaderCenter",
                                         "HeaderBottomCenter",
                                         "HeaderRightBottom",
                                         "HeaderRightCenter",
                                         "HeaderRightTop",
                                         "LeftTop",
                                         "TopSeparator",
                                         "TopCenter",
                                         "RightTop",
                                         "TitleLeftCenter",
                                         "TitleCenterSeparator",
                                         "TitleCenter",
                                         "TitleRightCenter",
                                         "RightTopWithTitle",
                                         "LeftTopWithTitle",
                                         "RightCenter",
                                         "Center",
                                         "Separator",
                                         "LeftCenter",
                                         "RightBottom",
                                         "BottomCenter",
                                         "BottomSeparator",
                                         "LeftBottom",
                                         "ScrollBarTop",
                                         "ScrollBarCenter",
                                         "ScrollBarBottom",
                                         "Highlight",
                                         nullptr};

// Normal, Disabled: the plain two-state types.
constexpr const char* kTwoStates[] = {"Normal", "Disabled", nullptr};
// Disabled is 2 here but 1 in the two-state list, so a state number means something just within
// its own class. Code shared between widgets asks for the state by name, as UIWidget::StateNumber
// does.
constexpr const char* kFocusStates[] = {"Normal", "Focus", "Disabled", nullptr};
// With neither Focus nor Highlight declared, UIWidget's hover overlay finds no state and draws
// nothing for a class that uses this list.
constexpr const char* kNormalOnly[] = {"Normal", nullptr};

}  // namespace

UIWidgetClass::UIWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  // UIWidget::LoadProperties reads these keys with the same spelling. A key changed on one side
  // alone would make the load fall back to its default without any error.
  AddAttribute(kPropertyBool, "no focus", "Won't get focus", "checkbox", "false");
  AddAttribute(kPropertyString, "font", "Font", "font", nullptr);
  // Both colours default to opaque white, the same value LoadProperties uses when the source has
  // none. A change of default has to be made in both places.
  AddAttribute(kPropertyColor, "text color", "Text color", "colorPicker", "1 1 1 1");
  AddAttribute(kPropertyColor, "disabled text color", "Disabled text color", "colorPicker",
               "1 1 1 1");
  AddAttribute(kPropertyString, "next left", "Left neighbor", "editbox", nullptr);
  AddAttribute(kPropertyString, "next right", "Right neighbor", "editbox", nullptr);
  AddAttribute(kPropertyString, "next up", "Up neighbor", "editbox", nullptr);
  AddAttribute(kPropertyString, "next down", "Down neighbor", "editbox", nullptr);
}

ButtonWidgetClass::ButtonWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "text", "Text", "localeeditbox", nullptr);
  // The two parts of this default are separated by a comma, unlike the colours, which use spaces.
  AddAttribute(kPropertyVector2, "text_offset", "Caption text offset", "editbox", "0,0");
  AddAttribute(kPropertyFloat, "text_proportion", "Text Proportion of Height", "spinbox", "1",
               "0 1");
  // The argument before the table keeps the place where the spinbox above passes "0 1", so that
  // the choices arrive as the last argument. The default is the number 0, which the table names
  // center.
  AddAttribute(kPropertyInt, "text_halign", "Horizontal alignment", "combobox", "0", "",
               kTextHAlign);
  AddAttribute(kPropertyInt, "text_valign", "Vertical alignment", "combobox", "0", "", kTextVAlign);
  // Here the default is given by the name of a choice and not by its number, as the two alignments
  // do it.
  AddAttribute(kPropertyInt, "switch", "Switch type", "combobox", "normal", "", kSwitch);
  // The array is static, so pointers into it stay valid after the constructor returns. Highlight
  // is declared beside Focus, so a style with images for it gets its own hover look, and a style
  // without them falls back to Focus.
  static constexpr const char* kStates[] = {"Normal",   "Pushed", "Highlight",
                                            "Disabled", "Focus",  nullptr};
  DeclareStates(kStates);
  DeclareItems(kFrameItems);
}

CheckBoxWidgetClass::CheckBoxWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "text", "Text", "localeeditbox", nullptr);
  AddAttribute(kPropertyBool, "checked", "Checked", "checkbox", "false");
  // ThreeStateCheckboxWidgetClass declares this list again with Cross added at the end, as number
  // 4. A state added or moved here needs the same change there, or the two classes disagree about
  // the numbers.
  static constexpr const char* kStates[] = {"Normal", "Mark", "Highlight", "Disabled", nullptr};
  // The box is one image and not a frame of nine. The mark is the same item in the state Mark,
  // which is why drawing code looks up CheckBox once and changes the state.
  static constexpr const char* kItems[] = {"CheckBox", nullptr};
  DeclareStates(kStates);
  DeclareItems(kItems);
}

EditBoxWidgetClass::EditBoxWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "text", "Text", "localeeditbox", nullptr);
  AddAttribute(kPropertyBool, "limit visible", "Limit writing text only to visible area",
               "checkbox", "false");
  // This key is separate from "text color": it belongs to the text shown in place of an empty
  // string, which the next attribute turns on.
  AddAttribute(kPropertyColor, "Default text color", "Color", "colorPicker", "1 1 1 1");
  AddAttribute(kPropertyBool, "Use default text", "Show text insted empty string?", "checkbox",
               "false");
  DeclareStates(kFocusStates);
  DeclareItems(kFrameItems);
}

SliderWidgetClass::SliderWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  // The defaults agree with one another: 50 lies halfway between 0 and 100, and a step of 1
  // reaches it. A new minimum or maximum should keep current within the range.
  AddAttribute(kPropertyFloat, "minimum", "Minimum", "editbox", "0");
  AddAttribute(kPropertyFloat, "maximum", "Maximum", "editbox", "100");
  AddAttribute(kPropertyFloat, "step", "Step", "editbox", "1");
  AddAttribute(kPropertyFloat, "current", "Current", "editbox", "50");
  AddAttribute(kPropertyBool, "vertical", "Vertical orientation", "checkbox", "false");
  AddAttribute(kPropertyBool, "flipped", "Flipped direction", "checkbox", "false");
  DeclareStates(kFocusStates);
  DeclareItems(kFrameAndBarItems);
}

SimpleProgressBarWidgetClass::SimpleProgressBarWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyFloat, "minimum", "Minimum", "editbox", "0");
  AddAttribute(kPropertyFloat, "maximum", "Maximum", "editbox", "100");
  AddAttribute(kPropertyFloat, "current", "Current", "editbox", "50");
  AddAttribute(kPropertyBool, "vertical", "Vertical orientation", "checkbox", "false");
  AddAttribute(kPropertyBool, "flipped", "Flipped direction", "checkbox", "false");
  // The bar has the slider's attributes without a step, and its items too, but no Focus state. A
  // focus or hover overlay that looks for one gets -1 and draws nothing.
  DeclareStates(kTwoStates);
  DeclareItems(kFrameAndBarItems);
}

// The body is empty because the attributes, states and items come from the base constructor that
// WidgetClassT runs.
ProgressBarWidgetClass::ProgressBarWidgetClass(std::string name) : WidgetClassT(std::move(name)) {}

WindowWidgetClass::WindowWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "title", "Title", "localeeditbox", nullptr);
  AddAttribute(kPropertyBool, "title visible", "Title visibility", "checkbox", "false");
  DeclareStates(kTwoStates);
  // The title's images are items 9 to 17, so the title strip can be drawn by the frame routine
  // with kSecondFrame.
  DeclareItems(kFrameAndTitleItems);
}

PanelWidgetClass::PanelWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  DeclareStates(kTwoStates);
  DeclareItems(kFrameItems);
}

XComboBoxWidgetClass::XComboBoxWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyString, "items", "Items", "localeeditbox", nullptr);
  // Disabled comes before Focus here, the reverse of kFocusStates, so that list cannot stand in
  // for this one without changing the numbers.
  static constexpr const char* kStates[] = {"Normal", "Disabled", "Focus", "Highlight", nullptr};
  DeclareStates(kStates);
  DeclareItems(kFrameAndArrowItems);
}

BaseListboxWidgetClass::BaseListboxWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  // Focus is 2 and Disabled is 1, as in the combo box. The names are those of kFocusStates, but
  // the numbers are not.
  static constexpr const char* kStates[] = {"Normal", "Disabled", "Focus", nullptr};
  DeclareStates(kStates);
  DeclareItems(kListboxItems);
  AddAttribute(kPropertyBool, "title visible", "Title visibility", "checkbox", "false");
  // Titles and widths alternate, so the example describes two columns, 100 and 200 wide. The key
  // is spelled "colums", and code that reads it must ask for it in that form.
  AddAttribute(kPropertyString, "colums",
               "Column titles and widths, delimited by ';' (example: Title1;100;Title2;200)",
               "editbox", nullptr);
  AddAttribute(kPropertyInt, "lines", "Line count", "spinbox", "5");
}

TextListboxWidgetClass::TextListboxWidgetClass(std::string name) : WidgetClassT(std::move(name)) {}

GenericListboxWidgetClass::GenericListboxWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  // The universal list box adds the same three attributes in its own constructor, so a change to a
  // key, default or limit here does not reach it.
  AddAttribute(kPropertyInt, "itemspacer", "space betwen items", "editbox", "0", "0 100 1");
  AddAttribute(kPropertyInt, "itemoffsetleft", "offset from left side", "editbox", "0", "0 100 1");
  AddAttribute(kPropertyInt, "itemoffsettop", "offset from top side", "editbox", "0", "0 100 1");
}

UniversalListboxWidgetClass::UniversalListboxWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  AddAttribute(kPropertyInt, "itemspacer", "space betwen items", "editbox", "0", "0 100 1");
  AddAttribute(kPropertyInt, "itemoffsetleft", "offset from left side", "editbox", "0", "0 100 1");
  AddAttribute(kPropertyInt, "itemoffsettop", "offset from top side", "editbox", "0", "0 100 1");
}

BasicGraphWidgetClass::BasicGraphWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  // The four graph classes use the same two lists, so a state added to kNormalOnly reaches them
  // all. The frame items are also used by the button, the edit box and the panel, which a change
  // there would affect as well.
  DeclareStates(kNormalOnly);
  DeclareItems(kFrameItems);
  AddAttribute(kPropertyColor, "graph color", "Graph color", "colorPicker", "1 0 0 0");
}

RingBufferGraphWidgetClass::RingBufferGraphWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  DeclareStates(kNormalOnly);
  DeclareItems(kFrameItems);
}

TimeBasedGraphWidgetClass::TimeBasedGraphWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  DeclareStates(kNormalOnly);
  DeclareItems(kFrameItems);
}

// Only the frame is described here; the axes bring no items or attributes of their own in this
// constructor.
TimeBasedGraphWithAxesWidgetClass::TimeBasedGraphWithAxesWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  DeclareStates(kNormalOnly);
  DeclareItems(kFrameItems);
}

}  // namespace zrn
