// Texts drawn with the font material reach their own widget font: the
// material's draw of a widget text object opens the font's batch with the
// object's clip and colour, writes its glyphs and closes the batch; other
// draw objects, texts without a font and texts begun inside an open batch
// draw nothing.

#include "widgets/widget_font_material.h"

#include <gtest/gtest.h>

#include "materials/mat_font_internal.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "tests/widgets/widget_font_support.h"

namespace zrn {
namespace {

class FontMaterialTest : public FontTestBase {
 protected:
  FontMaterialTest() : system_(nullptr, nullptr, false) {
    RegisterBuiltInMaterialClasses(system_);
    material_ = system_.FindClass("MatFontInternall");
    InstallWidgetFontRenderer();
  }
  ~FontMaterialTest() override { InstallRenderFont(nullptr); }

  void DrawWith(const MaterialDrawObject* object) {
    material_->BindObject(0, object);
    material_->DrawGeometry(2, MaterialGeometry{});
    material_->BindObject(0, nullptr);
  }

  IMaterialSystem system_;
  MaterialClass* material_ = nullptr;
};

TEST_F(FontMaterialTest, AWidgetTextIsDrawnByItsOwnFont) {
  ASSERT_NE(material_, nullptr);
  FontTextObject text;
  text.font = UseFixedDefaultFont();
  ASSERT_TRUE(text.font);
  text.x = 30;
  text.y = 40;
  text.text = u"ab\nc";
  text.color = 0xFF102030;
  text.flags = kTextClip;
  text.clip = WidgetRect{5, 6, 100, 50};
  DrawWith(&text);
  ASSERT_EQ(backEnd_.texts.size(), 1u) << "one batch, flushed at its end";
  EXPECT_EQ(backEnd_.GlyphCorners(),
            (std::vector<std::array<float, 2>>{{30, 40}, {40, 40}, {30, 60}}));
  EXPECT_EQ(backEnd_.texts[0][0].color, 0xFF102030u);
  EXPECT_FALSE(IRenderFont::BatchOpen()) << "the batch is closed after the draw";
  // The font's scale stands in for 0, a given one is used.
  backEnd_.texts.clear();
  text.text = u"ab";
  text.scaleX = 2.0f;
  DrawWith(&text);
  EXPECT_EQ(backEnd_.GlyphCorners(), (std::vector<std::array<float, 2>>{{30, 40}, {50, 40}}));
}

TEST_F(FontMaterialTest, WhatIsNoWidgetTextOrFindsABatchOpenIsRefused) {
  const RenderFontRef font = UseFixedDefaultFont();
  ASSERT_TRUE(font);
  const MaterialDrawObject plain;
  DrawWith(&plain);
  FontTextObject fontless;
  fontless.text = u"ab";
  DrawWith(&fontless);
  EXPECT_TRUE(backEnd_.texts.empty());

  // A text of the material inside a batch the widgets hold open.
  ASSERT_TRUE(font->BeginText(0, 0, nullptr, 0xFFFFFFFF));
  FontTextObject inside;
  inside.font = font;
  inside.text = u"ab";
  DrawWith(&inside);
  EXPECT_TRUE(IRenderFont::BatchOpen()) << "the refused text leaves the widgets' batch open";
  font->EndText(0);
  EXPECT_TRUE(backEnd_.texts.empty());
  // Once the batch is closed the same text draws.
  DrawWith(&inside);
  EXPECT_EQ(backEnd_.GlyphCount(), 2u);
}

}  // namespace
}  // namespace zrn
