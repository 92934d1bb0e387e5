#include "core/zrn/generic_class.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zrn {
namespace {

uint8_t gCurrentCategory = 0;

bool IsArrayOfStoredKind(int32_t type) {
  if (type <= kPropertyArray) return false;
  const int32_t element = type - kPropertyArray;
  return (element >= kPropertyFloat && element <= kPropertyInt) ||
         (element >= kPropertyBool && element <= kPropertyHandle) || element == kPropertyObject;
}

void StoreFloat(std::vector<uint8_t>& bytes, size_t component, float value) {
  std::memcpy(bytes.data() + component * sizeof(float), &value, sizeof(float));
}

// Up to `count` numbers from the start of the text; the rest stay 0.
void ReadFloats(std::vector<uint8_t>& bytes, std::string_view text, size_t count) {
  const std::string copy(text);
  const char* cursor = copy.c_str();
  for (size_t component = 0; component < count && *cursor != '\0'; ++component) {
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    if (end == cursor) break;
    StoreFloat(bytes, component, value);
    cursor = end;
  }
}

void WriteIdentity(std::vector<uint8_t>& bytes, size_t rows) {
  for (size_t row = 0; row < rows; ++row) StoreFloat(bytes, row * 4 + row, 1.0f);
}

int32_t ReadInt(std::string_view text) {
  const std::string copy(text);
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

const char* TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

uint32_t PropertyValueSize(int32_t type) {
  switch (type) {
    case kPropertyFloat:
    case kPropertyInt:
      return 4;
    case kPropertyVector2:
    case kPropertyString:
    case kPropertyHandle:
    case kPropertyObject:
    case kPropertyResourceName:
      return 8;
    case kPropertyVector3:
      return 12;
    case kPropertyVector4:
    case kPropertyColor:
      return 16;
    case kPropertyMatrix44:
      return 64;
    case kPropertyMatrix34:
      return 48;
    case kPropertyBool:
      return 1;
    default:
      return IsArrayOfStoredKind(type) ? 24 : 0;
  }
}

std::unique_ptr<PropertyValue> PropertyValue::FromText(int32_t type, std::string_view text) {
  const uint32_t size = PropertyValueSize(type);
  if (size == 0) return nullptr;
  std::unique_ptr<PropertyValue> value(new PropertyValue(type, size));
  switch (type) {
    case kPropertyFloat:
      ReadFloats(value->bytes_, text, 1);
      break;
    case kPropertyVector2:
      ReadFloats(value->bytes_, text, 2);
      break;
    case kPropertyVector3:
      ReadFloats(value->bytes_, text, 3);
      break;
    case kPropertyVector4:
    case kPropertyColor:
      ReadFloats(value->bytes_, text, 4);
      break;
    case kPropertyMatrix44:
      WriteIdentity(value->bytes_, 4);
      break;
    case kPropertyMatrix34:
      WriteIdentity(value->bytes_, 3);
      break;
    case kPropertyInt: {
      const int32_t number = ReadInt(text);
      std::memcpy(value->bytes_.data(), &number, sizeof(number));
      break;
    }
    case kPropertyBool:
      value->bytes_[0] = (text == "1" || text == "true") ? 1 : 0;
      break;
    case kPropertyString:
    case kPropertyResourceName:
      value->text_.assign(text);
      break;
    default:  // handles, objects and arrays start empty
      break;
  }
  return value;
}

float PropertyValue::Float(size_t component) const {
  float value = 0.0f;
  if ((component + 1) * sizeof(float) <= bytes_.size())
    std::memcpy(&value, bytes_.data() + component * sizeof(float), sizeof(float));
  return value;
}

int32_t PropertyValue::Int() const {
  int32_t value = 0;
  if (bytes_.size() >= sizeof(value)) std::memcpy(&value, bytes_.data(), sizeof(value));
  return value;
}

bool PropertyValue::Bool() const {
  return !bytes_.empty() && bytes_[0] != 0;
}

BaseVariableDef::BaseVariableDef(int32_t type, std::string_view name, uint8_t flags,
                                 const char* defaultText, std::string_view editor,
                                 const char* range, const char* description,
                                 const PropertyChoice* choices, uint64_t userValue)
    : type_(type),
      flags_(flags),
      name_(name),
      hasDefault_(defaultText != nullptr),
      defaultText_(TextOrEmpty(defaultText)),
      editor_(editor),
      range_(TextOrEmpty(range)),
      description_(TextOrEmpty(description)),
      userValue_(userValue) {
  for (const PropertyChoice* choice = choices;
       choice != nullptr && choice->name != nullptr && choice->name[0] != '\0'; ++choice)
    AddChoice(choice->name, choice->second, choice->value);
}

BaseVariableDef::BaseVariableDef(int32_t type, std::string_view name, uint8_t flags,
                                 const char* defaultText, std::string_view editor,
                                 const char* range, const char* description,
                                 const std::vector<std::pair<std::string, int32_t>>& choices,
                                 uint64_t userValue)
    : BaseVariableDef(type, name, flags, defaultText, editor, range, description,
                      static_cast<const PropertyChoice*>(nullptr), userValue) {
  for (const auto& [choiceName, value] : choices) AddChoice(choiceName.c_str(), nullptr, value);
}

BaseVariableDef::~BaseVariableDef() = default;
BaseVariableDef::BaseVariableDef(BaseVariableDef&&) noexcept = default;
BaseVariableDef& BaseVariableDef::operator=(BaseVariableDef&&) noexcept = default;

void BaseVariableDef::AddChoice(const char* name, const char* second, int32_t value) {
  const char* ownName = choiceTexts_.emplace_back(std::make_unique<std::string>(name))->c_str();
  const char* ownSecond =
      second != nullptr ? choiceTexts_.emplace_back(std::make_unique<std::string>(second))->c_str()
                        : nullptr;
  choices_.push_back(PropertyChoice{ownName, ownSecond, value});
}

void BaseVariableDef::JoinClass(int16_t index, uint8_t category) {
  index_ = index;
  category_ = category;
  defaultValue_ = PropertyValue::FromText(type_, defaultText_);
}

void VariableCategories::SetCategory(std::string_view name) {
  size_t position = 0;
  while (position < categories_.size() && categories_[position] != name) ++position;
  if (position == categories_.size()) categories_.emplace_back(name);
  gCurrentCategory = static_cast<uint8_t>(position < 255 ? position : 254);
}

uint8_t VariableCategories::CurrentCategory() {
  return gCurrentCategory;
}
void VariableCategories::ResetCurrentCategory() {
  gCurrentCategory = 0;
}

const TypeInfo& GenericClassTypeInfo() {
  static const TypeInfo type{"GenericClass<VarDefType>"};
  return type;
}

}  // namespace zrn
