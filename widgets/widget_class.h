#pragma once
// Widget class objects: one per widget type, registered with the manager,
// declaring the attributes a layout may set on widgets of that type.
//
// Every class declares the common attributes first and in the same order, so
// an attribute has the same index in every class and loaders read by the
// constants below. Styled classes also name their drawing states and image
// items and keep the styles loaded for them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/generic_class.h"

class TiXmlElement;

namespace zrn {

class WidgetManager;
class WidgetStyle;

namespace widget_attributes {
enum : int32_t {
  kVisible = 0,
  kDisabled,
  kClipChildren,
  kInheritAlpha,
  kIgnorePointer,
  kKeepSafeZone,
  kColor,
  kPosition,
  kRotation,
  kPivot,
  kSize,
  kHAlign,
  kVAlign,
  kHExactPos,
  kVExactPos,
  kHExactSize,
  kVExactSize,
  kFixAspect,
  kPriority,
  kUserID,
  kDraggable,
  kScriptClass,
  kStyle,  // styled classes only
};
}  // namespace widget_attributes

class WidgetClass : public GenericClass<BaseVariableDef> {
 public:
  static const TypeInfo kTypeInfo;

  WidgetClass();
  WidgetClass(const WidgetClass&) = delete;
  WidgetClass& operator=(const WidgetClass&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || GenericClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetClass"; }

  virtual void OnRegister(WidgetManager& /*manager*/) {}
  // Replaces the class's styles by those of a styles file's "Widget" element.
  virtual void LoadStyles(const TiXmlElement& /*element*/) {}

  // The widget type the class creates: its name without "Class".
  std::string GetWidgetTypeName() const;
  WidgetManager* GetManager() const { return manager_; }
  void SetManager(WidgetManager* manager) { manager_ = manager; }

 protected:
  explicit WidgetClass(std::string name);
  // Declares one attribute of the class after the common ones.
  void AddAttribute(int32_t type, const char* key, const char* label, const char* editor,
                    const char* defaultText, const char* range = "",
                    const PropertyChoice* choices = nullptr);

 private:
  void DeclareCommon();

  WidgetManager* manager_ = nullptr;
};

// A class object of a widget type that has a descriptor of its own.
template <typename Self, typename Base>
class WidgetClassT : public Base {
 public:
  WidgetClassT() : Base(Self::kClassName) {}
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &Self::kTypeInfo || Base::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &Self::kTypeInfo; }
  const char* GetClassName() const override { return Self::kClassName; }

 protected:
  explicit WidgetClassT(std::string name) : Base(std::move(name)) {}
};

}  // namespace zrn
