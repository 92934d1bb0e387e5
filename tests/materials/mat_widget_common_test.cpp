// The widget material class: its name, its shaders in their order, and the
// engine's row that makes it once installed (null, "not present", before).

#include "materials/mat_widget_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrn {
namespace {

class RecordingShaderMaker : public MaterialShaderMaker {
 public:
  void Make(const MaterialShader& shader) override { calls.push_back(Describe("make", shader)); }
  void Load(const MaterialShader& shader) override { calls.push_back(Describe("load", shader)); }
  static std::string Describe(const char* what, const MaterialShader& shader) {
    std::string text = std::string(what) + " " + shader.name;
    if (shader.fixedDefine != nullptr) text += std::string(" ") + shader.fixedDefine;
    return text;
  }
  std::vector<std::string> calls;
};

TEST(MatWidgetCommonTest, TheClassAnswersOnlyItsOwnName) {
  const MatWidgetCommon widget;
  EXPECT_EQ(widget.Name(), "__WidgetCommon__");
  EXPECT_TRUE(widget.IsKindOf(std::string_view("__WidgetCommon__")));
  EXPECT_FALSE(widget.IsKindOf(std::string_view("MatWidgetCommon")));
}

TEST(MatWidgetCommonTest, ShadersAreMadeAndEachLoadedInTheirOrder) {
  RecordingShaderMaker maker;
  MatWidgetCommon().CreateShaders(maker);
  EXPECT_EQ(maker.calls,
            (std::vector<std::string>{
                "make ps_widget", "load ps_widget", "make ps_widget SRGBRT",
                "load ps_widget SRGBRT", "make ps_yuv2rgb", "load ps_yuv2rgb",
                "make vs_widget XFORM", "load vs_widget XFORM", "make vs_font", "load vs_font",
                "make ps_font", "load ps_font", "make ps_font SRGBRT", "load ps_font SRGBRT"}));
  EXPECT_STREQ(MatWidgetCommon::Shaders()[5].switches[2], "BACKGROUND");
}

TEST(MatWidgetCommonTest, TheEngineRowMakesTheClassOnceInstalled) {
  RecordingMaterialClassRegistry before;
  RegisterMaterialClasses(before);
  EXPECT_EQ(before.FindMaterialClass("__WidgetCommon__"), nullptr);
  EXPECT_EQ(MaterialClassesNotPresent(before), (std::vector<std::string_view>{"MatWidgetCommon"}));

  InstallWidgetMaterialClass();
  RecordingMaterialClassRegistry after;
  RegisterMaterialClasses(after);
  EXPECT_NE(after.FindMaterialClass("__WidgetCommon__"), nullptr);
  EXPECT_TRUE(MaterialClassesNotPresent(after).empty());
  EXPECT_EQ(after.Classes().size(), BuiltInMaterialClassNames().size());
  SetMaterialClassMaker("MatWidgetCommon", nullptr);
}

}  // namespace
}  // namespace zrn
