#pragma once
// The push button: a styled frame with one line of caption that raises a
// click when released over itself, or, as a once or toggle button, latches
// or flips its state on the press and raises the click then.
//
// The mouse handlers answer not handled, so a press or release goes on to
// the parent after the button has acted on it.

#include <array>
#include <cstdint>
#include <string>

#include "widgets/ui_widget.h"

namespace zrn {

enum ButtonSwitch : int32_t {
  kButtonNormal = 0,
  kButtonOnce = 1,
  kButtonToggle = 2,
};

// Caption alignment values of "text_halign" and "text_valign".
enum ButtonTextAlign : int32_t {
  kButtonTextCenter = 0,
  kButtonTextLeft = 1,
  kButtonTextRight = 2,
  kButtonTextTop = 3,
  kButtonTextBottom = 4,
};

class ButtonWidget : public UIWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ButtonWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnController(const WidgetEventController& event) override;

  // Localised; a caption keeps at most 65,535 code units.
  void SetText(const char* text);
  const std::u16string& GetText() const { return text_; }
  void SetTextOffset(float x, float y) { textOffset_ = {x, y}; }
  void SetTextHorizontalAlignment(int32_t align) { textHAlign_ = align; }
  void SetTextVerticalAlignment(int32_t align) { textVAlign_ = align; }
  int32_t GetTextHorizontalAlignment() const { return textHAlign_; }
  int32_t GetTextVerticalAlignment() const { return textVAlign_; }
  std::array<float, 2> GetTextOffset() const { return textOffset_; }
  int32_t GetSwitchType() const { return switchType_; }
  // Answers the previous state.
  bool SetState(bool state);
  // The latched state of once and toggle buttons; a normal button reads
  // whether it is pressed with the pointer over it.
  bool GetState() const;
  float GetTextProportion() const { return textProportion_; }
  void SetTextProportion(float proportion);

 protected:
  int32_t FontPixelHeight() const override;

 private:
  bool HeldUnderPointer() const;
  // The once button latches and the toggle flips on the left button.
  void Switch();
  void DrawCaption(WidgetDrawContext& draw, bool pushed);

  std::u16string text_;
  int32_t switchType_ = kButtonNormal;
  bool state_ = false;
  float textProportion_ = 1.0f;
  std::array<float, 2> textOffset_{0.0f, 0.0f};
  int32_t textHAlign_ = kButtonTextCenter;
  int32_t textVAlign_ = kButtonTextCenter;
};

}  // namespace zrn
