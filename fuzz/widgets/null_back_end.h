#pragma once
// A widget render back end that takes every draw and draws nothing, so that
// the fuzzed widgets' drawing paths run to the vertices they write.

#include <cstddef>
#include <cstdint>

#include "widgets/widget_render_interface.h"

namespace widgets_fuzz {

class NullBackEnd final : public zrn::WidgetRenderBackEnd {
 public:
  void SetSampler(int32_t, bool, bool) override {}
  void SetTexture(int32_t, zrn::Texture*) override {}
  void SetBlend(zrn::WidgetBlend) override {}
  void SetShaders(const char*, uint32_t, const char*, uint32_t) override {}
  void SetConstants(const void*, size_t) override {}
  void SetViewport(const zrn::WidgetViewport&) override {}
  void SetScissor(const zrn::WidgetRect&) override {}
  void ClearDepthStencil() override {}
  void Draw(bool, const zrn::WidgetVertex*, int32_t) override {}
  zrn::WidgetViewport TargetSize() const override { return {0, 0, 1280, 720}; }
};

}  // namespace widgets_fuzz
