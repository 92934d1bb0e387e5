/*
 * Holds one string with its font, offsets and flags, and draws it as a single line. Text comes in
 * as UTF-8, passes AcceptText, is localised or plainly converted, and is kept as UTF-16 in text_.
 * A font generator is picked on loading, OnUpdate asks it for a face that fits the widget's
 * height, and Draw uses whatever renderFont_ then holds. Layout is the hook that derived types
 * fill in; it runs when the face changes or through SetTextAndLayout.
 */
#include "widgets/text_widget.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "src/system/containers/base_container.h"
#include "src/system/engine_log.h"
#include "src/system/wide_string.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo TextWidget::kTypeInfo{"TextWidget"};
const TypeInfo TextWidgetClass::kTypeInfo{"TextWidgetClass"};

namespace {

// The values are widget flag bits, not running numbers: TextFlagsOf ORs them together and Draw
// tests them. Zero stands for left or top, and the null entry ends the list.
constexpr PropertyChoice kTextHAlignChoices[] = {{"left", nullptr, 0},
                                                 {"right", nullptr, static_cast<int32_t>(RALIGN)},
                                                 {"center", nullptr, static_cast<int32_t>(CENTER)},
                                                 {nullptr, nullptr, 0}};
constexpr PropertyChoice kTextVAlignChoices[] = {
    {"top", nullptr, 0}, {"center", nullptr, static_cast<int32_t>(VCENTER)}, {nullptr, nullptr, 0}};

std::array<int32_t, 2> TruncatedPair(const PropertyVector2& value) {
  // Fractions are cut toward zero, so 1.9 becomes 1 and -1.9 becomes -1.
  return {static_cast<int32_t>(value[0]), static_cast<int32_t>(value[1])};
}

}  // namespace

TextWidgetClass::TextWidgetClass(std::string name) : WidgetClassT(std::move(name)) {
  // The names given here are the keys the loading methods read back, such as "text halign" and
  // "exact text"; renaming one on a single side makes loading fall back to its default.
  AddAttribute(kPropertyString, "text", "Text", "localeeditbox", "");
  AddAttribute(kPropertyString, "font", "Font", "font", "");
  AddAttribute(kPropertyColor, "text color", "Text color", "colorPicker", "1 1 1 1");
  AddAttribute(kPropertyVector2, "text offset", "Text offset", "editbox", "0 0");
  AddAttribute(kPropertyVector2, "text spacing", "Text spacing", "editbox", "0 0");
  AddAttribute(kPropertyBool, "exact text", "disables scaling of text", "checkbox", "false");
  AddAttribute(kPropertyInt, "text halign", "Text horizontal alignment", "combobox", "0", "",
               kTextHAlignChoices);
  AddAttribute(kPropertyInt, "text valign", "Text vertical alignment", "combobox", "0", "",
               kTextVAlignChoices);
}

const TypeInfo* TextWidget::GetClassType() const {
  return &TextWidgetClass::kTypeInfo;
}

// ---- Texts --------------------------------------------------------------------

bool TextWidget::AcceptText(const char* text) const {
  // Null counts as empty. The limit applies to the bytes handed in, before localising, and exactly
  // 65536 bytes still pass.
  const size_t bytes = text != nullptr ? std::strlen(text) : 0;
  if (bytes <= kWidgetTextMaxBytes) return true;
  EngineLog(kLogError, kWidgetLogChannel, "Text of %zu bytes refused by widget '%s': above 64 KiB",
            bytes, GetName().c_str());
  return false;
}

// The arguments may be null or a list ended by a null pointer. The views in list point into the
// caller's strings, which must stay alive until Localize returns. Without a manager the string
// table passed is null.
std::u16string TextWidget::LocalizeText(const char* text, const char* const* arguments) const {
  std::vector<std::string_view> list;
  for (const char* const* at = arguments; at != nullptr && *at != nullptr; ++at) {
    list.emplace_back(*at);
  }
  const WidgetManager* const manager = GetManager();
  return Localize(text != nullptr ? text : "", list,
                  manager != nullptr ? manager->GetStringTable() : nullptr);
}

int32_t TextWidget::SetTextFormatted(const char* text, const char* const* arguments) {
  WidgetLock lock(GetManager());
  // A refused text returns before text_ is touched, so the old one stays.
  if (!AcceptText(text)) return 0;
  text_ = LocalizeText(text, arguments);
  return 1;
}

int32_t TextWidget::SetText(const char* text) {
  WidgetLock lock(GetManager());
  if (!AcceptText(text)) return 0;
  text_ = LocalizeText(text, nullptr);
  return 1;
}

int32_t TextWidget::SetTextExact(const char* text) {
  WidgetLock lock(GetManager());
  if (!AcceptText(text)) return 0;
  WideString wide;
  // Converts without consulting the string table, so a text that looks like a key is shown as
  // written.
  wide.SetFromUtf8(text != nullptr ? text : "");
  text_.assign(wide.Units(), wide.Length());
  return 1;
}

int32_t TextWidget::SetTextAndLayout(const char* text, int32_t mode, const char* const* arguments) {
  WidgetLock lock(GetManager());
  if (!AcceptText(text)) return 0;
  // An empty text drops the wrap bit and keeps the others: mode 3 becomes 2. The mode and text are
  // both stored before Layout runs, so an override sees the new pair.
  textMode_ = text == nullptr || *text == '\0' ? mode & ~kTextModeWrap : mode;
  text_ = LocalizeText(text, arguments);
  // The answer is Layout's own, so 0 can mean a refused text or the plain widget, whose Layout
  // always returns 0.
  return Layout();
}

void TextWidget::SetRenderFont(IRenderFont* font) {
  if (font != nullptr) {
    renderFont_ = RenderFontRef::Share(font);
  } else if (WidgetManager* const manager = GetManager()) {
    renderFont_ = manager->GetDefaultFont();
  } else {
    // With no manager to ask, the widget is left without a font and Draw does nothing; OnAttach
    // tries again.
    renderFont_.Reset();
  }
}

// ---- Loading ------------------------------------------------------------------

uint32_t TextWidget::TextFlagsOf(const BaseContainer& source) const {
  const auto halign = static_cast<uint32_t>(source.GetInt("text halign", 0));
  const auto valign = static_cast<uint32_t>(source.GetInt("text valign", 0));
  // Right alignment with "exact text" on gives RALIGN | NOWRAP; in this widget's Draw, NOWRAP
  // means a scale of 1.
  return halign | valign | (source.GetBool("exact text", false) ? NOWRAP : 0u);
}

WidgetStyle* TextWidget::StyleOf(const BaseContainer& source) const {
  WidgetClass* const widgetClass = GetWidgetClass();
  // The type test has to come before the cast below, because GetStyle belongs to
  // StyledWidgetClass.
  if (widgetClass == nullptr || !widgetClass->IsKindOf(&StyledWidgetClass::kTypeInfo)) {
    return nullptr;
  }
  return static_cast<StyledWidgetClass*>(widgetClass)->GetStyle(source.GetInt("style", -1));
}

// The widget's own font name wins over the style's. With neither, a generator from an earlier load
// stays in place.
void TextWidget::LoadFontFace(const BaseContainer& source, WidgetStyle* style) {
  WidgetManager* const manager = GetManager();
  if (manager == nullptr) return;
  const char* const font = source.GetString("font", "");
  if (font != nullptr && *font != '\0') {
    fontGenerator_ = manager->GetFontGenerator(font);
  } else if (style != nullptr && !style->GetFontName().empty()) {
    fontGenerator_ = manager->GetFontGenerator(style->GetFontName().c_str());
  }
}

void TextWidget::LoadOffsets(const BaseContainer& source) {
  textOffset_ = TruncatedPair(source.GetVector2("text offset", {0.0f, 0.0f}));
  // A layout without spacing gives 0 and 0, replacing the 0 and 2 the member starts with.
  textSpacing_ = TruncatedPair(source.GetVector2("text spacing", {0.0f, 0.0f}));
}

void TextWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  // SetText below takes the lock again on the same thread, so WidgetLock has to allow nesting.
  WidgetLock lock(GetManager());
  SetFlags(TextFlagsOf(source), true);
  Update();
  SetText(source.GetString("text", ""));
  // Puts the default font in place, so there is something to draw with until an update selects a
  // face from the generator.
  SetRenderFont(nullptr);
  LoadFontFace(source, StyleOf(source));
  LoadOffsets(source);
}

// ---- Updating and drawing -----------------------------------------------------

void TextWidget::OnUpdate() {
  if (!fontGenerator_) return;
  // The height is shared among the lines: 50 pixels over 3 lines asks for 16. SetLineCount keeps
  // the divisor at 1 or more.
  const auto height = static_cast<int32_t>(std::floor(GetScreenSize()[1] / lineCount_));
  // SelectFont receives renderFont_ itself to replace. Layout runs again on success because line
  // breaks measured with the old face no longer hold.
  if (fontGenerator_->SelectFont(height, renderFont_)) Layout();
}

void TextWidget::OnAttach() {
  // A font set before attaching is kept.
  if (!renderFont_) SetRenderFont(nullptr);
}

int32_t TextWidget::TextWidth(const char16_t* text, int32_t count, float scale) const {
  int32_t size[2] = {0, 0};
  if (renderFont_) renderFont_->GetTextSize(text, count, size, scale);
  return size[0];
}

// renderFont_ is used without a test, so the caller must have checked it, as Draw does. The clip
// rectangle is passed when CLIPCHILDREN is set, else null.
bool TextWidget::BeginBatch(WidgetDrawContext& draw) const {
  const bool clip = (GetFlags() & CLIPCHILDREN) != 0;
  return renderFont_->BeginText(draw.target, clip ? kTextClip : 0u, clip ? &draw.clip : nullptr,
                                0xFFFFFFFFu);
}

void TextWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || !renderFont_ || text_.empty()) return;
  IRenderFont& font = *renderFont_;
  const uint32_t flags = GetFlags();
  const auto [screenX, screenY] = GetScreenPos();
  const auto [screenW, screenH] = GetScreenSize();
  // A widget 40 high with a line height of 20 draws at scale 2. The line height test avoids a
  // division by zero.
  const float scale =
      (flags & NOWRAP) != 0 || font.LineHeightF() <= 0.0f ? 1.0f : screenH / font.LineHeightF();
  float y = screenY;
  if ((flags & VCENTER) != 0) {
    // At scale 1, with height 40, line height 20 and spacing 2, the text starts 9 pixels down.
    // When the text is scaled to fit and the spacing is 0, this adds nothing.
    y = screenY +
        (screenH - (static_cast<float>(textSpacing_[1]) + font.LineHeightF()) * scale) / 2.0f;
  }
  // Offsets grow with the text: an offset of 3 at scale 2 moves it 6 pixels.
  y += static_cast<float>(textOffset_[1]) * scale;
  if (!BeginBatch(*draw)) return;
  float x = screenX;
  if ((flags & CENTER) != 0) {
    x = screenX + (screenW - static_cast<float>(TextWidth(text_.c_str(), -1, scale))) / 2.0f;
  }
  // Tested after CENTER and assigns x afresh, so right alignment wins when both bits are set.
  if ((flags & RALIGN) != 0) {
    x = screenX + screenW - static_cast<float>(TextWidth(text_.c_str(), -1, scale));
  }
  font.RenderText(draw->target, std::trunc(static_cast<float>(textOffset_[0]) * scale + x),
                  std::trunc(y), text_.c_str(), static_cast<int32_t>(text_.size()), draw->color, 0,
                  scale, scale);
  font.EndText(draw->target);
  // Comes after EndText so that it does not start inside the open text batch. When BeginBatch
  // fails, neither call is made.
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

}  // namespace zrn
