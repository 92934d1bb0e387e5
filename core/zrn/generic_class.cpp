#include "core/zrn/generic_class.h"

namespace zrn {
namespace {

uint8_t gCurrentCategory = 0;

const char* TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

BaseVariableDef::BaseVariableDef(int32_t type, std::string_view name, uint8_t precision,
                                 const char* defaultText, std::string_view editor,
                                 const char* range, const char* description,
                                 const PropertyChoice* choices, uint64_t flags)
    : type_(type),
      precision_(precision),
      name_(name),
      hasDefault_(defaultText != nullptr),
      defaultText_(TextOrEmpty(defaultText)),
      editor_(editor),
      range_(TextOrEmpty(range)),
      description_(TextOrEmpty(description)),
      flags_(flags) {
  for (const PropertyChoice* choice = choices;
       choice != nullptr && choice->name != nullptr && choice->name[0] != '\0'; ++choice)
    AddChoice(choice->name, choice->second, choice->value);
}

BaseVariableDef::BaseVariableDef(int32_t type, std::string_view name, uint8_t precision,
                                 const char* defaultText, std::string_view editor,
                                 const char* range, const char* description,
                                 const std::vector<std::pair<std::string, int32_t>>& choices,
                                 uint64_t flags)
    : BaseVariableDef(type, name, precision, defaultText, editor, range, description,
                      static_cast<const PropertyChoice*>(nullptr), flags) {
  for (const auto& [choiceName, value] : choices) AddChoice(choiceName.c_str(), nullptr, value);
}

BaseVariableDef& BaseVariableDef::InitWithPairs(BaseVariableDef& definition, int32_t type,
                                                std::string_view name, uint8_t precision,
                                                const char* defaultText, std::string_view editor,
                                                const char* range, const char* description,
                                                const PropertyChoice* choices, uint64_t flags) {
  definition = BaseVariableDef(type, name, precision, defaultText, editor, range, description,
                               choices, flags);
  return definition;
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

bool BaseVariableDef::FindChoice(std::string_view name, int32_t& value) const {
  for (const PropertyChoice& choice : choices_) {
    // The first letters tell most choices apart before a whole comparison.
    const char* const text = choice.name;
    if (text == nullptr || text[0] != (name.empty() ? '\0' : name[0])) continue;
    if (name == text) {
      value = choice.value;
      return true;
    }
  }
  return false;
}

void BaseVariableDef::JoinClass(int16_t index, uint8_t category) {
  index_ = index;
  category_ = category;
  defaultValue_ = OwnedPropertyValue::FromText(type_, defaultText_.c_str());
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
