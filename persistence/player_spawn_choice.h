#pragma once
// The choice of a new character's spawn point: the spawn sets (the
// mission's own, filled on first use from its cache or by the generator,
// and the sets loaded from files by name), an area drawn at random and,
// in it, a point that scores well against the infected, players and
// structures around.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/random/random_generator.h"
#include "economy/quad_grid_sampling.h"
#include "network/server/spawn_picker.h"
#include "persistence/player_spawn_set.h"
#include "persistence/player_spawn_world.h"

// One point being chosen and its scores against the surroundings.
struct SpawnChoiceCandidate {
  Vector3 position;
  float finalScore = 0.0f;
  float storedScore = 0.0f;
  float infectedDistance = 0.0f;
  float playerDistance = 0.0f;
  float structureDistance = 0.0f;
  float infectedScore = 0.0f;
  float playerScore = 0.0f;
  float structureScore = 0.0f;
};

// Scores each candidate against the nearest box of each kind.
void ScoreAgainstObjects(std::vector<SpawnChoiceCandidate>& candidates, const NearObj& objects,
                         const PlayerSpawnParams& params);
// Sorts the candidates by final score, ascending, and answers the chosen
// position in that order: the best of three or fewer, else one drawn at or
// above the last score below the scores' RMS. Candidates must not be empty.
size_t ChooseScoredCandidate(std::vector<SpawnChoiceCandidate>& candidates, RandomGenerator& random);

// The point of the area that scores best against the objects around its
// centre; false for an area without points. out's y is 0.
bool PickPointFromArea(const PlayerSpawnArea& area, const PlayerSpawnParams& params,
                       Vector3& out, const IPlayerSpawnWorld& world, RandomGenerator& random);

// Appends and generates one area per origin in the set, then saves the set
// as the mission's cache; the save's result.
bool GenerateAreasFromOrigins(const SpawnGeneratorParams& params,
                              const std::vector<GroundCorner>& origins, PlayerSpawnSet& set,
                              const IPlayerSpawnWorld& world = ThePlayerSpawnWorld());

// A dead character's new place: the candidates of the rectangle of the
// grid's width and height centred on the death position (at most 1,024,
// filtered and scored as the generator does), scored against the objects
// found over it with the infected and player distances and the
// generator's structure distances; false when no candidate survives.
// out's y is 0.
bool ChooseRespawnPoint(const SpawnGeneratorParams& generator, float minInfected,
                        float maxInfected, float minPlayer, float maxPlayer,
                        const Vector3& death, Vector3& out, const IPlayerSpawnWorld& world,
                        RandomGenerator& random);

// Whether a script's name for a spawn table may become a file of the
// mission folder: letters, digits, "_", "." and "-", not "." or "..".
bool IsSafeSpawnTableName(std::string_view name);
// Generates one area per quadrilateral into a set with the default spawn
// parameters and writes it to the mission folder under the name; false,
// with a line, for a name that is not safe or a mission without a folder.
bool WriteGeneratedSpawnTable(const std::vector<GroundQuad>& quads,
                              const SpawnGeneratorParams& params, std::string_view name,
                              const IPlayerSpawnWorld& world = ThePlayerSpawnWorld());

class PlayerSpawnPoints {
 public:
  // Whether the storage back end has finished its start-up (offline
  // included); then the mission's own set serves every call.
  using StorageReady = std::function<bool()>;

  // Null arguments take the installed world, the program's generator and
  // the hive's readiness.
  explicit PlayerSpawnPoints(const IPlayerSpawnWorld* world = nullptr,
                             RandomGenerator* random = nullptr, StorageReady ready = {});

  bool ChoosePlayerSpawnPoint(const std::string& fileName, const PlayerSpawnParams& params,
                              Vector3& out);

  PlayerSpawnSet& MissionSet() { return missionSet_; }

 private:
  // Loads or generates the mission's set; false when neither could be done.
  bool FillMissionSet();
  bool GenerateFromConfig(const std::string& configPath);
  PlayerSpawnSet& SetNamed(const std::string& fileName);
  const IPlayerSpawnWorld& World() const;

  const IPlayerSpawnWorld* world_;
  RandomGenerator* random_;
  StorageReady ready_;
  PlayerSpawnSet missionSet_;
  // Sets stay where they are while others are added.
  std::deque<PlayerSpawnSet> namedSets_;
};

// The process's spawn points.
PlayerSpawnPoints& ThePlayerSpawnPoints();

// The network server's spawn picker over the process's spawn points: the
// origin, with one line, when no point is found.
class PlayerSpawnPicker final : public ISpawnPicker {
 public:
  explicit PlayerSpawnPicker(PlayerSpawnPoints& points) : points_(points) {}
  Vector3 PickPlayerSpawnPoint(const std::string& fileName,
                               const std::array<float, 9>& parameters) override;

 private:
  PlayerSpawnPoints& points_;
};
