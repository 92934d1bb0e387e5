#pragma once
// The console widget: a text console over an image, with a ring of output
// lines, an input line behind the prompt "ready>", an underscore as cursor,
// editing keys and a history of the commands echoed to the output. Enter
// echoes the command and broadcasts it to the engine as a console event.
//
// The ring holds 255 output lines of at most 255 characters; the input line
// takes at most 254 characters.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/image_widget.h"
#include "widgets/keyboard_listener.h"
#include "widgets/widget_fonts.h"

namespace zrn {

class ConsoleWidget : public ImageWidget, public KeyboardListener {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kRingLines = 256;
  static constexpr int32_t kLineCapacity = 256;
  static constexpr int32_t kMaxInput = 254;
  static constexpr uint32_t kOutputColor = 0xE0E0E000u;

  ConsoleWidget();
  ~ConsoleWidget() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ImageWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ConsoleWidget"; }
  const TypeInfo* GetClassType() const override;

  void OnAttach() override;
  void OnDetach() override;
  void Draw(void* context) override;
  bool OnFocus(const WidgetEventFocus& event) override;

  bool OnKeyDown(int32_t key, int32_t modifier) override;
  bool OnChar(int32_t character) override;
  void AddText(std::string_view text);

  // Line 0 is the input line, 1 to 255 the output.
  std::string_view Line(int32_t index) const;
  int32_t OutputLineCount() const { return lineCount_; }
  int32_t NextLine() const { return nextLine_; }
  int32_t Cursor() const { return cursor_; }
  std::string_view Input() const { return Line(0).substr(prompt_.size()); }

 private:
  using RingLine = std::array<char, kLineCapacity>;
  void SetLine(int32_t index, std::string_view text);
  void ResetInput();
  bool Enter();
  void Recall(bool forward);
  float CharacterWidth(char c) const;

  RenderFontRef font_;
  std::array<RingLine, kRingLines> lines_{};
  int32_t lineCount_ = 0;
  int32_t historyPos_ = 1;
  int32_t nextLine_ = 1;
  int32_t cursor_ = 0;
  std::string prompt_ = "ready>";
};

class ConsoleWidgetClass : public WidgetClassT<ConsoleWidgetClass, ImageWidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "ConsoleWidgetClass";
};

}  // namespace zrn
