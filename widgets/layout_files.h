#pragma once
// Layout files: the parsed, reusable form of a widget tree (a tree of widget
// sources, one per "widget" element) and the listener told of what a read or
// a creation meets.
//
// Layouts come from mods, so a read is bounded: a file above the size cap is
// not opened, and a tree nested too deep or holding too many widgets stops
// the read with an error and no result.

#include <cstdint>
#include <memory>
#include <string_view>

#include "src/system/containers/base_source.h"

namespace zrn {

class Widget;
class WidgetClass;

inline constexpr uint64_t kLayoutMaxBytes = 4ull << 20;
inline constexpr int32_t kLayoutMaxDepth = 64;
inline constexpr int32_t kLayoutMaxWidgets = 16384;

class WidgetSource;

class LayoutListener {
 public:
  enum Error : int32_t {
    kUnknownClass = 1,     // text: the class name
    kUnknownProperty = 2,  // text: the property name
    kOverLimit = 3,        // text: which limit
  };
  virtual ~LayoutListener() = default;
  virtual void OnError(int32_t code, const char* text) {}
  // widget null: a source was read; otherwise a widget made from the source.
  virtual void OnCreated(const WidgetSource& source, Widget* widget) {}
  virtual void OnImageSet(const char* name) {}
};

// Releases one reference to an engine item.
struct ItemRelease {
  void operator()(const Item* item) const { item->Release(); }
};
using WidgetSourcePtr = std::unique_ptr<WidgetSource, ItemRelease>;
using BaseSourcePtr = std::unique_ptr<BaseSource, ItemRelease>;

// One "widget" element: the values set for its class's attributes, its child
// sources in order and the parameters of its script companion. A source owns
// its children.
class WidgetSource : public BaseSource {
 public:
  static const TypeInfo kTypeInfo;

  WidgetSource(const WidgetClass& widgetClass, std::string_view name);
  ~WidgetSource() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BaseSource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetSource"; }

  const WidgetClass& GetWidgetClass() const { return widgetClass_; }
  WidgetSource* GetParent() const { return parent_; }
  WidgetSource* GetChildren() const { return firstChild_; }
  WidgetSource* GetSibling() const { return nextSibling_; }
  // Appends the child at the end of the list and takes its reference.
  void AppendChild(WidgetSourcePtr child);
  const BaseSource* GetScriptParameters() const { return scriptParameters_.get(); }
  void SetScriptParameters(BaseSourcePtr parameters) { scriptParameters_ = std::move(parameters); }

 private:
  const WidgetClass& widgetClass_;
  WidgetSource* parent_ = nullptr;
  WidgetSource* firstChild_ = nullptr;
  WidgetSource* nextSibling_ = nullptr;
  BaseSourcePtr scriptParameters_;
};

}  // namespace zrn
