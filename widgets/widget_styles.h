#pragma once
// Widget styles: per styled widget type, named tables of one image number
// per drawing state and image item, with an image set and a font name, read
// from a styles file.
//
// Every problem in a styles file is logged and skipped; only a state
// without a name rejects its whole style. The file is outside input and is
// refused above 4 MiB.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/zrn/module.h"
#include "widgets/layout_files.h"
#include "widgets/widget_class.h"

namespace zrn {

class ImageSet;

inline constexpr uint64_t kStylesMaxBytes = 4ull << 20;

class WidgetStyle : public Item {
 public:
  static const TypeInfo kTypeInfo;

  WidgetStyle(std::string_view name, int32_t stateCount, int32_t itemCount);
  ~WidgetStyle() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetStyle"; }

  // Holds a reference to the set (null allowed).
  void SetImageSet(ImageSet* imageSet);
  ImageSet* GetImageSet() const { return imageSet_; }
  const std::string& GetFontName() const { return font_; }
  void SetFontName(std::string_view font) { font_.assign(font); }
  // Stores the number; a number other than 0 counts one more item of the state.
  void SetItemImage(int32_t state, int32_t item, int32_t image);
  int32_t GetItemImage(int32_t state, int32_t item) const;
  int32_t StateItemCount(int32_t state) const;
  int32_t ItemCount() const { return itemCount_; }

 private:
  ImageSet* imageSet_ = nullptr;
  std::vector<int32_t> images_;
  std::vector<int32_t> stateItemCounts_;
  int32_t itemCount_;
  std::string font_;
};

using WidgetStylePtr = std::unique_ptr<WidgetStyle, ItemRelease>;

// A widget class whose widgets draw from styles. It declares "style" after
// the common attributes; its choices are the loaded styles (before any load,
// only "Default" with value -1).
class StyledWidgetClass : public WidgetClass {
 public:
  static const TypeInfo kTypeInfo;

  StyledWidgetClass();
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || WidgetClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "StyledWidgetClass"; }

  void LoadStyles(const TiXmlElement& element) override;
  virtual WidgetStylePtr CreateStyle(int32_t stateCount, int32_t itemCount);

  // Null-ended name lists; a name already present keeps its number.
  void DeclareStates(const char* const* names);
  void DeclareItems(const char* const* names);
  int32_t FindState(std::string_view name) const;
  int32_t FindItem(std::string_view name) const;

  WidgetStyle* FindStyle(std::string_view name) const;
  WidgetStyle* GetStyle(int32_t position) const;
  size_t StyleCount() const { return styles_.size(); }
  void AddStyle(WidgetStylePtr style, int32_t position);
  void ClearStyles();

 protected:
  explicit StyledWidgetClass(std::string name);

 private:
  void DeclareStyle();
  void RebuildStyleChoices();
  void ReadStyle(const TiXmlElement& element, int32_t& position);

  std::map<std::string, int32_t, std::less<>> stateNames_;
  std::map<std::string, int32_t, std::less<>> itemNames_;
  std::vector<WidgetStylePtr> styles_;
  std::vector<std::pair<std::string, int32_t>> styleChoices_;
};

}  // namespace zrn
