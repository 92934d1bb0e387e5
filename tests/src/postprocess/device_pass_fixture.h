#pragma once
// The post-process fixture on a 1920 x 1080 output with a current renderer
// on the recording device, whose cache gives the passes' targets; the
// draws are kept by the fake material renderer.

#include <memory>
#include <string>
#include <vector>

#include "src/postprocess/post_process_effect.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "tests/src/postprocess/post_process_fixture.h"
#include "tests/src/render/recording_device.h"

namespace zrn::test {

inline std::string ShaderKey(const RendererShader* shader) {
  return shader != nullptr ? static_cast<const CountedShader*>(shader)->key : std::string("none");
}

class DevicePassFixture : public PostProcessFixture {
 protected:
  DevicePassFixture() {
    renderer_.width = 1920;
    renderer_.height = 1080;
    renderer_.SetViewport(0, 0, 0, 1920, 1080, 0, 1);
    device_ = std::make_unique<IRenderer>();
    device_->AttachDevice(handles_.AsDevice(), handles_.AsContext(), handles_.AsFactory());
    SetCurrentRenderer(device_.get());
  }
  ~DevicePassFixture() override {
    refs_.clear();
    SetCurrentRenderer(nullptr);
    device_.reset();
    SetImmediateReleaseForTest(true);
    ForgetSampleCounts();
  }

  Material& Ready(const char* className, const std::function<void(Material&)>& setUp = {}) {
    system_.FindClass(className)->CreateShaders();
    return Make(className, setUp);
  }
  template <typename EffectType>
  EffectType& Effect(const char* name) {
    refs_.push_back(manager_.GetEffect(name));
    return static_cast<EffectType&>(*refs_.back());
  }

  render_test::RecordingDeviceHandles handles_;
  std::unique_ptr<IRenderer> device_;
  std::vector<EffectRef> refs_;
  PostProcessView view_;
};

}  // namespace zrn::test
