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

// A texture whose header the test says is known or not.
class HeaderTexture final : public Texture {
 public:
  explicit HeaderTexture(bool known) : Texture(RString("data\\head_co.paa")), known_(known) {}
  bool IsReady() const override { return known_; }

 private:
  bool known_;
};

TEST_F(TextureRequests, PreloadAnswersWhetherTheLoadedDetailSufficesAndLowersTheFraction) {
  struct Case {
    const char* what;
    bool known;
    float scale;
    float area;
    float pixelArea;
    float detailFactor;
    float loaded;
    float top;
    bool answer;
    float fraction;  // from 1
  };
  const Case cases[] = {
      {"loaded well enough", true, 2.0f, 1.0f, 2.0f, 1.0f, 1.0f, 8.0f, true, 1.0f},
      {"a quarter of the detail asked", true, 1.0f, 2.0f, 2.0f, 1.0f, 1.0f, 8.0f, false, 0.25f},
      {"the detail factor asks more", true, 2.0f, 1.0f, 2.0f, 2.0f, 1.0f, 8.0f, false, 0.5f},
      {"the top level is loaded", true, 1.0f, 8.0f, 1.0f, 1.0f, 2.0f, 2.0f, true, 0.25f},
      {"no header", false, 1.0f, 1.0f, 1.0f, 1.0f, 8.0f, 8.0f, false, 0.0f},
      {"no scale, top loaded", true, 0.0f, 1.0f, 1.0f, 1.0f, 4.0f, 4.0f, true, 1.0f},
      {"no scale, top not loaded", true, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    GetTextBank().SetDetailFactor(c.detailFactor);
    Ref<HeaderTexture> texture = new HeaderTexture(c.known);
    texture->SetDetails(c.loaded, c.top);
    float fraction = 1.0f;
    EXPECT_EQ(texture->Preload(c.scale, c.area, 0, c.pixelArea, &fraction), c.answer) << c.what;
    EXPECT_FLOAT_EQ(fraction, c.fraction) << c.what;
    GetTextBank().DrainRequests();
  }
  GetTextBank().SetDetailFactor(1.0f);
}

TEST_F(TextureRequests, PreloadAsksTheAreaTimesThePixelAreaFactor) {
  Ref<Texture> texture = new Texture(RString("data\far_co.paa"));
  texture->PreloadForArea(4.0f, 2.0f, 0x4, 3.0f, nullptr);
  EXPECT_FLOAT_EQ(texture->PreloadNeed(), 1.5f);
  EXPECT_EQ(texture->DrawNeed(), 0.0f);
  EXPECT_EQ(texture->RequestFlags(), 0x4);
  EXPECT_TRUE(texture->IsQueued());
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
