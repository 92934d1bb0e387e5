#pragma once
// What the renderer's tests share: a renderer with or without the
// recording device, and the engine-log lines written meanwhile.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine_log.h"
#include "tests/src/render/recording_device.h"

namespace zrn::render_test {

struct LoggedLine {
  uint32_t level;
  std::string text;
};

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() : previousSink_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~RenderFixture() override {
    renderer_.reset();
    SetEngineLogSink(previousSink_);
    SetImmediateReleaseForTest(true);
    ForgetSampleCounts();
  }

  // A renderer on the recording device.
  IRenderer& WithDevice() {
    renderer_ = std::make_unique<IRenderer>();
    renderer_->AttachDevice(handles_.AsDevice(), handles_.AsContext(), handles_.AsFactory());
    return *renderer_;
  }
  // A renderer as the server has it: no device.
  IRenderer& WithoutDevice() {
    renderer_ = std::make_unique<IRenderer>();
    return *renderer_;
  }
  RecordingDevice& Device() { return *handles_.device; }
  // Destroys the renderer (the leak report is written then).
  void DestroyRenderer() { renderer_.reset(); }

  static std::vector<LoggedLine>& Lines() {
    static std::vector<LoggedLine> lines;
    return lines;
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const LoggedLine& line : Lines()) texts.push_back(line.text);
    return texts;
  }
  static size_t Count(const std::string& text) {
    size_t count = 0;
    for (const LoggedLine& line : Lines()) count += line.text == text ? 1 : 0;
    return count;
  }

  RecordingDeviceHandles handles_;
  std::unique_ptr<IRenderer> renderer_;

 private:
  static void Capture(uint32_t level, uint32_t, const char* text) {
    Lines().push_back({level, text});
  }
  EngineLogSink previousSink_;
};

}  // namespace zrn::render_test
