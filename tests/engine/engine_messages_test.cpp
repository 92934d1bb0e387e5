// The engine's on-screen messages, fed by the frame functions through the
// drawing link: one engine text replaced by the next, numbered messages,
// texts kept as given, nothing kept without an engine.

#include <gtest/gtest.h>

#include "app/app_links.h"
#include "app/frame_functions.h"
#include "app/report_log.h"
#include "engine/engine.h"
#include "engine/null_engine/null_drawing_link.h"

namespace {

class EngineMessagesTest : public ::testing::Test {
 protected:
  EngineMessagesTest() {
    AppLinks links = Links();
    links.drawing = &link_;
    previous_ = InstallLinks(links);
  }
  ~EngineMessagesTest() override {
    link_.DeleteEngine();
    InstallLinks(previous_);
  }

  NullDrawingLink link_;
  ReportFile report_;
  ZklFrameFunctions functions_{report_};

 private:
  AppLinks previous_;
};

TEST_F(EngineMessagesTest, WithoutAnEngineNothingIsKept) {
  int id = -1;
  EXPECT_EQ(functions_.ShowMessage(id, 0, 100, "lost"), 0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(functions_.ShowMessageAt(1, 2, 3, 100, "lost"), 0);
  functions_.ShowEngineText(100, "lost");
}

TEST_F(EngineMessagesTest, TwoEngineTextsLeaveOneMessageWithTheSecondText) {
  link_.CreateNullEngine();
  functions_.ShowEngineText(500, "first");
  functions_.ShowEngineText(500, "second %d");
  const std::vector<EngineMessage>& messages = link_.Get()->Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_STREQ(messages[0].text.CStr(), "second %d") << "the text is kept as given";
}

TEST_F(EngineMessagesTest, NewMessagesTakeConsecutiveIdsAndAKnownOneItsNewText) {
  link_.CreateNullEngine();
  Engine& engine = *link_.Get();
  int first = -1;
  int second = -1;
  functions_.ShowMessage(first, 0, 100, "a");
  functions_.ShowMessage(second, 0, 100, "b");
  EXPECT_EQ(second, first + 1);
  functions_.ShowMessage(first, 0, 100, "c");
  functions_.ShowMessage(first, 1, 100, "d");
  ASSERT_EQ(engine.Messages().size(), 3u);
  EXPECT_STREQ(engine.Messages()[static_cast<size_t>(engine.FindMessage(first, 0))].text.CStr(),
               "c");
  EXPECT_EQ(engine.FindMessage(first, 1), 2);
  EXPECT_EQ(engine.FindMessage(second + 1, 0), -1);
  EXPECT_EQ(functions_.ShowMessageAt(10, 20, 0xFF00FF, 250, "placed"), 250);
  const EngineMessage& placed = engine.Messages().back();
  EXPECT_EQ(placed.x, 10);
  EXPECT_EQ(placed.id, -1);
}

TEST_F(EngineMessagesTest, TheListIsBounded) {
  link_.CreateNullEngine();
  Engine& engine = *link_.Get();
  for (int i = 0; i < Engine::kMaxMessages + 10; ++i) engine.ShowMessageAt(0, 0, 0, 100, "again");
  EXPECT_EQ(engine.Messages().size(), static_cast<size_t>(Engine::kMaxMessages));
}

TEST(EngineScenePropertiesTest, TheDefaultsStandUntilASceneInstallsItsOwn) {
  EngineDummy engine;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  engine.SceneProperties().GetWaveParams(a, b, c);
  EXPECT_FLOAT_EQ(a, 0.02f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FLOAT_EQ(engine.SceneProperties().GetHorizonParams(900.0f).distance, 900.0f);
  EXPECT_FLOAT_EQ(engine.SceneProperties().GetHorizonParams(900.0f).first, -0.00062383f);
  class SeaScene final : public EngineSceneProperties {
   public:
    float GetSeaLevel() const override { return 3.0f; }
  } scene;
  engine.SetSceneProperties(&scene);
  EXPECT_EQ(engine.SceneProperties().GetSeaLevel(), 3.0f);
  engine.SetSceneProperties(nullptr);
  EXPECT_EQ(engine.SceneProperties().GetSeaLevel(), 0.0f);
}

}  // namespace
