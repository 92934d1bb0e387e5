/*
 * Gives each widget class object the attributes shared by all widget types and derives the widget
 * type name from the class name. Construction runs through the named constructor, which passes the
 * name to GenericClass and then declares one variable per row of a fixed table. Code in a derived
 * constructor's body runs after that, so the attributes it adds follow the common ones. Loaders
 * address the common attributes by position, so the row order is a contract with
 * widget_attributes, and inserting or moving a row means changing that enum too.
 */
#include "widgets/widget_class.h"

#include "core/zrn/property_value.h"

namespace zrn {

const TypeInfo WidgetClass::kTypeInfo{"WidgetClass"};

namespace {

// The tables travel as bare pointers with no length, so the row with a null key is what marks the
// end. Each "_ref" value is its plain counterpart plus 3: "right" is 1 and "right_ref" is 4.
constexpr PropertyChoice kHAlignChoices[] = {{"left", nullptr, 0},      {"right", nullptr, 1},
                                             {"center", nullptr, 2},    {"left_ref", nullptr, 3},
                                             {"right_ref", nullptr, 4}, {"center_ref", nullptr, 5},
                                             {nullptr, nullptr, 0}};
constexpr PropertyChoice kVAlignChoices[] = {{"top", nullptr, 0},        {"bottom", nullptr, 1},
                                             {"center", nullptr, 2},     {"top_ref", nullptr, 3},
                                             {"bottom_ref", nullptr, 4}, {"center_ref", nullptr, 5},
                                             {nullptr, nullptr, 0}};
// Values do not follow row positions here, and two of them have two spellings: "fixwidth" and
// "true" both give 1, "none" and "false" both give 0.
constexpr PropertyChoice kAspectChoices[] = {
    {"none", nullptr, 0}, {"inside", nullptr, 2}, {"outside", nullptr, 3}, {"fixwidth", nullptr, 1},
    {"true", nullptr, 1}, {"false", nullptr, 0},  {nullptr, nullptr, 0}};

// One row of the common table. It has no header byte, because DeclareCommon works that out from
// the type; choices stays null for an attribute without a fixed list of values.
struct CommonAttribute {
  int32_t type;
  const char* key;
  const char* label;
  const char* editor;
  const char* defaultText;
  const char* range;
  const PropertyChoice* choices;
};

// In index order: widget_attributes names these positions.
constexpr CommonAttribute kCommon[] = {
    {kPropertyBool, "visible", "Visible", "checkbox", "true", "", nullptr},
    {kPropertyBool, "disabled", "Disabled", "checkbox", "false", "", nullptr},
    {kPropertyBool, "clipchildren", "Clip children", "checkbox", "true", "", nullptr},
    {kPropertyBool, "inheritalpha", "inherits alpha from parent", "checkbox", "false", "", nullptr},
    {kPropertyBool, "ignorepointer", "Ignore mouse pointer", "checkbox", "false", "", nullptr},
    {kPropertyBool, "keepsafezone", "Keep aligned in safe zone", "checkbox", "false", "", nullptr},
    {kPropertyColor, "color", "Color", "colorPicker", "1 1 1 1", "", nullptr},
    {kPropertyVector2, "position", "Position", "editbox", "0 0", "", nullptr},
    {kPropertyVector3, "rotation", "Rotation", "editbox", "0 0 0", "", nullptr},
    {kPropertyVector2, "pivot", "Pivot", "editbox", "0.5 0.5", "", nullptr},
    {kPropertyVector2, "size", "Size", "editbox", "0 0", "", nullptr},
    {kPropertyInt, "halign", "Horizontal alignment", "combobox", "0", "", kHAlignChoices},
    {kPropertyInt, "valign", "Vertical alignment", "combobox", "0", "", kVAlignChoices},
    {kPropertyBool, "hexactpos", "Use physical coordinates (horizontal)", "checkbox", "false", "",
     nullptr},
    {kPropertyBool, "vexactpos", "Use physical coordinates (vertical)", "checkbox", "false", "",
     nullptr},
    {kPropertyBool, "hexactsize", "Use physical extents (horizontal)", "checkbox", "false", "",
     nullptr},
    {kPropertyBool, "vexactsize", "Use physical extents (vertical)", "checkbox", "false", "",
     nullptr},
    {kPropertyInt, "fixaspect", "Keep the same aspect", "combobox", "0", "", kAspectChoices},
    {kPropertyInt, "priority", "Priority", "editbox", "0", "0 1000 1", nullptr},
    {kPropertyInt, "userID", "User ID", "editbox", "0", "", nullptr},
    {kPropertyBool, "draggable", "Can be dragged", "checkbox", "false", "", nullptr},
    {kPropertyString, "scriptclass", "user script class", "editbox", "", "", nullptr},
};

// Float-valued attributes carry header byte 3.
uint8_t HeaderByte(int32_t type) {
  // Vectors and colours count as float-valued, so "position" and "color" get 3 while "halign" and
  // "visible" get 0. A type not listed falls to 0, so a new float-valued type needs a case here.
  switch (type) {
    case kPropertyFloat:
    case kPropertyVector2:
    case kPropertyVector3:
    case kPropertyColor:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

WidgetClass::WidgetClass() : WidgetClass("WidgetClass") {}

// The name comes in as an argument because a virtual GetClassName called during base construction
// would not reach the derived class's override.
WidgetClass::WidgetClass(std::string name) : GenericClass(std::move(name)) {
  DeclareCommon();
}

void WidgetClass::DeclareCommon() {
  for (const CommonAttribute& common : kCommon) {
    AddVariable(BaseVariableDef(common.type, common.key, HeaderByte(common.type),
                                common.defaultText, common.editor, common.range, common.label,
                                common.choices, 0));
  }
}

void WidgetClass::AddAttribute(int32_t type, const char* key, const char* label, const char* editor,
                               const char* defaultText, const char* range,
                               const PropertyChoice* choices) {
  // The definition takes its texts in another order than this method: default text, editor, range,
  // then label. They are all plain character pointers, so a swapped pair would still compile.
  AddVariable(
      BaseVariableDef(type, key, HeaderByte(type), defaultText, editor, range, label, choices, 0));
}

// The virtual GetClassName supplies the most derived name, so "WidgetClass" gives "Widget". A name
// without the suffix comes back whole.
std::string WidgetClass::GetWidgetTypeName() const {
  const std::string_view name = GetClassName();
  constexpr std::string_view kSuffix = "Class";
  // The length is tested first because the unsigned subtraction would wrap for a name shorter than
  // the suffix, and substr would then throw.
  if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
    return std::string(name.substr(0, name.size() - kSuffix.size()));
  }
  return std::string(name);
}

}  // namespace zrn
