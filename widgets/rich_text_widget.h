#pragma once
// The rich text widget: a text widget whose text carries mark-up ("|" ends
// a line; "{image id='set:S image:I'}" and "{text value='...' color='r,g,b,a'}"
// tags). Its layout cuts the text into segments of words and images, wraps
// them at the widget's width, optionally centres each line, and keeps a
// vertical content offset with the range of segments in view for scrolling.
//
// Mark-up is outside input: names keep 63 characters and values 255, and a
// tag a handler rewrites is examined again at most 32 times.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/textures/zrn_texture.h"
#include "widgets/image_sets.h"
#include "widgets/text_widget.h"

namespace zrn {

// A tag read from its text between the braces.
struct RichTextTag {
  static constexpr size_t kMaxName = 63;
  static constexpr size_t kMaxValue = 255;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // The last value of the attribute; null when absent.
  const std::string* Find(std::string_view attribute) const;
};
// Attributes with an empty name or value are left out.
RichTextTag ParseRichTextTag(std::string_view content);
// "%d,%d,%d,%d" as red, green, blue and alpha (missing ones 255) to ARGB.
uint32_t ParseRichTextColor(const std::string& text);

// Handles tags other than "image" and "text"; true when it rewrote the tag,
// which is then examined again.
class RichTextTagHandler {
 public:
  virtual ~RichTextTagHandler() = default;
  virtual bool HandleTag(RichTextTag& tag) = 0;
};

class RichTextWidget : public TextWidget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kMaxTagRetries = 32;

  struct TextSegment {
    int32_t lineId;
    float x, y;
    std::u16string text;
    float width;
    uint32_t color;
    uint8_t fontIndex;
  };
  struct ImageSegment {
    int32_t lineId;
    float x, y;
    TextureRef texture;
    float width, height;
    const ImageRecord* image;
  };

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || TextWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RichTextWidget"; }
  bool HearsUpdateEvents() const override { return !IsExactly<RichTextWidget>(); }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  // The id of the last line.
  int32_t Layout() override;
  int32_t SetTextFormatted(const char* text, const char* const* arguments) override;
  int32_t SetTextExact(const char* text) override;
  int32_t SetText(const char* text) override;
  void ClearText() override;
  virtual IRenderFont* GetSegmentFont(uint8_t /*fontIndex*/) const { return renderFont_.Get(); }

  // Not owned; null removes it.
  void SetTagHandler(RichTextTagHandler* handler) { tagHandler_ = handler; }
  void SetContentOffset(float offset, bool snap);
  float GetContentOffset() const { return contentOffset_; }
  float GetContentHeight() const { return contentHeight_; }
  int32_t GetLineTotal() const { return lineTotal_; }
  const std::vector<TextSegment>& TextSegments() const { return textSegments_; }
  const std::vector<ImageSegment>& ImageSegments() const { return imageSegments_; }
  std::array<uint32_t, 4> VisibleRange() const {
    return {firstText_, endText_, firstImage_, endImage_};
  }

 private:
  struct Builder;
  void BuildSegments(float available);
  void EmitTag(Builder& builder, size_t start, size_t end);
  bool ImageFromTag(const RichTextTag& tag, ImageSegment& out) const;
  void CentreLines(float available);
  void UpdateVisibleRange(bool snap);
  float LineAdvance() const;
  void DrawImages(WidgetDrawContext& draw);

  RichTextTagHandler* tagHandler_ = nullptr;
  std::vector<TextSegment> textSegments_;
  std::vector<ImageSegment> imageSegments_;
  int32_t lineTotal_ = 0;
  uint32_t firstText_ = 0;
  uint32_t endText_ = 0;
  uint32_t firstImage_ = 0;
  uint32_t endImage_ = 0;
  float contentHeight_ = 0.0f;
  float contentOffset_ = 0.0f;
};

class RichTextWidgetClass : public WidgetClassT<RichTextWidgetClass, TextWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "RichTextWidgetClass";
  RichTextWidgetClass();
};

}  // namespace zrn
