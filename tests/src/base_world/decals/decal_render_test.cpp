/*
 * Runs RenderDecals over decals filed in a group and looks at what reaches a recording renderer:
 * which items are registered, in which pass, and what is stored behind them. The fade written into
 * each decal shows the distance that was measured. The view refers to the fixture's own list and
 * renderer, so a test only has to set the draw distance, the eye and the planes it needs. The last
 * test checks the packing of vertices by itself, without a world.
 */
#include "src/base_world/decals/decal_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/render_list.h"
#include "tests/src/base_world/decals/decal_fixtures.h"

namespace zrn {
namespace decal_render_test {

using test::TestMaterial;

// Records the items registered and the buffers asked for.
class RecordingRenderer final : public DecalRenderer {
 public:
  bool RegisterItem(SmallRenderItem& item, uint32_t pass, const Material&) override {
    registered.push_back(&item);
    passes.push_back(pass);
    return true;
  }
  void Upload(std::span<const PackedDecalVertex> vertices, std::span<const uint16_t> indices,
              const void*& vertexBuffer, const void*& indexBuffer) override {
    // Copies the vertices, because a span does not own what it shows. A later upload replaces
    // them.
    uploaded.assign(vertices.begin(), vertices.end());
    uploadedIndices = indices.size();
    // The address serves only as a mark: a record that holds it must have gone through Upload.
    vertexBuffer = &uploaded;
    indexBuffer = nullptr;
  }
  std::vector<SmallRenderItem*> registered;
  std::vector<uint32_t> passes;
  std::vector<PackedDecalVertex> uploaded;
  size_t uploadedIndices = 0;
};

class DecalRenderTest : public test::DecalFixture {
 protected:
  DecalRenderTest() {
    view_.items = &items_;
    view_.renderer = &renderer_;
  }
  // The body of a destructor runs before the members and the base are destroyed, so group_ is told
  // to forget while the fixture's world and manager still exist.
  ~DecalRenderTest() override { group_.Forget(); }

  StaticDecal& Filed(const Vector3& centre, float radius) {
    StaticDecal& decal = NewStatic(centre);
    decal.radius = radius;
    FileDecal(decal, world_, group_, 64);
    return decal;
  }
  // The draw record lies directly behind its SmallRenderItem in memory. This may be read only for
  // items that were filled; an index past the registered ones throws.
  const DecalDrawRecord& Record(size_t n) const {
    return *reinterpret_cast<const DecalDrawRecord*>(
        reinterpret_cast<const std::byte*>(renderer_.registered.at(n)) + sizeof(SmallRenderItem));
  }

  RenderList items_{1, 4096};
  RecordingRenderer renderer_;
  DecalRenderView view_;
  DecalGroup group_;
};

TEST_F(DecalRenderTest, DecalsFadeOverTheLastSixtyFourUnitsOfTheDrawDistance) {
  // The distance is taken to the sphere and is never below 0, and the fade is (draw distance -
  // distance) / 64, held to at most 1. For 100, 10 and 2 that is (100 - 8) / 64 = 1.4375, so 1. At
  // 102 the distance is exactly 100, which is still drawn with fade 0; at 103 it is 101 and the
  // decal is skipped.
  const struct {
    float drawDistance;
    float centreDistance;
    float radius;
    bool drawn;
    float fade;
  } cases[] = {
      {50, 10, 2, true, 0.65625f},  // (50 - 8) / 64
      {100, 10, 2, true, 1.0f},
      {100, 102, 2, true, 0.0f},  // 100 away from its sphere: at the very end
      {100, 103, 2, false, 0.0f},
      {10, 0.5f, 2, true, 0.15625f},  // the eye inside the sphere: 10 / 64
  };
  for (const auto& row : cases) {
    materials_.drawDistance = row.drawDistance;
    StaticDecal& decal = Filed({row.centreDistance, 0, 0}, row.radius);
    // No result can be negative, so a fade left unwritten cannot pass for the expected 0.
    decal.fade = -1;
    renderer_.registered.clear();
    world_.RenderDecals(view_, 3, group_, kIdentityMatrix4);
    EXPECT_EQ(renderer_.registered.size(), row.drawn ? 1u : 0u) << row.centreDistance;
    if (row.drawn) {
      EXPECT_FLOAT_EQ(decal.fade, row.fade) << row.drawDistance << " " << row.centreDistance;
      EXPECT_EQ(renderer_.passes.back(), 3u);
    }
    // Leaves the group empty, so that the count in the next case is about its own decal alone.
    RemoveDecal(world_, decal);
  }
}

TEST_F(DecalRenderTest, DeletedCulledAndDynamicDecalsAreNotFilled) {
  materials_.drawDistance = 1000;
  view_.planeCount = 1;
  view_.planes[0] = {{1, 0, 0}, 0};  // keeps x >= 0
  StaticDecal& drawn = Filed({5, 0, 0}, 1);
  drawn.vertices = {{{5, 0, 0}, 0.5f, 0.5f}, {{6, 0, 0}, 1, 0.5f}, {{5, 0, 1}, 0.5f, 1}};
  drawn.indices = {0, 1, 2};
  Filed({-5, 0, 0}, 1);  // wholly outside the plane
  // Lies at the same place as the straddling decal below, so only its flag can be what keeps it
  // out.
  Filed({-0.5f, 0, 0}, 1).flags |= DecalFlags::kDeleted;
  // The centre is at -0.5 but the radius of 1 reaches x = 0.5, so part of it is on the kept side.
  StaticDecal& straddling = Filed({-0.5f, 0, 0}, 1);
  auto* const dynamic = static_cast<DynamicDecal*>(manager_->Acquire(1, TestMaterial(0), nullptr, 0, 3, 0));
  dynamic->centre = {3, 0, 0};
  dynamic->radius = 1;
  // This decal is acquired directly instead of being made from a build buffer, so the mark is set
  // by hand.
  dynamic->flags |= DecalFlags::kBuilt;
  FileDecal(*dynamic, world_, group_, 64);

  world_.RenderDecals(view_, 0, group_, kIdentityMatrix4);
  ASSERT_EQ(renderer_.registered.size(), 3u) << "drawn, straddling and the dynamic one";
  EXPECT_EQ(Record(0).decal, &drawn);
  EXPECT_EQ(Record(0).vertexCount, 3u);
  EXPECT_EQ(Record(0).indexCount, 3u);
  // The address that Upload handed out, so the record was filled from the renderer's answer.
  EXPECT_EQ(Record(0).vertexBuffer, &renderer_.uploaded);
  EXPECT_EQ(Record(1).decal, &straddling);
  EXPECT_EQ(renderer_.registered[2]->capacity, 1024u);
  EXPECT_EQ(renderer_.registered[2]->pointer, nullptr) << "a dynamic decal's item stays unfilled";
}

TEST_F(DecalRenderTest, TheEyeIsBroughtIntoTheSpaceTheDecalsAreKeptIn) {
  materials_.drawDistance = 100;
  StaticDecal& decal = Filed({0, 0, 0}, 1);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = {500, 0, 0};
  // Relative to the placement at x = 500 the eye is at 10, and the radius of 1 leaves 9. Measured
  // without the conversion, 509 would lie beyond the draw distance of 100 and nothing would be
  // registered.
  view_.eye = {510, 0, 0};
  world_.RenderDecals(view_, 0, group_, placed);
  ASSERT_EQ(renderer_.registered.size(), 1u);
  EXPECT_FLOAT_EQ(decal.fade, 1.0f) << "9 from its sphere, not 509";
}

TEST_F(DecalRenderTest, LandmarksAreMeasuredByTheirBox) {
  materials_.drawDistance = 20;
  auto* const track = static_cast<LandMarkDecal*>(manager_->Acquire(2, TestMaterial(0), nullptr, 0, 0, 0));
  track->box = {{10, -1, -1}, {12, 1, 1}};
  track->flags |= DecalFlags::kBuilt;
  FileDecal(*track, world_, group_, 64);
  world_.RenderDecals(view_, 0, group_, kIdentityMatrix4);
  ASSERT_EQ(renderer_.registered.size(), 1u);
  // The nearest face of the box is at x = 10, so the fade is 10 / 64.
  EXPECT_FLOAT_EQ(track->fade, (20.0f - 10.0f) / 64);
  view_.eye = {-11, 0, 0};
  world_.RenderDecals(view_, 0, group_, kIdentityMatrix4);
  // The list was not cleared, so the one item is still that of the first call.
  EXPECT_EQ(renderer_.registered.size(), 1u) << "21 from its box, beyond the draw distance";
}

TEST(DecalVertexTest, FrameVectorsPackToBytesAndCoordinatesToFixedPoint) {
  // Each component becomes (value + 1) * 127: -1 gives 0x00, 0 gives 0x7F and 1 gives 0xFE. The
  // first component goes into the lowest byte and the extra argument into the highest.
  EXPECT_EQ(PackFrameVector({-1, 0, 1}, 0), 0x00FE7F00u);
  EXPECT_EQ(PackFrameVector({-3, 5, 0}, 200), 0xC87FFF00u) << "clamped to the byte";
  // A NaN has no place in the range and must come out as 0.
  EXPECT_EQ(PackFrameVector({std::nanf(""), 0, 0}, 0) & 0xFF, 0u);

  StaticDecal decal(2, 0);
  decal.tangentFrame[0] = {1, 0, 0};
  decal.tangentFrame[1] = {0, 1, 0};
  decal.tangentFrame[2] = {0, 0, 1};
  decal.vertices = {{{1, 2, 3}, 0.5f, 1.0f}, {{0, 0, 0}, 40.0f, -50.0f}};
  const std::vector<PackedDecalVertex> packed = PackDecalVertices(decal);
  ASSERT_EQ(packed.size(), 2u);
  EXPECT_EQ(packed[0].position[1], 2.0f);
  EXPECT_EQ(packed[0].frame[0], 0x007F7FFEu);
  // Coordinates are scaled by 1024, so 0.5 becomes 512. Sixteen bits with a sign then reach from
  // -32 to just under 32; 40 would need 40960 and -50 would need -51200, and both stop at the ends
  // of the range.
  EXPECT_EQ(packed[0].u, 512);
  EXPECT_EQ(packed[0].v, 1024);
  EXPECT_EQ(packed[1].u, 32767) << "a coordinate far outside saturates";
  EXPECT_EQ(packed[1].v, -32768);
}

}  // namespace decal_render_test
}  // namespace zrn
