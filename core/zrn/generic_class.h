#pragma once
// A reflected class of the newer engine: its name, its property definitions
// and an index from property name to definition. Destroying the class
// releases the index, then the definitions (each with its value buffer and
// its link to the source that defined it), then the name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/zrn/base_item.h"

namespace zrn {

class BaseVariableDef {
 public:
  explicit BaseVariableDef(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  std::vector<uint8_t>& Value() { return value_; }
  const std::vector<uint8_t>& Value() const { return value_; }
  // The object that defined the property, kept alive while the definition is.
  void SetSource(std::shared_ptr<const BaseItem> source) { source_ = std::move(source); }
  const BaseItem* Source() const { return source_.get(); }

 private:
  std::string name_;
  std::vector<uint8_t> value_;
  std::shared_ptr<const BaseItem> source_;
};

// The descriptor shared by every reflected class of one definition type.
const TypeInfo& GenericClassTypeInfo();

template <typename VarDefType>
class GenericClass : public BaseItem {
 public:
  explicit GenericClass(std::string name) : name_(std::move(name)) {}
  // Members go in reverse order: the index, the definitions, the name.
  ~GenericClass() override = default;

  bool IsKindOf(const TypeInfo* type) const override { return type == &GenericClassTypeInfo(); }
  const TypeInfo* GetTypeInfo() const override { return &GenericClassTypeInfo(); }
  // Every reflected class of this kind shares the text.
  const char* GetClassName() const override { return "GenericClass<VarDefType>"; }

  const std::string& Name() const { return name_; }
  // Adds a definition; null when the class already has one of that name.
  VarDefType* AddProperty(std::string name) {
    if (index_.count(name) != 0) return nullptr;
    definitions_.push_back(std::make_unique<VarDefType>(name));
    VarDefType* const added = definitions_.back().get();
    index_.emplace(std::move(name), added);
    return added;
  }
  VarDefType* FindProperty(std::string_view name) const {
    const auto found = index_.find(std::string(name));
    return found != index_.end() ? found->second : nullptr;
  }
  size_t PropertyCount() const { return definitions_.size(); }

 private:
  std::string name_;
  std::vector<std::unique_ptr<VarDefType>> definitions_;
  std::unordered_map<std::string, VarDefType*> index_;
};

}  // namespace zrn
