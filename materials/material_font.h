#pragma once
// Where the internal font material hands its text over: the widget
// toolkit's font renderer, which lies above the material system and
// installs itself at start-up. Without one no text is accepted and nothing
// is drawn. Its name is the material system's own: the toolkit's font
// class implements it and must not share its name in one program.

#include <cstdint>

namespace zrn {

class MaterialDrawObject;

class MaterialFontRenderer {
 public:
  virtual ~MaterialFontRenderer() = default;
  // Whether the object's text is drawn; only then RenderText and EndText
  // follow on the same context.
  virtual bool BeginText(int32_t context, const MaterialDrawObject& object) = 0;
  virtual void RenderText(int32_t context) = 0;
  virtual void EndText(int32_t context) = 0;
};

// Not owning; null restores the font that accepts no text.
void InstallRenderFont(MaterialFontRenderer* font);
MaterialFontRenderer& TheRenderFont();

}  // namespace zrn
