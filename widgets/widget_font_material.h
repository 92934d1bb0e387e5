#pragma once
// The widget fonts behind the text material: a text drawn with the material
// "__InternalFontMaterial" is a draw object that carries its sized font and
// what to draw, and the material's draw hands it to that font.
//
// The material system lies below the toolkit and sees its texts only as
// draw objects; a draw object of another kind, or one without a font, is
// refused. Texts are drawn one at a time on the drawing thread: a text begun
// while a font's text batch is open is refused, as the batch itself is.

#include <cstdint>
#include <optional>
#include <string>

#include "materials/material_font.h"
#include "materials/material_source.h"
#include "widgets/widget_fonts.h"
#include "widgets/widget_rect.h"

namespace zrn {

// A text for the font material: the font's batch arguments (flags, clip,
// colour) and RenderText's (position, characters, scales; 0 takes the
// font's own scale).
class FontTextObject : public MaterialDrawObject {
 public:
  RenderFontRef font;
  uint32_t flags = 0;
  std::optional<WidgetRect> clip;
  uint32_t color = 0xFFFFFFFF;
  float x = 0.0f;
  float y = 0.0f;
  std::u16string text;
  float scaleX = 0.0f;
  float scaleY = 0.0f;
};

// Hands each text of the font material to the text's own font.
class FontTextRenderer final : public MaterialFontRenderer {
 public:
  bool BeginText(int32_t context, const MaterialDrawObject& object) override;
  void RenderText(int32_t context) override;
  void EndText(int32_t context) override;

 private:
  // The text between an accepted BeginText and its EndText.
  const FontTextObject* current_ = nullptr;
};

// Makes the widget fonts the text material's renderer, for the process's
// life (the composition root calls it once at start-up).
void InstallWidgetFontRenderer();

}  // namespace zrn
