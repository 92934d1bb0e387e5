// The server's null drawing engine: its fixed answers, and the drawing link
// that makes it the process's engine, the source of its textures and of the
// crash report's graphics lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application_info.h"
#include "engine/null_engine/engine_dummy.h"
#include "engine/null_engine/null_drawing_link.h"

namespace {

TEST(EngineDummyTest, AnswersWithItsFixedValues) {
  EngineDummy engine;
  EXPECT_STREQ(engine.GraphicsDeviceName(), "No");
  EXPECT_EQ(engine.Width(), 160);
  EXPECT_EQ(engine.Height(), 120);
  EXPECT_EQ(engine.PixelSize(), 32);
  engine.SetScreenSize(1920, 1080);
  EXPECT_EQ(engine.Width(), 160);
  float nearest = -1.0f;
  float farthest = -1.0f;
  engine.DepthRange(nearest, farthest);
  EXPECT_EQ(nearest, 0.0f);
  EXPECT_EQ(farthest, 1.0f);
  const Ref<Texture> texture = engine.TextBank().Load("any.paa");
  ASSERT_NE(texture.Get(), nullptr);
  // The sea is not animated: the server's sea surface is the plain sea level.
  EXPECT_FALSE(engine.IsWaterAnimated());
  EXPECT_FALSE(engine.UsesPolarWaveMap());
  EXPECT_TRUE(engine.ForgetTexture(*texture));
  engine.SetStartTimeMs(1234);
  EXPECT_EQ(engine.StartTimeMs(), 1234u);
}

TEST(EngineDummyTest, ForwardedQueriesAnswerNullBeforeAndAfterTheEngineExists) {
  NullDrawingLink link;
  int argument = 0;
  EXPECT_EQ(link.ForwardToEngine1(&argument), nullptr);
  EXPECT_EQ(link.ForwardToEngine2(&argument), nullptr);
  link.CreateNullEngine();
  ASSERT_NE(link.Get(), nullptr);
  EXPECT_EQ(link.ForwardToEngine1(&argument), nullptr);
  EXPECT_EQ(link.ForwardToEngine2(&argument), nullptr);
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
