// The widget material class: its name and its shaders in their order.

#include "materials/mat_widget_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/material_system.h"

namespace zrn {
namespace {

// Turns the calls into text, so that one vector comparison covers the order, the shader names and
// the fixed defines. A shader with a define reads "make ps_widget SRGBRT".
class RecordingShaderMaker : public MaterialShaderMaker {
 public:
  void Make(const MaterialShader& shader) override { calls.push_back(Describe("make", shader)); }
  void Load(const MaterialShader& shader) override { calls.push_back(Describe("load", shader)); }
  static std::string Describe(const char* what, const MaterialShader& shader) {
    std::string text = std::string(what) + " " + shader.name;
    // A null fixedDefine means the shader has none. It has to be tested first, because building a
    // std::string from a null pointer is undefined.
    if (shader.fixedDefine != nullptr) text += std::string(" ") + shader.fixedDefine;
    return text;
  }
  std::vector<std::string> calls;
};

TEST(MatWidgetCommonTest, TheClassAnswersOnlyItsOwnName) {
  IMaterialSystem system(nullptr, nullptr, false);
  // Built directly and not registered, as the name checks need no lookup. It is declared after the
  // system it refers to, so it is destroyed first.
  const MatWidgetCommon widget(system);
  EXPECT_EQ(ClassNameOf(&widget), "__WidgetCommon__");
  EXPECT_TRUE(widget.IsKindOf("__WidgetCommon__"));
  EXPECT_FALSE(widget.IsKindOf("MatWidgetCommon"));
  EXPECT_FALSE(widget.IsKindOf(static_cast<const char*>(nullptr)));
}

TEST(MatWidgetCommonTest, ShadersAreMadeAndEachLoadedInTheirOrder) {
  RecordingShaderMaker maker;
  IMaterialSystem system(nullptr, nullptr, false);
  MatWidgetCommon(system).CreateShaders(maker);
  // Seven shaders give fourteen calls, with the load of one shader coming before the make of the
  // next. Making them all first would fail here.
  EXPECT_EQ(maker.calls,
            (std::vector<std::string>{
                "make ps_widget", "load ps_widget", "make ps_widget SRGBRT",
                "load ps_widget SRGBRT", "make ps_yuv2rgb", "load ps_yuv2rgb",
                "make vs_widget XFORM", "load vs_widget XFORM", "make vs_font", "load vs_font",
                "make ps_font", "load ps_font", "make ps_font SRGBRT", "load ps_font SRGBRT"}));
  // Index 5 is the sixth shader, which in the order above is ps_font without a define.
  EXPECT_STREQ(MatWidgetCommon::Shaders()[5].switches[2], "BACKGROUND");
}

}  // namespace
}  // namespace zrn
