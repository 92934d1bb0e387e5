// The clouds effect over a stand-in cloud class: inactive until the class
// has cloud geometry, one strip item whose primitives follow the uploaded
// vertices, and the draw handed the screen factors and the material's
// noise or the white texture.

#include "src/postprocess/clouds_effect.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/base_world/render_list.h"
#include "src/postprocess/mat_postprocess.h"
#include "tests/src/postprocess/post_process_fixture.h"

namespace zrn {
namespace clouds_effect_test {

// Answers to the effect's class name like the sky kit's cloud class.
class StandInClouds final : public MatPostprocess {
 public:
  explicit StandInClouds(IMaterialSystem& owner) : MatPostprocess(owner) {
    // The noise test sets this row by index 0, so it has to stay the first parameter of the class.
    AddParameter(
        MaterialVarDef(kTypeTexture, 16, "NoiseTexture", 0, nullptr, "texture", nullptr, "noise"));
  }
  using MatPostprocess::GetClassName;
  using MatPostprocess::IsKindOf;
  // This name and the one in IsKindOf have to agree, and they match the string the fixture passes
  // to GetEffect and Make.
  void GetClassName(const char*& name) const override { name = "CloudsEffect"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "CloudsEffect"); }
  bool IsAbstract() const override { return false; }
  bool CloudGeometryReady() const override { return ready; }
  uint32_t CloudVertexCount() const override { return vertices; }
  // Copies both factors out because the array belongs to the caller. Each call overwrites the last
  // values, while draws keeps counting.
  void DrawClouds(const RenderView*, int32_t, const float (&screen)[2], Texture* texture) override {
    ++draws;
    factors[0] = screen[0];
    factors[1] = screen[1];
    noise = texture;
  }
  bool ready = false;
  uint32_t vertices = 0;
  int draws = 0;
  float factors[2] = {};
  Texture* noise = nullptr;
};

class Clouds : public test::PostProcessFixture {
 protected:
  Clouds() {
    auto made = std::make_unique<StandInClouds>(system_);
    // The raw pointer is taken before the move, since made is null afterwards. RegisterClass
    // receives the ownership, so clouds_ only observes, and the tests use it to change what the
    // class reports.
    clouds_ = made.get();
    system_.RegisterClass(std::move(made));
    effect_ = manager_.GetEffect("CloudsEffect");
  }
  // The cast is unchecked; the first test asserts both that the effect exists and that it is of
  // this type.
  CloudsEffect& Effect() { return *static_cast<CloudsEffect*>(effect_.get()); }
  StandInClouds* clouds_ = nullptr;
  EffectRef effect_;
};

TEST_F(Clouds, TheEffectIsActiveOnlyOnceTheClassHasCloudGeometry) {
  ASSERT_NE(effect_, nullptr);
  ASSERT_TRUE(effect_->IsKindOf(&CloudsEffect::kTypeInfo));
  Material& material = Make("CloudsEffect");
  EXPECT_FALSE(Effect().IsActive(0, nullptr, nullptr, &material));
  clouds_->ready = true;
  EXPECT_TRUE(Effect().IsActive(0, nullptr, nullptr, &material));
  // The class is ready by now, so only the null material, and below it the foreign class, can
  // account for the refusal.
  EXPECT_FALSE(Effect().IsActive(0, nullptr, nullptr, nullptr));
  Material& other = Make("ColorsEffect");
  EXPECT_FALSE(Effect().IsActive(0, nullptr, nullptr, &other)) << "not a cloud material";
}

TEST_F(Clouds, TheStripItemHasTwoPrimitivesFewerThanItsVertices) {
  Material& material = Make("CloudsEffect");
  // A strip of n vertices has n - 2 primitives, clamped at zero: 3 gives 1 and 10000 gives 9998.
  // The counts are unsigned, so without the clamp 1 - 2 would wrap to 4294967295.
  const struct {
    uint32_t vertices, primitives;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {10000, 9998}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices);
    clouds_->vertices = c.vertices;
    // A fresh list for each case keeps the count of exactly one item meaningful.
    RenderList list(6);
    Effect().CollectCloudItems(&list, 4, true, &material);
    ASSERT_EQ(list.Pass(4).items.size(), 1u);
    const RenderItem& item = *list.Pass(4).items[0];
    EXPECT_EQ(item.state[0], kCloudItemKind);
    EXPECT_EQ(item.value, 0u);
    const auto* const record = static_cast<const CloudItemRecord*>(item.extra);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->vertexCount, c.vertices);
    EXPECT_EQ(record->primitiveCount, c.primitives);
    EXPECT_EQ(record->item.owner, &Effect());
  }
  RenderList list(6);
  // Each call breaks one condition alone: the flag is false, the material is null, or pass 9 lies
  // beyond a list made for 6. None may leave an item in any pass.
  Effect().CollectCloudItems(&list, 4, false, &material);
  Effect().CollectCloudItems(&list, 4, true, nullptr);
  Effect().CollectCloudItems(&list, 9, true, &material);
  for (uint32_t pass = 0; pass < list.PassCount(); ++pass)
    EXPECT_TRUE(list.Pass(pass).items.empty()) << pass;
}

TEST_F(Clouds, TheDrawTakesTheScreenFactorsAndTheNoiseOrWhite) {
  // The expected factors are each side over that side plus one: 99 / 100 = 0.99 and 49 / 50 =
  // 0.98.
  renderer_.current = {0, 0, 99, 49};
  Material& plain = Make("CloudsEffect");
  CloudsEffect::RenderClouds(&Effect(), 0, nullptr, &plain);
  ASSERT_EQ(clouds_->draws, 1);
  EXPECT_FLOAT_EQ(clouds_->factors[0], 0.99f);
  EXPECT_FLOAT_EQ(clouds_->factors[1], 0.98f);
  // No noise was set on this material, so the draw falls back to white instead of passing null.
  EXPECT_EQ(clouds_->noise, system_.VariableTexture(kMvWhiteTexture));
  Texture* const noise = KeepTexture("noise", 16, 16);
  Material& noisy = Make("CloudsEffect", [&](Material& m) {
    noise->AddRef();
    m.SetParamTexture(0, noise, 0);
  });
  CloudsEffect::RenderClouds(&Effect(), 0, nullptr, &noisy);
  EXPECT_EQ(clouds_->noise, noise);
}

}  // namespace clouds_effect_test
}  // namespace zrn
