// The water classes: the time base of `TimeMul`, the wind offset moved once
// per frame (a minimal drift without wind), the defaults of caustics and
// environment reflection, the settings entry, the class kinds, the ocean's
// wave block with a zero divisor, and the buffer futures a draw waits on.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <thread>
#include <vector>

#include "core/jobs/event_pool.h"
#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_water.h"
#include "src/render/pipeline/render_view.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace water_test {

const MatWaterPool::Rows& W() {
  return MatWaterPool::WaterRows();
}

// Both accessors hand out the class objects that `system_` owns. Frames and wave values set on
// them therefore stay for the rest of a test, while the next test starts with a fixture of its
// own.
class Water : public test::BuiltInClassesTest {
 protected:
  // The cast is unchecked: the name and the type must belong together, and the class must be
  // registered.
  MatWaterPool& Pool() { return *static_cast<MatWaterPool*>(system_.FindClass("MatWaterPool")); }
  MatOceanOld& Ocean() { return *static_cast<MatOceanOld*>(system_.FindClass("MatOceanOld")); }
};

// The rows fit two curves. Below a half it is 0.05 / (0.5 - t), so 0.25 gives 0.2 and 0.49 gives
// 5; above it is 20 * (t - 0.5), so 0.51 gives 0.2 and 1 gives 10. A half itself, where the first
// curve would divide by zero, gives 1, and values at or next to 0 give 0 instead of the curve's
// 0.1.
TEST(WaterTime, TheTimeFactorRisesBelowAHalfAndStartsAgainAboveIt) {
  const struct {
    float timeMul, factor;
  } cases[] = {{0.5f, 1},  {1, 10},    {0.25f, 0.2f}, {0, 0},         {0.55f, 1},
               {0.45f, 1}, {0.49f, 5}, {0.51f, 0.2f}, {0.0000001f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeMul);
    EXPECT_NEAR(MatWaterPool::TimeFactor(c.timeMul), c.factor, 1e-4f);
  }
}

TEST_F(Water, TheWindOffsetMovesOncePerFrameAndDriftsWithoutWind) {
  MatWaterPool& pool = Pool();
  Material& m = Make("MatWaterPool");
  // The frame has no wind until it is set further down, so the first update shows the minimal
  // drift alone.
  WaterFrame frame;
  frame.frame = 3;
  frame.worldTime = 10;
  pool.SetWaterFrame(frame);
  ASSERT_TRUE(pool.AdvanceWind(m));
  float offset[4];
  m.GetParamVector(offset, W().windOffset);
  EXPECT_FLOAT_EQ(offset[0], 0) << "hx";
  EXPECT_FLOAT_EQ(offset[1], 0.000025f) << "hz";
  // The third component keeps the time of the update. The next update takes its step from it: 12 -
  // 10 = 2 seconds.
  EXPECT_FLOAT_EQ(offset[2], 10) << "the time of the update";
  EXPECT_FALSE(pool.AdvanceWind(m)) << "once per frame";

  // The frame number has to change along with the time, otherwise `AdvanceWind` would answer false
  // as it just did.
  frame.frame = 4;
  frame.worldTime = 12;
  frame.windSpeed = 100;
  frame.windDirectionX = 1;
  pool.SetWaterFrame(frame);
  ASSERT_TRUE(pool.AdvanceWind(m));
  m.GetParamVector(offset, W().windOffset);
  // h = 0.001 * 2 s * WindInfl 0.5 * 100.
  EXPECT_FLOAT_EQ(offset[0], 0.1f);
  EXPECT_FLOAT_EQ(offset[1], 0.000025f) << "unchanged: hz was 0 with a strong hx";
  // The bind belongs to the frame already advanced, so it sends the offset without moving it
  // again. Row 3 begins at float 12 of the 60.
  pool.BindMaterial(0, 4, m, nullptr);
  const std::vector<float>& block = renderer_.constants[std::pair{0u, 2u}];
  ASSERT_EQ(block.size(), 60u) << "240 bytes";
  EXPECT_FLOAT_EQ(block[3 * 4], 0.1f) << "row 3 is the offset";
}

TEST_F(Water, DefaultsTurnCausticsAndTheEnvironmentOffWithoutTheirTextures) {
  // The material asks for caustics but has no texture for them, so the value 2 is replaced by 0.
  Material& bare = Make("MatWaterPool", [](Material& m) { m.SetParamFloat(W().caustic, 2); });
  EXPECT_FLOAT_EQ(bare.GetParamFloat(W().caustic, -1), 0);
  float reflection[4];
  // The fallback is all zeros, so the 0.5 and the 1 found below must come from the material and
  // cannot be the fallback.
  const float none[4] = {};
  bare.GetParamColor(reflection, W().reflectionColor, none);
  EXPECT_FLOAT_EQ(reflection[3], 1);
  EXPECT_FLOAT_EQ(reflection[0], 0.5f);
  EXPECT_EQ(bare.GetFlags() & 0x4400u, 0u);
  EXPECT_EQ(bare.SortGroup(), 3);
  EXPECT_EQ(bare.SortBias(), 13);
  float shallow[4], colour[4];
  bare.GetParamColor(shallow, W().shallowColor, none);
  bare.GetParamColor(colour, MatWorldClass::WorldRows().color, none);
  EXPECT_FLOAT_EQ(colour[2], 0.07f);
  // The shallow colour was not set, so it follows the water colour, whose own default has 0.07 in
  // its third component.
  EXPECT_FLOAT_EQ(shallow[2], colour[2]) << "a copy of the colour";

  Material& lit = Make("MatWaterPool", [&](Material& m) {
    Texture* const white = system_.VariableTexture(kMvWhiteTexture);
    // The material gets a reference of its own, beside the one under which the system keeps its
    // white texture.
    if (white != nullptr) white->AddRef();
    m.SetParamTexture(W().environmentMap, white, 0);
  });
  // The environment map alone raises both bits; a material without one had neither of them.
  EXPECT_EQ(lit.GetFlags() & 0x4400u, 0x4400u);
}

TEST_F(Water, SettingsGainTheDetailEntryAndThePoolIsNoGenericClass) {
  TiXmlElement root("settings");
  // The tree is empty on purpose: `ApplySettings` has to add the `render` element and its
  // attribute to the caller's tree.
  ASSERT_TRUE(Pool().ApplySettings(&root));
  const TiXmlElement* const render = root.FirstChildElement("render");
  ASSERT_NE(render, nullptr);
  EXPECT_STREQ(render->Attribute("waterdetail"), "1");
  EXPECT_FALSE(Pool().IsKindOf("MatGeneric"));
  EXPECT_TRUE(Pool().IsKindOf("MatWorldClass"));
  EXPECT_TRUE(Ocean().IsKindOf("MatWaterPool"));
  EXPECT_TRUE(Pool().MatchesFilter({"MatWaterPool", 0}));
  // The pool carries the flag 0x800, as the next check shows, so it is the name that refuses it. A
  // filter for the derived ocean class does not find its base class.
  EXPECT_FALSE(Pool().MatchesFilter({"MatOceanOld", 0x800}));
  EXPECT_TRUE(Pool().MatchesFilter({nullptr, 0x800}));
}

// Passes 4 and 5 read both view textures and sample a volume at slot 6. Pass 6 reads the depth but
// not the shared copy, and slot 6 is an ordinary wrapped texture there. Pass 1, a depth pass,
// reads neither.
TEST_F(Water, ColourPassesReadTheViewsDepthAndSharedTexturesAndAVolumeAtSlotSix) {
  MatWaterPool& pool = Pool();
  const TextureRef depth = renderer_.CreateTexture("depth", 4, 4, 40, 0, 1);
  const TextureRef shared = renderer_.CreateTexture("shared", 4, 4, 28, 0, 1);
  RenderView view;
  view.depthTexture = depth.Get();
  view.sharedTexture = shared.Get();
  const uint32_t wrap = renderer_.AddressState(AddressMode::kWrap);
  const uint32_t volume = renderer_.AddressState(AddressMode::kWrap3D);
  const uint32_t clamp = renderer_.AddressState(AddressMode::kClamp);
  const uint32_t point = renderer_.FilterState(FilterPreset::kPoint);
  const uint32_t linear = renderer_.FilterState(FilterPreset::kLinear);
  TiXmlElement settings("settings");
  // Applied before the filter keys are read, since the two kinds of texture must have different
  // keys for the slot 6 checks to tell them apart.
  system_.ApplySettings(&settings);
  const uint32_t kindTen = system_.FilterKey(3);  // the key of texture kind 10
  const uint32_t kindTwo = system_.FilterKey(2);  // the key of texture kind 2
  ASSERT_NE(kindTen, kindTwo) << "the fixture tells the two kinds apart";
  const struct {
    int32_t pass;
    bool depthAndCopy, shared;
    uint32_t slot6Address, slot6Filter;
  } cases[] = {
      {4, true, true, volume, kindTen},
      {5, true, true, volume, kindTen},
      {6, true, false, wrap, kindTwo},
      {1, false, false, wrap, kindTwo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pass);
    // Slot 6 and the texture list are wiped for each case, so a state left by the case before
    // cannot pass for one set by this `BeginPass`.
    renderer_.pixelTextures.clear();
    renderer_.addresses[6] = 0;
    renderer_.filters[6] = 0;
    pool.BeginPass(0, &view, c.pass);
    EXPECT_EQ(renderer_.addresses[6], c.slot6Address);
    EXPECT_EQ(renderer_.filters[6], c.slot6Filter);
    // Counted rather than indexed: reading an absent slot with brackets would add an empty entry,
    // and absence is what has to be shown.
    EXPECT_EQ(renderer_.pixelTextures.count(8u), c.depthAndCopy ? 1u : 0u);
    if (c.depthAndCopy) {
      EXPECT_EQ(renderer_.pixelTextures[8u], depth.Get());
      EXPECT_EQ(renderer_.addresses[8], clamp);
      EXPECT_EQ(renderer_.filters[8], point);
    }
    EXPECT_EQ(renderer_.pixelTextures.count(9u), c.shared ? 1u : 0u);
    if (c.shared) {
      EXPECT_EQ(renderer_.pixelTextures[9u], shared.Get());
      EXPECT_EQ(renderer_.addresses[9], wrap);
      EXPECT_EQ(renderer_.filters[9], linear);
    }
  }
  pool.BeginPass(0, nullptr, 4);
  EXPECT_EQ(renderer_.pixelTextures[8u], nullptr) << "no view, no depth texture";
  EXPECT_EQ(renderer_.pixelTextures[9u], nullptr);
}

// The value must be 0 instead of an infinity or a NaN, whichever factor is zero: first w5 is 0
// because nothing was set, later w4 - 1 is 0 while w5 is 4.
TEST_F(Water, TheOceanWaveRowGivesZeroForAZeroDivisor) {
  MatOceanOld& ocean = Ocean();
  const MaterialConstants unset = ocean.OceanWaveConstants(7);
  EXPECT_EQ(unset.bytes, 64u);
  EXPECT_FLOAT_EQ(unset.Float(1, 0), 7);
  EXPECT_EQ(unset.Float(2, 0), 0.0f) << "w4 - 1 is -1, w5 is 0";
  // The waves are plain members of the shared class object. They keep their values between the
  // calls, so the last check still has w3 = 3 and w5 = 4 and differs in w4 alone.
  ocean.waves[3] = 3;
  ocean.waves[4] = 2;
  ocean.waves[5] = 4;
  EXPECT_FLOAT_EQ(ocean.OceanWaveConstants(0).Float(2, 0), 0.5f);
  ocean.waves[4] = 1;
  EXPECT_EQ(ocean.OceanWaveConstants(0).Float(2, 0), 0.0f);
  EXPECT_EQ(Pool().PoolWaveConstants().bytes, 16u);
}

TEST(WaterBufferFuture, TwoWaitersBothWaitAndTheEventGoesBackOnceToItsOwnPool) {
  EventPool& indexPool = FutureEventPool<ComRef<IndexBuffer>>();
  EventPool& vertexPool = FutureEventPool<ComRef<VertexBuffer>>();
  ASSERT_NE(&indexPool, &vertexPool) << "one pool per kind of future";
  Ref<IndexBufferFuture> future(new IndexBufferFuture());
  // Counted after the future was made, because a future takes its event from the pool when it is
  // constructed. When the event comes back, the pool must therefore hold one more than this.
  const int pooled = indexPool.PooledCount();
  const int otherPooled = vertexPool.PooledCount();
  std::vector<std::thread> waiters;
  // One element per thread, sized beforehand, so that the threads write to different places and
  // need no lock. 0 means no answer yet, 1 a null result and 2 a buffer.
  std::vector<int> answered(2, 0);
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&, i] { answered[i] = future->GetResult().Get() == nullptr ? 1 : 2; });
  // Both are inside the wait before the value comes.
  while (future->EventUsers() < 2) std::this_thread::yield();
  EXPECT_FALSE(future->IsReady());
  // A null buffer is a valid result. Being ready must depend on the call of `SetResult` and not on
  // the pointer, or the two waiters would wait on.
  future->SetResult(ComRef<IndexBuffer>());
  // The joins come before the checks: only then are both answers written and both waiters finished
  // with the event.
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(answered, (std::vector<int>{1, 1}));
  EXPECT_EQ(future->EventUsers(), 0);
  EXPECT_EQ(indexPool.PooledCount(), pooled + 1) << "retired by exactly one";
  EXPECT_EQ(vertexPool.PooledCount(), otherPooled) << "not into another kind's pool";
  EXPECT_EQ(future->GetResult().Get(), nullptr) << "a later call returns at once";
  // Assigning an empty reference drops the last one and destroys the future. Its destructor must
  // see that the event has already gone back.
  future = Ref<IndexBufferFuture>();
  EXPECT_EQ(indexPool.PooledCount(), pooled + 1) << "not given back twice";
  // The next future of the kind takes the pooled event again.
  IndexBufferFuture next;
  EXPECT_EQ(indexPool.PooledCount(), pooled);
}

// A draw object whose buffers may still be under creation.
class PendingBuffersObject final : public MaterialDrawObject {
 public:
  // This flag tells `DrawGeometry` that the streams may hold futures it has to wait for.
  uint32_t DrawFlags() const override { return MatWaterPool::kDrawObjectFutures; }
};

TEST_F(Water, ADrawOfPendingBuffersWaitsForBothFuturesThenDrawsOnce) {
  MatWaterPool& pool = Pool();
  VertexBufferFuture vertices;
  IndexBufferFuture indices;
  // The worker may finish before the draw begins or while it waits; both orders must end in the
  // same way. It uses the futures on this stack by reference, so it has to be joined before they
  // go out of scope.
  std::thread worker([&] {
    vertices.SetResult(ComRef<VertexBuffer>());
    indices.SetResult(ComRef<IndexBuffer>());
  });
  // The geometry points to the streams and the streams point to the futures. Nothing here owns
  // anything, so all of them must outlive the draw.
  MaterialStreams streams;
  streams.vertexFuture = &vertices;
  streams.indexFuture = &indices;
  streams.stride = 28;
  MaterialGeometry geometry;
  geometry.elementCount = 6;
  geometry.streams = &streams;
  PendingBuffersObject object;
  // The object is bound first because the draw call takes no object: its flags can reach
  // `DrawGeometry` only through this call.
  pool.BindObject(0, &object);
  const int drawn = renderer_.draws;
  pool.DrawGeometry(0, geometry);
  worker.join();
  EXPECT_TRUE(vertices.IsReady());
  EXPECT_TRUE(indices.IsReady());
  // Two futures were waited for, but they belong to one set of buffers, so the count rises by one.
  EXPECT_EQ(renderer_.draws, drawn + 1);
}

}  // namespace water_test
}  // namespace zrn
