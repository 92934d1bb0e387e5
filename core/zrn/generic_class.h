#pragma once
// A reflected class of the newer engine: its name, its categories, its
// property definitions (type code, name, default text and the default value
// built from it, editor control, range, description, choices) and an index
// from property name to definition. Destroying the class releases the
// index, then the definitions (each with its default value, its choices and
// its link to the source that defined it), then the name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/zrn/base_item.h"
#include "core/zrn/property_value.h"

namespace zrn {

// One named value of a choice list.
struct PropertyChoice {
  const char* name;
  const char* second;
  int32_t value;
};

class BaseVariableDef {
 public:
  static constexpr uint8_t kNoCategory = 255;

  // The older layer's form: a named definition with a raw value buffer.
  explicit BaseVariableDef(std::string name) : name_(std::move(name)) {}
  // Choices are read up to the first entry without a name (or null).
  BaseVariableDef(int32_t type, std::string_view name, uint8_t precision, const char* defaultText,
                  std::string_view editor, const char* range, const char* description,
                  const PropertyChoice* choices, uint64_t flags);
  // Choices as (name, value) pairs; an empty list is allowed.
  BaseVariableDef(int32_t type, std::string_view name, uint8_t precision, const char* defaultText,
                  std::string_view editor, const char* range, const char* description,
                  const std::vector<std::pair<std::string, int32_t>>& choices, uint64_t flags);

  // Fills the definition afresh from a static choice table (read up to the
  // first entry whose name is null or empty; null: no choices): index 0,
  // no category, no default value until it joins a class. Answers it.
  static BaseVariableDef& InitWithPairs(BaseVariableDef& definition, int32_t type,
                                        std::string_view name, uint8_t precision,
                                        const char* defaultText, std::string_view editor,
                                        const char* range, const char* description,
                                        const PropertyChoice* choices, uint64_t flags);
  virtual ~BaseVariableDef();
  BaseVariableDef(BaseVariableDef&&) noexcept;
  BaseVariableDef& operator=(BaseVariableDef&&) noexcept;

  int32_t Type() const { return type_; }
  int16_t Index() const { return index_; }
  uint8_t Category() const { return category_; }
  // Fraction digits a Float value is written with.
  uint8_t Precision() const { return precision_; }
  const std::string& Name() const { return name_; }
  // Null when the definition has no default text.
  const std::string* DefaultText() const { return hasDefault_ ? &defaultText_ : nullptr; }
  // Null until the definition joins a class, and for codes without a value.
  const void* DefaultValue() const { return defaultValue_.Block(); }
  const std::string& Editor() const { return editor_; }
  const std::string& Range() const { return range_; }
  const std::string& Description() const { return description_; }
  uint64_t Flags() const { return flags_; }
  const std::vector<PropertyChoice>& Choices() const { return choices_; }
  // The value of the choice named exactly so; false when none is.
  bool FindChoice(std::string_view name, int32_t& value) const;

  // The older layer's raw value buffer and the object that defined it.
  std::vector<uint8_t>& Value() { return value_; }
  const std::vector<uint8_t>& Value() const { return value_; }
  void SetSource(std::shared_ptr<const BaseItem> source) { source_ = std::move(source); }
  const BaseItem* Source() const { return source_.get(); }

  // Called by the class the definition joins.
  void JoinClass(int16_t index, uint8_t category);

 private:
  // Choice texts live as long as the definition.
  void AddChoice(const char* name, const char* second, int32_t value);

  int32_t type_ = 0;
  int16_t index_ = 0;
  uint8_t category_ = kNoCategory;
  uint8_t precision_ = 0;
  std::string name_;
  bool hasDefault_ = false;
  std::string defaultText_;
  OwnedPropertyValue defaultValue_;
  std::string editor_;
  std::string range_;
  std::string description_;
  uint64_t flags_ = 0;
  std::vector<std::unique_ptr<std::string>> choiceTexts_;
  std::vector<PropertyChoice> choices_;
  std::vector<uint8_t> value_;
  std::shared_ptr<const BaseItem> source_;
};

// A material parameter: a definition with its editor hint and, on texture
// rows, the texture kind (bits 0-30) and the sRGB marker (bit 31).
class MaterialVarDef : public BaseVariableDef {
 public:
  static constexpr uint32_t kTextureMarker = 0x80000000u;

  MaterialVarDef(int32_t type, uint32_t textureKind, std::string_view name, uint8_t hint,
                 const char* defaultText, std::string_view widget, const char* range,
                 const char* tooltip,
                 const std::vector<std::pair<std::string, int32_t>>& choices = {})
      : BaseVariableDef(type, name, 0, defaultText, widget, range, tooltip, choices, 0),
        hint_(hint),
        textureKind_(textureKind) {}
  MaterialVarDef(int32_t type, uint32_t textureKind, std::string_view name, uint8_t hint,
                 const char* defaultText, std::string_view widget, const char* range,
                 const char* tooltip, const PropertyChoice* choices)
      : BaseVariableDef(type, name, 0, defaultText, widget, range, tooltip, choices, 0),
        hint_(hint),
        textureKind_(textureKind) {}

  uint8_t Hint() const { return hint_; }
  uint32_t TextureKind() const { return textureKind_; }

 private:
  uint8_t hint_;
  uint32_t textureKind_;
};

// The categories of a class. The current category is one setting for the
// whole process: a class that never chooses one stamps its definitions with
// whatever was chosen last.
class VariableCategories {
 public:
  // Makes the name current, appending it when the list lacks it.
  void SetCategory(std::string_view name);
  const std::vector<std::string>& Categories() const { return categories_; }

  static uint8_t CurrentCategory();
  static void ResetCurrentCategory();

 private:
  std::vector<std::string> categories_;
};

// The descriptor shared by every reflected class of one definition type.
const TypeInfo& GenericClassTypeInfo();

template <typename VarDefType>
class GenericClass : public BaseItem, public VariableCategories {
 public:
  explicit GenericClass(std::string name) : name_(std::move(name)) {}
  // Members go in reverse order: the index, the definitions, the name.
  ~GenericClass() override = default;

  bool IsKindOf(const TypeInfo* type) const override { return type == &GenericClassTypeInfo(); }
  const TypeInfo* GetTypeInfo() const override { return &GenericClassTypeInfo(); }
  // Every reflected class of this kind shares the text.
  const char* GetClassName() const override { return "GenericClass<VarDefType>"; }

  const std::string& Name() const { return name_; }
  // Whether a module's class table that is given the class owns it (and
  // deletes it when the module goes).
  virtual bool IsOwnedByModule() const { return false; }

  // Appends the definition and answers its index. A named definition is
  // indexed by name (a later one of the same name is not); its default
  // value is built from its default text.
  int32_t AddVariable(VarDefType&& definition) {
    const auto index = static_cast<int32_t>(definitions_.size());
    definitions_.push_back(std::make_unique<VarDefType>(std::move(definition)));
    VarDefType& added = *definitions_.back();
    added.JoinClass(static_cast<int16_t>(index), CurrentCategory());
    typeCodes_.push_back(added.Type());
    if (!added.Name().empty()) index_.emplace(added.Name(), &added);
    return index;
  }
  // The definition at the index, or null.
  const VarDefType* Variable(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= definitions_.size()) return nullptr;
    return definitions_[static_cast<size_t>(index)].get();
  }
  // The declared type code at the index, 0 when there is none: a typed
  // read checks it without reaching the definition.
  int32_t TypeCode(int32_t index) const {
    return static_cast<uint32_t>(index) < typeCodes_.size()
               ? typeCodes_[static_cast<uint32_t>(index)]
               : 0;
  }
  // The index of the named definition, or -1.
  int32_t FindVariable(std::string_view name) const {
    const VarDefType* const found = FindProperty(name);
    return found != nullptr ? found->Index() : -1;
  }

  // The older layer's form: adds a definition by name only; null when the
  // class already has one of that name.
  VarDefType* AddProperty(std::string name) {
    if (index_.count(name) != 0) return nullptr;
    definitions_.push_back(std::make_unique<VarDefType>(name));
    VarDefType* const added = definitions_.back().get();
    typeCodes_.push_back(added->Type());
    index_.emplace(std::move(name), added);
    return added;
  }
  VarDefType* FindProperty(std::string_view name) const {
    const auto found = index_.find(std::string(name));
    return found != index_.end() ? found->second : nullptr;
  }
  size_t PropertyCount() const { return definitions_.size(); }
  // The definition's category, none (255) when it lies outside this class's
  // list (the current category is shared by every class).
  uint8_t CategoryOf(const VarDefType& definition) const {
    return definition.Category() < Categories().size() ? definition.Category()
                                                       : BaseVariableDef::kNoCategory;
  }

 private:
  std::string name_;
  std::vector<std::unique_ptr<VarDefType>> definitions_;
  std::vector<int32_t> typeCodes_;  // one per definition
  std::unordered_map<std::string, VarDefType*> index_;
};

}  // namespace zrn
