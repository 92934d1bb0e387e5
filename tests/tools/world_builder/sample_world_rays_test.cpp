/*
 * Reads the sample world from its file into a landscape, then sends 400 downward rays at it and
 * compares each hit with the height query for the same place. The read has to succeed first, since
 * the rays are spread over the terrain size it yields.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "landscape/landscape.h"
#include "landscape/world_file/world_file.h"
#include "tests/landscape/landscape_fixture.h"

namespace sample_world_rays_test {

class SampleWorldRaysTest : public vorn::test::LandscapeFixture {};

// Every ray that meets the sample island's terrain meets it on the surface
// the height queries give, and nothing of it before the hit is under it.
TEST_F(SampleWorldRaysTest, RandomRaysHitTheSurfaceOfTheSampleIsland) {
  std::ifstream file(VORN_SAMPLE_WORLD_FILE, std::ios::binary);
  ASSERT_TRUE(file) << VORN_SAMPLE_WORLD_FILE;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Landscape& island = NewLandscape();
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  WorldFileSerializer(island, "sampleisland.wrp").Serialize(stream);
  ASSERT_EQ(stream.GetError(), LSOK);
  const Scenery& scenery = island.GetScenery();
  const float side = static_cast<float>(scenery._terrainRange) * scenery._terrainGrid;

  std::mt19937 random(128);
  // Starts reach a tenth of the side past each edge, so rays from outside the terrain are tried
  // too.
  std::uniform_real_distribution<float> across(-0.1f * side, 1.1f * side);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> up(0.5f, 80.0f);
  int hits = 0;
  for (int ray = 0; ray < 400; ++ray) {
    const float x = across(random);
    const float z = across(random);
    const Vector3 start(x, island.SurfaceY(x, z) + up(random), z);
    // The y part lies between -0.55 and -0.05, so each ray descends. The vector is not unit
    // length, and t counts multiples of it, not metres.
    const Vector3 direction(unit(random), -0.05f - 0.5f * std::fabs(unit(random)), unit(random));
    Vector3 hit;
    const float t = island.IntersectWithGround(&hit, start, direction, 2000.0f);
    // A result at the limit means no hit.
    if (t >= 2000.0f) continue;
    ++hits;
    SCOPED_TRACE(testing::Message() << "ray " << ray << " from " << start.x << ", " << start.y << ", " << start.z);
    EXPECT_NEAR(hit.y, island.SurfaceY(hit.x, hit.z), 0.01f);
    for (int i = 0; i < 50; ++i) {
      // At most 49/51 of the way, short of the hit itself.
      const Vector3 before = start + direction * (t * static_cast<float>(i) / 51.0f);
      EXPECT_GE(before.y, island.SurfaceY(before.x, before.z) - 0.01f);
    }
  }
  // Without this the test could pass with nearly all rays skipped.
  EXPECT_GT(hits, 300);
}

}  // namespace sample_world_rays_test
