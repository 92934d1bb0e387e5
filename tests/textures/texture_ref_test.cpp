// A texture reference shown at an animation's phase, and its reset.

#include "textures/texture_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A texture of n frames, each its own texture.
class FramesTexture final : public Texture {
 public:
  explicit FramesTexture(int32_t frames) : Texture(RString("frames")) {
    for (int32_t i = 0; i < frames; ++i)
      frames_.push_back(new Texture(RString(("f" + std::to_string(i)).c_str())));
  }
  int32_t FrameCount() const override { return static_cast<int32_t>(frames_.size()); }
  Texture* Frame(int32_t index) override { return frames_[static_cast<size_t>(index)].Get(); }

 private:
  std::vector<Ref<Texture>> frames_;
};

TEST(TextureRefTest, APhaseChoosesTheNearestFrameAndWraps) {
  const Ref<FramesTexture> animated(new FramesTexture(4));
  const struct {
    float phase;
    int32_t frame;
  } cases[] = {{0.0f, 0}, {0.99f, 3}, {1.2f, 0}, {0.5f, 2}, {0.375f, 1}, {-0.3f, 2}, {2.6f, 2}};
  for (const auto& c : cases) {
    TextureRef ref;
    ref.texture = animated.Get();
    ref.SetAnimationPhase(c.phase);
    EXPECT_EQ(ref.texture.Get(), animated->Frame(c.frame)) << c.phase;
  }
  TextureRef plain;
  plain.texture = new Texture(RString("one"));
  Texture* const held = plain.texture.Get();
  plain.SetAnimationPhase(0.7f);
  EXPECT_EQ(plain.texture.Get(), held);
}

TEST(TextureRefTest, AResetLetsGoOfTheTextureAndClearsTheRest) {
  TextureRef ref;
  ref.texture = new Texture(RString("gone"));
  ref.flags = 7;
  ref.first = ref.second = 3.0f;
  ref.Reset();
  EXPECT_EQ(ref.texture.Get(), nullptr);
  EXPECT_EQ(ref.flags, 0u);
  EXPECT_EQ(ref.first, -1000.0f);
  EXPECT_EQ(ref.second, -1000.0f);
}

}  // namespace
