#pragma once
// The styled containers: the window, a frame with an optional title bar by
// which the user moves it and a corner grip by which the user resizes it,
// and the panel, a plain styled frame.
//
// A window follows the pointer only while its position and size are in
// pixels (all four exact flags); one placed relatively stays where the
// layout puts it.

#include <array>
#include <cstdint>
#include <string>

#include "widgets/ui_widget.h"

namespace zrn {

class WindowWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WindowWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsWindow() const override { return true; }
  WidgetRect GetRect() const override;

  void Draw(void* context) override;
  // The title bar becomes as high as the sized font's line.
  void OnUpdate() override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;

  const std::u16string& GetTitle() const { return title_; }
  float GetTitleHeight() const { return titleHeight_; }
  bool IsTitleVisible() const { return titleVisible_; }
  bool IsMoving() const { return moving_; }
  bool IsResizing() const { return resizing_; }

 protected:
  int32_t FontPixelHeight() const override { return static_cast<int32_t>(titleHeight_); }

 private:
  std::u16string title_;
  float titleHeight_ = 30.0f;
  std::array<int32_t, 2> lastPointer_{0, 0};
  bool titleVisible_ = true;
  bool moving_ = false;
  bool resizing_ = false;
};

class PanelWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PanelWidget"; }
  const TypeInfo* GetClassType() const override;
  WidgetRect GetRect() const override;
  void Draw(void* context) override;
};

}  // namespace zrn
