// The server's null drawing engine: its fixed answers, and the drawing link
// that makes it the process's engine, the source of its textures and of the
// crash report's graphics lines.

#include "engine/null_engine/engine_dummy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application_info.h"
#include "engine/engine_model_link.h"
#include "engine/null_engine/null_drawing_link.h"
#include "platform/thread.h"

namespace {

TEST(EngineDummyTest, AnswersWithItsFixedValues) {
  EngineDummy engine;
  EXPECT_STREQ(engine.GetDeviceDescription(), "No");
  EXPECT_EQ(engine.GetDeviceLevel(), 0);
  EXPECT_EQ(engine.Width(), 160);
  EXPECT_EQ(engine.Height(), 120);
  EXPECT_EQ(engine.PixelSize(), 32);
  EXPECT_EQ(engine.RefreshRate(), 0);
  EXPECT_TRUE(engine.IsWindowed());
  engine.OnWindowResized(1920, 1080);
  EXPECT_EQ(engine.Width(), 160);
  EXPECT_EQ(engine.WidthBB(), 160);
  EXPECT_EQ(engine.ViewportHeight(Engine::kImmediate), 120);
  float nearest = -1.0f;
  float farthest = -1.0f;
  engine.GetDepthRangeOf(Engine::kImmediate, nearest, farthest);
  EXPECT_EQ(nearest, 0.0f);
  EXPECT_EQ(farthest, 1.0f);
  EXPECT_EQ(engine.GetMaxLights(), 31);
  EXPECT_EQ(engine.MaxVertexBatch(), 32768);
  EXPECT_TRUE(engine.AllowsVertexBuffers());
  EXPECT_FALSE(engine.IsSoundSimulated());
  EXPECT_FALSE(engine.IsDrawThreadActive());
  EXPECT_EQ(engine.GetResolution().width, 160);
  EXPECT_EQ(engine.GetResolution().pixelSize, 32);
  EXPECT_TRUE(engine.SetResolution(1920, 1080, 32));
  EXPECT_EQ(engine.GetGamma(), 1.0f);
  EXPECT_EQ(engine.FindRenderTarget("any"), -1);
  // No refresh rate: no refreshes per frame either.
  EXPECT_EQ(engine.AverageRefreshesPerFrame(), 0.0f);
  EXPECT_EQ(engine.MaxRefreshesPerFrame(), 0);
  const Ref<Texture> texture = engine.TextBank().Load("any.paa");
  ASSERT_NE(texture.Get(), nullptr);
  // The sea is not animated: the server's sea surface is the plain sea level.
  EXPECT_FALSE(engine.IsWaterAnimated());
  EXPECT_FALSE(engine.UsesPolarWaveMap());
  EXPECT_TRUE(engine.ForgetTexture(*texture));
  engine.SetStartTimeMs(1234);
  EXPECT_EQ(engine.StartTimeMs(), 1234u);
}

TEST(EngineDummyTest, RefusesOnlyTheTextureFormatsItCannotSample) {
  EngineDummy engine;
  for (const int32_t refused : {7, 8, 10, 21, 30})
    EXPECT_FALSE(engine.AcceptsTextureFormat(refused)) << refused;
  for (const int32_t accepted : {0, 9, 22, 29, 31})
    EXPECT_TRUE(engine.AcceptsTextureFormat(accepted)) << accepted;
}

TEST(EngineDummyTest, FrameHooksAnswerZeroBeforeAndAfterTheEngineExists) {
  NullDrawingLink link;
  EXPECT_EQ(link.FrameHookA(1, 2, 3), 0);
  EXPECT_EQ(link.FrameHookB(1, 2, 3), 0);
  link.CreateNullEngine();
  ASSERT_NE(link.Get(), nullptr);
  EXPECT_EQ(link.FrameHookA(1, 2, 3), 0);
  EXPECT_EQ(link.FrameHookB(1, 2, 3), 0);
  link.DeleteEngine();
}

std::string CrashInfoText(ZklApplicationInfoFunctions& info) {
  char path[] = "/tmp/vorn-engine-test-XXXXXX";
  const int descriptor = mkstemp(path);
  EXPECT_GE(descriptor, 0);
  info.WriteCrashInfo(descriptor);
  std::string text;
  char buffer[512];
  lseek(descriptor, 0, SEEK_SET);
  for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(descriptor);
  unlink(path);
  return text;
}

TEST(NullDrawingLinkTest, TheEngineServesTheTexturesAndTheCrashReportUntilDeleted) {
  ZklApplicationInfoFunctions info;
  ApplicationInfoFunctions* const previousInfo = InstallApplicationInfo(&info);
  {
    NullDrawingLink link;
    EXPECT_EQ(GetDrawingEngine(), nullptr);
    link.CreateNullEngine();
    ASSERT_NE(link.Get(), nullptr);
    EXPECT_EQ(GetDrawingEngine(), link.Get());
    EXPECT_EQ(&GetTextBank(), &link.Get()->TextBank());
    const Ref<Texture> texture = LoadTexture("data\\grass.paa");
    EXPECT_EQ(link.Get()->Textures().CopyList().size(), 1u);

    const std::string text = CrashInfoText(info);
    EXPECT_NE(text.find("graphics:  No\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("resolution:  160x120x32\r\n"), std::string::npos) << text;

    link.DeleteEngine();
    EXPECT_EQ(GetDrawingEngine(), nullptr);
    EXPECT_NE(&GetTextBank(), static_cast<AbstractTextBank*>(nullptr));
    // A texture that outlived the engine and its bank still goes cleanly.
  }
  InstallApplicationInfo(previousInfo);
}

}  // namespace

namespace {

class DrawingThreadEngine final : public EngineDummy {
 public:
  bool drawing = true;
  int released = 0;
  bool IsDrawThreadActive() const override { return drawing; }
  void ReleaseVertexBuffer(EngineVertexBuffer*) override { ++released; }
};

TEST(EngineModelLinkTest, TheModelsGetTheProcessEnginesAnswers) {
  EngineModelLink link;
  EXPECT_FALSE(link.IsDrawThreadActive()) << "no engine";
  link.ReleaseVertexBuffer(nullptr);
  DrawingThreadEngine engine;
  Engine* const previous = InstallDrawingEngine(&engine);
  EXPECT_TRUE(link.IsDrawThreadActive());
  link.ReleaseVertexBuffer(nullptr);
  EXPECT_EQ(engine.released, 1);
  engine.drawing = false;
  EXPECT_FALSE(link.IsDrawThreadActive());
  InstallDrawingEngine(previous);
}

}  // namespace

namespace {

TEST(NullDrawingLinkTest, TheServersEngineMeasuresItsFramesOnTheWholeScreen) {
  NullDrawingLink link;
  link.CreateNullEngine();
  Engine& engine = *link.Get();
  EXPECT_EQ(engine.UIArea().left, 0.0f);
  EXPECT_EQ(engine.UIArea().bottom, 1.0f);
  EXPECT_EQ(engine.UIWidth(), 160);
  EXPECT_EQ(engine.UIHeight(), 120);
  // A hundred frames that draw nothing, as the World runs them.
  int32_t durations[100] = {};
  for (int32_t& duration : durations) {
    engine.NoDraw();
    platform::SleepMs(1);
    duration = engine.RecordFrameTime();
  }
  float newest = 0.0f;
  for (int i = 92; i < 100; ++i) newest += static_cast<float>(durations[i]);
  EXPECT_FLOAT_EQ(engine.AverageOfLastFrames(8), newest / 8.0f);
  EXPECT_GE(engine.AverageOfLastFrames(8), 1.0f);
  link.DeleteEngine();
}

}  // namespace
