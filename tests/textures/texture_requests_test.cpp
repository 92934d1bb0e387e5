#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "textures/texture.h"

namespace {

// Queues are drained first so that each test starts with none queued.
class TextureRequests : public ::testing::Test {
 protected:
  void SetUp() override { GetTextBank().DrainRequests(); }
  void TearDown() override { GetTextBank().DrainRequests(); }
};

TEST_F(TextureRequests, ASmallerSecondRequestNeitherChangesTheNeedNorQueuesAgain) {
  Ref<Texture> texture = new Texture(RString("data\\wall_co.paa"));
  texture->RequestForDraw(100.0f, 50.0f, 0x1);
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 0.5f);
  EXPECT_TRUE(texture->IsQueued());
  EXPECT_EQ(GetTextBank().DrainRequests(), 1);

  texture->RequestForDraw(400.0f, 100.0f, 0x2);
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 0.5f);
  EXPECT_FALSE(texture->IsQueued());
  EXPECT_EQ(texture->RequestFlags(), 0x3);

  texture->RequestForPreload(10.0f, 50.0f, 0);
  EXPECT_FLOAT_EQ(texture->PreloadNeed(), 5.0f);
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 0.5f);
  EXPECT_TRUE(texture->IsQueued());
}

TEST_F(TextureRequests, AScaleOfZeroOrBelowAsksTheFullResolution) {
  for (const float scale : {0.0f, -3.0f}) {
    Ref<Texture> texture = new Texture(RString("data\\road_co.paa"));
    texture->RequestForDraw(scale, 1.0f, 0);
    EXPECT_TRUE(texture->TopLevelWanted()) << scale;
    EXPECT_EQ(texture->RequestedDistance(), 0.0f) << scale;
    EXPECT_EQ(texture->DrawNeed(), 0.0f) << scale;
    EXPECT_TRUE(texture->IsQueued()) << scale;
    GetTextBank().DrainRequests();
  }
}

TEST_F(TextureRequests, TopLevelAnswersWhetherTheTopDetailIsLoaded) {
  Ref<Texture> texture = new Texture(RString("data\\sign_co.paa"));
  texture->SetDetails(1.0f, 4.0f);
  EXPECT_FALSE(texture->RequestTopLevel(false));
  EXPECT_FALSE(texture->TopLevelWanted());
  texture->SetDetails(4.0f, 4.0f);
  EXPECT_TRUE(texture->RequestTopLevel(true));
  EXPECT_TRUE(texture->TopLevelWanted());
}

TEST_F(TextureRequests, ManyThreadsRequestingOneTextureQueueItOnce) {
  Ref<Texture> texture = new Texture(RString("data\\crowd_co.paa"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 64; ++t) {
    threads.emplace_back([&texture, t] {
      for (int i = 0; i < 50; ++i) texture->RequestForDraw(1.0f, static_cast<float>(t * 50 + i + 1), 0);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FLOAT_EQ(texture->DrawNeed(), 64.0f * 50.0f);
  EXPECT_EQ(GetTextBank().DrainRequests(), 1);
}

}  // namespace
