/*
 * Draws the name of a data file in use around a position. One random number picks the kind of
 * source, and the helper for that kind draws further numbers from the same generator. Models lead
 * to PickRandomModelFile, which gives the model's own name or goes on to PickRandomTextureFile for
 * a texture of one level. File names pass through Named before they are returned, and an attempt
 * may well end without one. World supplies the landscape, vehicles and view distance, and
 * WorldCheckFilePicker turns a missing result into an empty string.
 */
#include "world/data_file_sampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "banks/bank_registry.h"
#include "core/math/grid_rect.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "landscape/object_list_ref.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "textures/texture.h"
#include "world/entity_lists.h"
#include "world/world.h"

namespace {
namespace data_file_sampling {

constexpr int kTries = 10;
constexpr int kModelTries = 3;
// Objects smaller than this from corner to corner are not asked about.
constexpr float kSmallestObjectDiagonal = 10.0f;

// rint(random x count - 0.5) clamped to 0..count-1.
int RandomIndex(RandomGenerator& random, int count) {
  // With count 4, a draw of 0.6 gives 1.9 and so index 2, and a draw of 0.1 gives -0.1 and so 0. A
  // count of 0 also gives 0, which is no valid index, so callers test for an empty list first.
  const int index = static_cast<int>(std::rint(random.RandomFloat() * static_cast<float>(count) - 0.5f));
  return std::clamp(index, 0, std::max(count - 1, 0));
}

// A null or empty name, or one that begins with '#', counts as no file.
std::optional<std::string> Named(const char* name) {
  if (name == nullptr || name[0] == 0 || name[0] == '#') return std::nullopt;
  return std::string(name);
}

// A point around the position: a direction over half a turn and a distance
// spread by the tangent, which reaches the other half circle when negative.
Vector3 RandomPointAround(const Vector3& position, float scale, RandomGenerator& random) {
  const float angle = random.RandomFloat() * std::numbers::pi_v<float>;
  // A draw of 0.75 gives a distance of one scale and 0.25 gives minus one scale, so draws between
  // them stay within the scale. Draws near 0 or 1 land very far away, which is why the callers
  // must test the point against the map.
  const float distance = std::tan((random.RandomFloat() - 0.5f) * std::numbers::pi_v<float>) * scale;
  return Vector3(position.x + std::sin(angle) * distance, position.y, position.z + std::cos(angle) * distance);
}

std::optional<std::string> TerrainTextureAround(const Landscape& landscape, const Vector3& position, float scale,
                                                RandomGenerator& random) {
  const Vector3 point = RandomPointAround(position, scale, random);
  const Scenery& scenery = landscape.GetScenery();
  if (!(scenery._terrainGrid > 0.0f) || scenery._terrainRange <= 0) return std::nullopt;
  const float fx = std::floor(point.x / scenery._terrainGrid);
  const float fz = std::floor(point.z / scenery._terrainGrid);
  // The floats are tested before the cast to int, because a far point may not fit an int. The
  // negated form also refuses values that are not numbers.
  if (!(fx >= 0.0f && fz >= 0.0f && fx < scenery._terrainRange && fz < scenery._terrainRange)) return std::nullopt;
  const size_t index = scenery._texIndex.Get(static_cast<int>(fx), static_cast<int>(fz));
  if (index >= scenery._textures.size()) return std::nullopt;
  return PickRandomTextureFile(scenery._textures[index].surface.Get(), random);
}

std::optional<std::string> VehicleModel(const EntitiesDistributed* vehicles, RandomGenerator& random) {
  if (vehicles == nullptr) return std::nullopt;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // The list is drawn first and the entity second, so an entity in a short list comes up more
    // often than one in a long list. An empty list, a null entity or a model without a usable name
    // each cost one try.
    const EntityList& list = (*vehicles)[RandomIndex(random, EntitiesDistributed::kLists)];
    if (list.Size() == 0) continue;
    const Entity* const entity = list[RandomIndex(random, list.Size())];
    if (entity == nullptr) continue;
    if (std::optional<std::string> name = PickRandomModelFile(*entity, random)) return name;
  }
  return std::nullopt;
}

bool IsBigObject(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return false;
  // The box is measured in model space, so the object's scale is applied: a box of 3 by 4 by 12
  // has a diagonal of 13, but at scale 0.5 it counts as 6.5 and is too small.
  const float diagonal = (shape->minMax[1] - shape->minMax[0]).Size() * object.GetVisualState().Scale();
  return diagonal >= kSmallestObjectDiagonal;
}

std::optional<std::string> ObjectModelAround(Landscape& landscape, const Vector3& position, float scale,
                                             RandomGenerator& random) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const Vector3 point = RandomPointAround(position, scale, random);
    const GridRect cell = landscape.ObjectGridRangeAround(point, 0.0f);
    const bool inside = point.x >= 0.0f && point.z >= 0.0f &&
                        point.x < static_cast<float>(landscape.GetScenery()._landRange) *
                                      landscape.GetScenery()._landGrid &&
                        point.z < static_cast<float>(landscape.GetScenery()._landRange) *
                                      landscape.GetScenery()._landGrid;
    if (!inside || cell.Empty()) continue;
    // A check never loads a cell: a player near the point has it loaded.
    const ObjectListRef list = landscape.UseObjects(cell.xBeg, cell.zBeg, 2);
    if (list.IsNull() || list->Empty()) continue;
    const int count = static_cast<int>(list->Size());
    // Truncation gives each object an equal share; the minimum catches a product that reaches
    // count itself, which would be one past the end.
    const int index = std::min(static_cast<int>(random.RandomFloat() * static_cast<float>(count)), count - 1);
    const Object& object = *list->At(static_cast<size_t>(index));
    if (object.IsKindOf(NetworkObjectKind::EntityAI) || !IsBigObject(object)) continue;
    if (std::optional<std::string> name = PickRandomModelFile(object, random)) return name;
  }
  return std::nullopt;
}

}  // namespace data_file_sampling
}  // namespace

std::optional<std::string> PickRandomTextureFile(const Texture* texture, RandomGenerator& random) {
  if (texture == nullptr) return std::nullopt;
  // The textures here keep no list of their source files: the only source
  // index names the texture's own file.
  constexpr int kSources = 0;
  // With no listed sources there are two outcomes: a draw of 0.3 gives 0.1 and index 0, which
  // means no file, and a draw of 0.8 gives 1.1 and index 1, the texture's own name.
  const int index = std::clamp(
      static_cast<int>(std::rint(random.RandomFloat() * static_cast<float>(kSources + 2) - 0.5f)), 0, kSources + 1);
  if (index <= kSources) return std::nullopt;
  return data_file_sampling::Named(texture->GetName().CStr());
}

std::optional<std::string> PickRandomModelFile(const Object& object, RandomGenerator& random) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return std::nullopt;
  const std::optional<std::string> modelName = data_file_sampling::Named(shape->name.CStr());
  const int levels = shape->LevelCount();
  // The indexes past the last level stand for the model file itself. Four levels give 6.7, rounded
  // to 7 choices: 0 to 3 are levels and 4 to 6 the model. With no levels there are 2 choices and
  // both give the model.
  const int choices = static_cast<int>(std::rint(static_cast<float>(levels) * 1.3f + 1.5f));
  for (int attempt = 0; attempt < data_file_sampling::kModelTries; ++attempt) {
    const int level = data_file_sampling::RandomIndex(random, choices);
    if (level >= levels) return modelName;
    const Shape* const levelShape = shape->LevelShape(level);
    // A level without textures ends the search with no name; only a null texture entry leads to
    // another try, and after three of those the model's name is used.
    if (levelShape == nullptr || levelShape->textures.Size() == 0) return std::nullopt;
    const Texture* const texture =
        levelShape->textures[data_file_sampling::RandomIndex(random, levelShape->textures.Size())].Get();
    // The second draw would pick the entry's material; the levels keep no
    // materials beside their textures, so it decides nothing.
    (void)random.RandomFloat();
    if (texture != nullptr) return PickRandomTextureFile(texture, random);
  }
  return modelName;
}

std::optional<std::string> PickRandomDataFile(Landscape* landscape, const EntitiesDistributed* vehicles,
                                              const Vector3& position, float viewDistance, RandomGenerator& random) {
  using namespace data_file_sampling;
  if (landscape == nullptr) return std::nullopt;
  const float scale = viewDistance * 0.5f;
  const float source = random.RandomFloat();
  // The limits give the terrain 5 percent of the draws, vehicles 5, objects 87 and the world file
  // the last 3. Only the vehicle case falls back to the world file; the terrain and object cases
  // may end with nothing.
  if (source < 0.05f) return TerrainTextureAround(*landscape, position, scale, random);
  if (source < 0.1f) {
    if (std::optional<std::string> name = VehicleModel(vehicles, random)) return name;
    return Named(landscape->WorldFileName().c_str());
  }
  if (source < 0.97f) return ObjectModelAround(*landscape, position, scale, random);
  return Named(landscape->WorldFileName().c_str());
}

std::optional<std::string> World::PickRandomDataFile(const Vector3& position) const {
  float viewDistance = 0.0f;
  float terrainGrid = 0.0f;
  GetViewDistance(viewDistance, terrainGrid, mode_, false);
  // The leading :: is needed, as the member function of the same name hides the free one. Each
  // call advances the global generator.
  return ::PickRandomDataFile(landscape_, &_vehicles, position, viewDistance, GlobalRandomGenerator());
}

std::string WorldCheckFilePicker::RandomFileNear(const Vector3& centre) {
  const World* const world = GetWorld();
  if (world == nullptr) return {};
  // No world and no file found look the same to the caller: an empty string.
  return world->PickRandomDataFile(centre).value_or(std::string());
}

std::string WorldCheckFilePicker::BankPrefixOf(const std::string& file) {
  const QFBank* const bank = FindBankByPrefix(file.c_str());
  return bank != nullptr ? std::string(bank->GetPrefix().CStr()) : std::string();
}
