/*
 * Passes a material's text draw on to the sized font inside the draw object: an accepted BeginText
 * remembers the object, RenderText draws from it, and EndText closes the font's batch and forgets
 * it.
 */
#include "widgets/widget_font_material.h"

namespace zrn {

bool FontTextRenderer::BeginText(int32_t context, const MaterialDrawObject& object) {
  const auto* const text = dynamic_cast<const FontTextObject*>(&object);
  if (text == nullptr || !text->font || current_ != nullptr) return false;
  const WidgetRect* const clip = text->clip ? &*text->clip : nullptr;
  if (!text->font->BeginText(context, text->flags, clip, text->color)) return false;
  // Borrowed, and set only after the font accepts, so RenderText and EndText do nothing when the
  // font refuses.
  current_ = text;
  return true;
}

void FontTextRenderer::RenderText(int32_t context) {
  if (current_ == nullptr) return;
  const FontTextObject& text = *current_;
  text.font->RenderText(context, text.x, text.y, text.text.data(),
                        static_cast<int32_t>(text.text.size()), text.color, 0, text.scaleX,
                        text.scaleY);
}

void FontTextRenderer::EndText(int32_t context) {
  if (current_ == nullptr) return;
  current_->font->EndText(context);
  current_ = nullptr;
}

void InstallWidgetFontRenderer() {
  static FontTextRenderer renderer;
  InstallRenderFont(&renderer);
}

}  // namespace zrn
