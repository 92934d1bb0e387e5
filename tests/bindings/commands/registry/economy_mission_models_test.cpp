/*
 * Checks what MissionEconomyModels::Describe reports about an entity: its transform and, from the
 * memory level of its model, the vertices, named selections and proxies. Each model is built from
 * a JSON text by Model, given to an Entity and described, and FindSelection then picks selections
 * out of the result by name. Selections refer to vertices and faces by index, and a proxy refers
 * to its selection by index, so the first test checks the indices before it subscripts with them.
 * An entity without a model, or with a model that has no memory level, must give a null
 * memoryLevel.
 */
#include "bindings/commands/handlers/economy_mission_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "entities/entity.h"
#include "models/lod_shape.h"
#include "tools/model_builder/model_builder.h"

namespace vorn::test {
namespace {

// A floor with two loot points and one point of another name, and a shelf
// of one proxy, in the memory level of a small building.
constexpr const char* kBuildingModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, 0, -2], "max": [2, 3, 2]}]},
    {"resolution": "geometry", "boxes": [{"min": [-2, 0, -2], "max": [2, 3, 2], "selection": "component01"}]},
    {"resolution": "memory",
     "points": {"loot_floor": [[1, 0, 1], [-1, 0.5, 1]], "door": [[0, 0, -2]]},
     "proxies": [{"name": "structures\\proxy_loot.p3d", "id": 1, "position": [1.5, 1, -1],
                  "direction": [0, 0, 1], "up": [0, 1, 0], "selection": "loot_shelf"}]}
  ]
})";

constexpr const char* kModelWithoutMemory = R"({
  "levels": [{"resolution": 1.0, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]}]
})";

// A failed build is reported here with the builder's error, but EXPECT does not stop the test: the
// null handle is returned, so callers must assert on it before they use it.
Ref<LODShape> Model(const char* json) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, "building.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// The pointer leads into level.selections and is good only as long as that level is. Names must
// match exactly, the first match wins, and null means there is none.
const LootModelSelection* FindSelection(const LootModelMemoryLevel& level, const std::string& name) {
  const auto found = std::find_if(level.selections.begin(), level.selections.end(),
                                  [&](const LootModelSelection& selection) { return selection.name == name; });
  return found != level.selections.end() ? &*found : nullptr;
}

TEST(MissionEconomyModels, AnObjectsMemoryLevelGivesItsPointsSelectionsAndProxies) {
  const Ref<LODShape> model = Model(kBuildingModel);
  ASSERT_TRUE(model);
  const Ref<Entity> building(new Entity(model.Get(), nullptr, CreationRecord{}));
  Matrix4 placed;
  placed.SetIdentity();
  // The turn and the offset make the placement differ from the identity, so a description that
  // ignored the entity's transform would fail below.
  placed.SetRotationY(0.5f);
  placed.position = Vector3(560.0f, 12.0f, 320.0f);
  building->SetTransform(placed);

  const LootObject described = MissionEconomyModels().Describe(*building);
  EXPECT_EQ(described.transform.position, placed.position);
  EXPECT_EQ(described.transform.orientation.Direction(), placed.orientation.Direction());
  ASSERT_NE(described.memoryLevel, nullptr);
  const LootModelMemoryLevel& level = *described.memoryLevel;

  const LootModelSelection* const floor = FindSelection(level, "loot_floor");
  ASSERT_NE(floor, nullptr);
  ASSERT_EQ(floor->vertices.size(), 2u);
  // The cast turns a negative index into a huge size_t, so this one comparison catches both ends
  // of the range.
  for (const int32_t vertex : floor->vertices) ASSERT_LT(static_cast<size_t>(vertex), level.vertices.size());
  // The points in the model's space (the built model is centred on its
  // bounds), in the order the model lists them.
  const Vector3 centre = model->boundingCenter;
  // With a centre of (0, 1.5, 0), the middle of the boxes, the point (1, 0, 1) is expected at (1,
  // -1.5, 1). The entity's own position and turn play no part in it.
  EXPECT_EQ(level.vertices[static_cast<size_t>(floor->vertices[0])], Vector3(1.0f, 0.0f, 1.0f) - centre);
  EXPECT_EQ(level.vertices[static_cast<size_t>(floor->vertices[1])], Vector3(-1.0f, 0.5f, 1.0f) - centre);
  EXPECT_NE(FindSelection(level, "door"), nullptr);

  ASSERT_EQ(level.proxies.size(), 1u);
  const LootModelProxy& proxy = level.proxies[0];
  ASSERT_GE(proxy.selection, 0);
  ASSERT_LT(static_cast<size_t>(proxy.selection), level.selections.size());
  // The proxy sits on a face of the shelf's selection, which the loot
  // manager matches against that selection's faces.
  const LootModelSelection& holder = level.selections[static_cast<size_t>(proxy.selection)];
  const LootModelSelection* const shelf = FindSelection(level, "loot_shelf");
  ASSERT_NE(shelf, nullptr);
  EXPECT_FALSE(shelf->faces.empty());
  // One shared face is enough: the proxy's holder may be another selection than loot_shelf, as
  // long as the two overlap.
  EXPECT_TRUE(std::any_of(holder.faces.begin(), holder.faces.end(), [&](int32_t face) {
    return std::find(shelf->faces.begin(), shelf->faces.end(), face) != shelf->faces.end();
  }));
  EXPECT_NE(proxy.modelPath.find("proxy_loot"), std::string::npos) << proxy.modelPath;
  EXPECT_EQ(proxy.transform.position, Vector3(1.5f, 1.0f, -1.0f) - centre);
}

TEST(MissionEconomyModels, NoMemoryLevelWithoutAModelOrWithoutOneInTheModel) {
  // This entity has no model at all, while the one below has a model with a single visual level.
  const Ref<Entity> bare(new Entity(nullptr, nullptr, CreationRecord{}));
  EXPECT_EQ(MissionEconomyModels().Describe(*bare).memoryLevel, nullptr);
  const Ref<LODShape> model = Model(kModelWithoutMemory);
  ASSERT_TRUE(model);
  const Ref<Entity> plain(new Entity(model.Get(), nullptr, CreationRecord{}));
  EXPECT_EQ(MissionEconomyModels().Describe(*plain).memoryLevel, nullptr);
}

}  // namespace
}  // namespace vorn::test
