/*
 * Lists the widget, video and font shaders in one constant table and passes each row to the maker,
 * which makes and then loads it before the next row.
 */
#include "materials/mat_widget_common.h"

namespace zrn {
namespace {

// Row order is making order. "ps_widget" and "ps_font" appear twice with equal switches and differ
// only in the fixed define.
constexpr MaterialShader kShaders[] = {
    {"ps_widget", MaterialShaderStage::kPixel, {"TEXTURE", "VCOLOR", "CLIP"}, nullptr},
    {"ps_widget", MaterialShaderStage::kPixel, {"TEXTURE", "VCOLOR", "CLIP"}, "SRGBRT"},
    {"ps_yuv2rgb", MaterialShaderStage::kPixel, {nullptr, nullptr, nullptr}, nullptr},
    {"vs_widget", MaterialShaderStage::kVertex, {"TEXTURE", "VCOLOR", nullptr}, "XFORM"},
    {"vs_font", MaterialShaderStage::kVertex, {"XFORM", nullptr, nullptr}, nullptr},
    {"ps_font", MaterialShaderStage::kPixel, {"CLIP", "SHADOW", "BACKGROUND"}, nullptr},
    {"ps_font", MaterialShaderStage::kPixel, {"CLIP", "SHADOW", "BACKGROUND"}, "SRGBRT"},
};

}  // namespace

std::span<const MaterialShader> MatWidgetCommon::Shaders() {
  return kShaders;
}

void MatWidgetCommon::CreateShaders(MaterialShaderMaker& maker) const {
  for (const MaterialShader& shader : kShaders) {
    maker.Make(shader);
    maker.Load(shader);
  }
}

}  // namespace zrn
