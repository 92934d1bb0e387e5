/*
 * Finds where a character appears, either from prepared spawn areas or around a place of death.
 * ChoosePlayerSpawnPoint picks a set, the mission's own once storage is ready and a named file's
 * set before that, and tries its areas in random order until one yields a point. Both routes end
 * in the same two steps: ScoreAgainstObjects rates the candidates against their surroundings, then
 * ChooseScoredCandidate sorts them and draws one of the better ones. The mission set is filled
 * lazily and kept in memory, as are the named sets.
 */
#include "persistence/player_spawn_choice.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/diagnostics.h"
#include "economy/mission_paths.h"
#include "persistence/hive.h"
#include "persistence/player_spawn_config.h"
#include "persistence/player_spawn_file.h"
#include "persistence/player_spawn_generator.h"

namespace {

// A whole number drawn uniformly from 0 to last.
size_t DrawUpTo(RandomGenerator& random, size_t last) {
  // With last = 3, a random 0.6 gives 0.6 * 4 = 2.4 and so 2. The cap below catches a product that
  // reaches last + 1, by a random value of 1 or by rounding.
  const size_t drawn = static_cast<size_t>(random.RandomFloat() * static_cast<float>(last + 1));
  return std::min(drawn, last);
}

size_t PointCount(const PlayerSpawnSet& set) {
  size_t points = 0;
  for (const PlayerSpawnArea& area : set.areas) points += area.points.size();
  return points;
}

}  // namespace

// The caller fills in position and storedScore beforehand; the other fields are overwritten here.
void ScoreAgainstObjects(std::vector<SpawnChoiceCandidate>& candidates, const NearObj& objects,
                         const PlayerSpawnParams& p) {
  const float weights = p[6] + p[7] + p[8] + 1.0f;
  for (SpawnChoiceCandidate& candidate : candidates) {
    candidate.infectedDistance =
        objects.NearestDistance(SpawnObjectKind::kInfected, candidate.position);
    candidate.playerDistance = objects.NearestDistance(SpawnObjectKind::kPlayer, candidate.position);
    candidate.structureDistance =
        objects.NearestDistance(SpawnObjectKind::kStructure, candidate.position);
    // The parameters hold the distance limits in pairs: 0 and 1 for infected, 2 and 3 for players,
    // 4 and 5 for structures.
    candidate.infectedScore = SpawnRamp(candidate.infectedDistance, p[0], p[1]);
    candidate.playerScore = SpawnRamp(candidate.playerDistance, p[2], p[3]);
    candidate.structureScore = SpawnRamp(candidate.structureDistance, p[4], p[5]);
    candidate.finalScore = (candidate.infectedScore + candidate.playerScore +
                            candidate.structureScore + candidate.storedScore) /
                           weights;
  }
}

size_t ChooseScoredCandidate(std::vector<SpawnChoiceCandidate>& candidates, RandomGenerator& random) {
  std::sort(candidates.begin(), candidates.end(),
            [](const SpawnChoiceCandidate& a, const SpawnChoiceCandidate& b) {
              return a.finalScore < b.finalScore;
            });
  const size_t count = candidates.size();
  // Needs at least one candidate, or the subtraction wraps round; both callers in this file return
  // early when they have none.
  const size_t last = count - 1;
  if (count <= 3) return last;
  double sum = 0.0;
  for (const SpawnChoiceCandidate& candidate : candidates) {
    sum += static_cast<double>(candidate.finalScore) * candidate.finalScore;
  }
  // Scores of 0.1, 0.2, 0.3 and 0.4 have squares that sum to 0.30; a quarter of that is 0.075 and
  // its root about 0.274.
  const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
  // Stays at the best candidate when no score lies below the RMS, which leaves the draw a single
  // choice. In the example above the scan from the top stops at 0.2, so below is 1 and the draw is
  // among the upper three.
  size_t below = last;
  for (size_t i = count; i-- > 0;) {
    if (candidates[i].finalScore < rms) {
      below = i;
      break;
    }
  }
  const float r = random.RandomFloat();
  // Taking off a half before rounding gives each position an equal share of the range. With 3
  // positions and r = 0.5, 1.5 - 0.5 = 1, which is the position after below.
  const float offset = std::nearbyint(r * static_cast<float>(count - below) - 0.5f);
  const double chosen = static_cast<double>(below) + static_cast<double>(offset);
  // Rounding at the ends of the range must not lead outside the sorted list.
  return static_cast<size_t>(std::clamp(chosen, static_cast<double>(below), static_cast<double>(last)));
}

bool PickPointFromArea(const PlayerSpawnArea& area, const PlayerSpawnParams& params,
                       Vector3& out, const IPlayerSpawnWorld& world, RandomGenerator& random) {
  if (area.points.empty()) return false;
  std::vector<SpawnChoiceCandidate> candidates(area.points.size());
  Vector3 centre{0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < area.points.size(); ++i) {
    candidates[i].position = area.points[i];
    // The area may hold fewer scores than points; a point without one counts as 0.
    candidates[i].storedScore = i < area.scores.size() ? area.scores[i] : 0.0f;
    centre += area.points[i];
  }
  centre *= 1.0f / static_cast<float>(area.points.size());
  NearObj objects;
  // One sphere around the mean of the points serves the whole area and all three kinds of object.
  // Its radius is the infected's upper distance limit.
  world.CollectInSphere(centre, params[1], objects);
  ScoreAgainstObjects(candidates, objects, params);
  // The index belongs to the sorted candidates, no longer to area.points, so the position has to
  // be read from the candidate.
  const SpawnChoiceCandidate& chosen = candidates[ChooseScoredCandidate(candidates, random)];
  out = Vector3{chosen.position.x, 0.0f, chosen.position.z};
  return true;
}

bool GenerateAreasFromOrigins(const SpawnGeneratorParams& params,
                              const std::vector<GroundCorner>& origins, PlayerSpawnSet& set,
                              const IPlayerSpawnWorld& world) {
  GenerateAreasIntoSet(params, origins, set, world);
  // The areas are already in the set at this point, so false speaks only of the cache file, not of
  // the generation.
  return SavePlayerSpawnCache(set);
}

bool ChooseRespawnPoint(const SpawnGeneratorParams& generator, float minInfected,
                        float maxInfected, float minPlayer, float maxPlayer,
                        const Vector3& death, Vector3& out, const IPlayerSpawnWorld& world,
                        RandomGenerator& random) {
  constexpr int kMaxRespawnCandidates = 1024;
  // The rectangle starts half its size before the death position: for a width of 200 and a death
  // at x = 1000 it runs from x = 900.
  const GroundQuad quad =
      GroundRectangle(death.x - generator.gridWidth / 2.0f, death.z - generator.gridHeight / 2.0f,
                      generator.gridWidth, generator.gridHeight);
  NearObj objects;
  // The objects gathered during this scoring are used again below to rate the candidates that were
  // kept.
  const std::vector<SpawnCandidate> kept =
      ScoreSpawnCandidates(generator, quad, kMaxRespawnCandidates, world, objects);
  if (kept.empty()) return false;
  std::vector<SpawnChoiceCandidate> candidates(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    candidates[i].position = kept[i].position;
    candidates[i].storedScore = kept[i].totalScore;
  }
  // The order is the one ScoreAgainstObjects indexes by. The last three values, with the 1 it
  // adds, make its divisor 2 + 2 + 1 + 1 = 6.
  const PlayerSpawnParams params{minInfected,
                                 maxInfected,
                                 minPlayer,
                                 maxPlayer,
                                 generator.minStructureDistance,
                                 generator.maxStructureDistance,
                                 2.0f,
                                 2.0f,
                                 1.0f};
  ScoreAgainstObjects(candidates, objects, params);
  const SpawnChoiceCandidate& chosen = candidates[ChooseScoredCandidate(candidates, random)];
  out = Vector3{chosen.position.x, 0.0f, chosen.position.z};
  return true;
}

bool IsSafeSpawnTableName(std::string_view name) {
  // The two directory names are refused by themselves because the character test below would let
  // their dots through.
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    if (!safe) return false;
  }
  return true;
}

bool WriteGeneratedSpawnTable(const std::vector<GroundQuad>& quads,
                              const SpawnGeneratorParams& params, std::string_view name,
                              const IPlayerSpawnWorld& world) {
  // A string_view need not end in a null character, which the %s in the log lines requires.
  const std::string text(name);
  if (!IsSafeSpawnTableName(name)) {
    LstF("generateSpawnPoints: the file name \"%s\" is refused: only letters, digits, \"_\", "
         "\".\" and \"-\" make a file of the mission folder",
         text.c_str());
    return false;
  }
  const MissionFileRecord target = OpenMissionFile(name, true);
  if (!target.found) {
    LstF("generateSpawnPoints: there is no mission folder to write \"%s\" into", text.c_str());
    return false;
  }
  PlayerSpawnSet set;
  for (const GroundQuad& quad : quads) {
    set.areas.emplace_back();
    GeneratePlayerSpawnArea(params, quad, set.areas.back(), world);
  }
  return WritePlayerSpawnFile(set, target.path);
}

PlayerSpawnPoints::PlayerSpawnPoints(const IPlayerSpawnWorld* world, RandomGenerator* random,
                                     StorageReady ready)
    : world_(world), random_(random), ready_(std::move(ready)) {
  // The hive is asked again at each call, so one object sees the change from not ready to ready.
  if (!ready_) ready_ = [] { return GetHive().IsReady(); };
}

const IPlayerSpawnWorld& PlayerSpawnPoints::World() const {
  // Looked up at each use rather than stored, so the installed world is the one in place at that
  // moment.
  return world_ ? *world_ : ThePlayerSpawnWorld();
}

bool PlayerSpawnPoints::GenerateFromConfig(const std::string& configPath) {
  SpawnGeneratorParams generator;
  std::vector<GroundCorner> origins;
  // A refused configuration leaves missionSet_ untouched.
  if (!LoadPlayerSpawnConfig(configPath, missionSet_, generator, origins)) return false;
  const bool saved = GenerateAreasFromOrigins(generator, origins, missionSet_, World());
  LstF("Player spawn areas generated from %s: %zu areas, %zu points%s", configPath.c_str(),
       missionSet_.areas.size(), PointCount(missionSet_),
       saved ? "" : " (the cache could not be saved)");
  // A cache that could not be saved is only logged: the generated areas are in memory and serve
  // this run.
  return true;
}

// When the mission has a configuration, the cache is used only if it is not older and yields
// areas; otherwise the areas are generated anew. Without one the cache is tried first, by its
// mission-relative path, and generation last.
bool PlayerSpawnPoints::FillMissionSet() {
  const MissionFileRecord config = OpenMissionFile(kPlayerSpawnConfigFile, false);
  if (config.found) {
    const MissionFileRecord cache = MissionFileInfo(kPlayerSpawnCacheFile);
    // Equal stamps count as up to date; only a configuration newer than the cache forces a new
    // generation.
    if (cache.found && !(config.stamp > cache.stamp)) {
      LoadPlayerSpawnFile(missionSet_, cache.path);
      LstF("Player spawn areas loaded from %s: %zu areas, %zu points", cache.path.c_str(),
           missionSet_.areas.size(), PointCount(missionSet_));
      // A refused cache (another version, a damaged file) would otherwise
      // keep every new character at the origin until someone deletes it.
      if (!missionSet_.areas.empty()) return true;
    }
    return GenerateFromConfig(config.path);
  }
  if (LoadPlayerSpawnFile(missionSet_, MissionRelativePath(kPlayerSpawnCacheFile))) return true;
  return GenerateFromConfig(config.path);
}

PlayerSpawnSet& PlayerSpawnPoints::SetNamed(const std::string& fileName) {
  for (PlayerSpawnSet& set : namedSets_) {
    if (set.fileName == fileName) return set;
  }
  PlayerSpawnSet& set = namedSets_.emplace_back();
  // Such files are what "generateSpawnPoints" writes into the mission
  // folder; a name that could leave it finds nothing there.
  const MissionFileRecord file = OpenMissionFile(fileName, false);
  LoadPlayerSpawnFile(set, file.found ? file.path : fileName);
  // Set after a failed load too, so the next call for this name finds the empty set and does not
  // read the file again.
  set.fileName = fileName;
  return set;
}

bool PlayerSpawnPoints::ChoosePlayerSpawnPoint(const std::string& fileName,
                                               const PlayerSpawnParams& params, Vector3& out) {
  PlayerSpawnSet* set = nullptr;
  if (ready_()) {
    // As long as the set has no areas, each call tries again to fill it. fileName plays no part in
    // this branch.
    if (missionSet_.areas.empty() && !FillMissionSet()) return false;
    set = &missionSet_;
  } else {
    set = &SetNamed(fileName);
  }
  if (set->areas.empty()) return false;
  RandomGenerator& random = random_ ? *random_ : GlobalRandomGenerator();
  std::vector<size_t> order(set->areas.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Shuffles all the areas instead of drawing one, so that an area without points can be passed
  // over for the next. Entry k changes places with one of 0 to k: for three areas, 2 * 3 = 6
  // orders.
  for (size_t k = 1; k < order.size(); ++k) std::swap(order[k], order[DrawUpTo(random, k)]);
  for (const size_t index : order) {
    // PickPointFromArea writes out only when it succeeds, so the areas passed over leave no trace
    // in it.
    if (PickPointFromArea(set->areas[index], params, out, World(), random)) return true;
  }
  return false;
}

PlayerSpawnPoints& ThePlayerSpawnPoints() {
  static PlayerSpawnPoints points;
  return points;
}

Vector3 PlayerSpawnPicker::PickPlayerSpawnPoint(const std::string& fileName,
                                                const std::array<float, 9>& parameters) {
  Vector3 position{0.0f, 0.0f, 0.0f};
  if (points_.ChoosePlayerSpawnPoint(fileName, parameters, position)) return position;
  LstF("No spawn point for a new character was found in \"%s\": the character starts at the "
       "origin",
       fileName.c_str());
  return Vector3{0.0f, 0.0f, 0.0f};
}
