#pragma once
// The image widget: a texture, or one image of an image set, stretched over
// the widget's rectangle. It holds eight image slots and shows one of them,
// so scripts switch pictures without loading them again.

#include <array>

#include "widgets/image_sets.h"
#include "widgets/widget.h"
#include "widgets/widget_class.h"

namespace zrn {

class ImageWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kSlotCount = 8;
  // Texture flags of widget images; no-cache loads add 0x200.
  static constexpr uint32_t kTextureFlags = 0x4080;
  static constexpr uint32_t kNoCacheTextureFlags = 0x4280;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ImageWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<ImageWidget>(); }
  bool HasUpdateHook() const override { return !IsExactly<ImageWidget>(); }
  const TypeInfo* GetClassType() const override;
  void LoadProperties(const BaseContainer& source) override;
  void Draw(void* context) override;

  // A texture file or a "set:" reference into the slot; whether this call
  // put a texture there.
  bool LoadImageFile(int32_t slot, const char* text, bool noCache);
  // Shows the slot when it exists and holds a texture.
  bool SetImage(int32_t slot);
  int32_t GetCurrentImage() const { return current_; }
  // The texture a render-target texture widget draws into replaces the
  // slot's (counted); false for another widget or one not drawn yet.
  bool SetImageTexture(int32_t slot, Widget* renderTexture);
  Texture* GetSlotTexture(int32_t slot) const;
  const ImageRecord* GetSlotImage(int32_t slot) const;
  // Corners top-left, top-right, bottom-right, bottom-left, used with CUSTOMUV.
  const std::array<float, 8>& GetCustomUV() const { return customUV_; }

 private:
  std::array<TextureRef, kSlotCount> textures_;
  std::array<const ImageRecord*, kSlotCount> setImages_{};
  int32_t current_ = 0;
  std::array<float, 8> customUV_{};
};

// The flags of the render options a layout gives an image or a video:
// "stretch", "flip u", "flip v", "filter", "src alpha", "no wrap" and "mode".
uint32_t RenderOptionFlags(const BaseContainer& source);

class ImageWidgetClass : public WidgetClassT<ImageWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "ImageWidgetClass";
  ImageWidgetClass() : ImageWidgetClass(kClassName) {}

 protected:
  explicit ImageWidgetClass(std::string name);
};

}  // namespace zrn
