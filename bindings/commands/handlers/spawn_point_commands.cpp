/*
 * Reads the arguments of two spawn commands, each an array holding two arrays, and turns their
 * numbers into the same generator parameters. One command writes a spawn table for a list of
 * areas, the other chooses a respawn point for a death position. A parameter list of the wrong
 * size reports an error but the command goes on with defaults, while a wrong element type or a
 * malformed position ends it.
 */
#include "bindings/commands/handlers/spawn_point_commands.h"

#include <array>
#include <string>
#include <vector>

#include "core/random/random_generator.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "persistence/player_spawn_choice.h"

namespace {

constexpr const char* kDefaultTableName = "spawnpoints.table";

// The respawn's defaults: the generator's nine, then the infected and
// player distances.
constexpr std::array<float, 13> kRespawnDefaults{0.2f,       30.0f,  30.0f,  10.0f,  40.0f,
                                                 3.0f,       10.0f,  -0.785398f, 0.785398f,
                                                 100.0f,     250.0f, 100.0f, 250.0f};

// The two arrays of the argument, or null after the error.
const GameArrayType* TwoArrays(GameState& state, const GameValue& argument) {
  if (!CheckType(state, argument, GameArray)) return nullptr;
  const GameArrayType& array = argument.GetArray();
  // The size is tested first, so both elements exist when their types are checked.
  if (!CheckArraySize(state, array, 2) || !CheckType(state, array[0], GameArray) ||
      !CheckType(state, array[1], GameArray)) {
    return nullptr;
  }
  return &array;
}

// Reads count numbers from the array starting at first; false after the
// type error of the first that is no number.
bool ReadNumbers(GameState& state, const GameArrayType& array, int first, float* out, int count) {
  // The caller must have checked that the array holds first + count elements. After a failure out
  // may be partly filled.
  for (int i = 0; i < count; ++i) {
    if (!CheckType(state, array[first + i], GameScalar)) return false;
    out[i] = array[first + i].GetScalar();
  }
  return true;
}

// Takes nine numbers in the order of the struct's fields; further values behind them are ignored.
SpawnGeneratorParams GeneratorParams(const float* v) {
  return SpawnGeneratorParams{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

// A script position [x, north, height] as a corner.
bool ReadCorner(GameState& state, const GameValue& value, GroundCorner& corner) {
  if (!CheckType(state, value, GameArray)) return false;
  const GameArrayType& position = value.GetArray();
  float xyz[3];
  if (!CheckArraySize(state, position, 3) || !ReadNumbers(state, position, 0, xyz, 3)) return false;
  // The height must be a number but is then dropped: [100, 200, 5] becomes the corner 100, 200.
  corner = GroundCorner{xyz[0], xyz[1]};
  return true;
}

bool ReadArea(GameState& state, const GameValue& value, const SpawnGeneratorParams& params,
              GroundQuad& quad) {
  if (!CheckType(state, value, GameArray)) return false;
  const GameArrayType& area = value.GetArray();
  // Three elements are one position, and the rectangle's size comes from the parameters. The third
  // element is not read, not even for its type.
  if (area.Size() == 3) {
    float origin[2];
    if (!ReadNumbers(state, area, 0, origin, 2)) return false;
    quad = GroundRectangle(origin[0], origin[1], params.gridWidth, params.gridHeight);
    return true;
  }
  // Four elements are four positions, one for each corner, and the grid size plays no part in the
  // shape.
  if (area.Size() == 4) {
    for (int i = 0; i < 4; ++i) {
      if (!ReadCorner(state, area[i], quad[static_cast<size_t>(i)])) return false;
    }
    return true;
  }
  // Neither size matched, so this call is made for its error alone, which names 3 as the expected
  // size.
  CheckArraySize(state, area, 3);
  return false;
}

}  // namespace

GameValue GenerateSpawnPoints(GameState* state, const GameValue& argument) {
  const GameArrayType* arrays = TwoArrays(*state, argument);
  if (arrays == nullptr) return {};
  const GameArrayType& parameters = (*arrays)[1].GetArray();
  std::string name = kDefaultTableName;
  SpawnGeneratorParams params;
  // Ten elements are the table's name and nine numbers, which is why reading starts at index 1.
  // These come before the areas because a rectangle needs the grid size.
  if (parameters.Size() == 10) {
    if (!CheckType(*state, parameters[0], GameString)) return {};
    float values[9];
    if (!ReadNumbers(*state, parameters, 1, values, 9)) return {};
    name = parameters[0].GetString().CStr();
    params = GeneratorParams(values);
  } else {
    CheckArraySize(*state, parameters, 10);
  }
  const GameArrayType& areas = (*arrays)[0].GetArray();
  if (areas.Size() == 0) {
    // An empty list cannot pass a check for one element, so this reports the error, and no table
    // is written.
    CheckArraySize(*state, areas, 1);
    return {};
  }
  std::vector<GroundQuad> quads(static_cast<size_t>(areas.Size()));
  for (int i = 0; i < areas.Size(); ++i) {
    // One bad area ends the command before the write, so a table is not made from part of the
    // list.
    if (!ReadArea(*state, areas[i], params, quads[static_cast<size_t>(i)])) return {};
  }
  WriteGeneratedSpawnTable(quads, params, name);
  return {};
}

GameValue RespawnDeadNPC(GameState* state, const GameValue& argument) {
  const GameArrayType* arrays = TwoArrays(*state, argument);
  if (arrays == nullptr) return {};
  const GameArrayType& position = (*arrays)[0].GetArray();
  float death[3];
  if (!CheckArraySize(*state, position, 3) || !ReadNumbers(*state, position, 0, death, 3)) return {};
  const GameArrayType& parameters = (*arrays)[1].GetArray();
  // Starts from the defaults, which stay in use unless exactly 13 numbers are given: nine for the
  // generator, then four distances at indices 9 to 12.
  std::array<float, 13> values = kRespawnDefaults;
  if (parameters.Size() == 13) {
    if (!ReadNumbers(*state, parameters, 0, values.data(), 13)) return {};
  } else {
    CheckArraySize(*state, parameters, 13);
  }
  // The script's order of coordinates is converted here, and ScriptPosition converts the answer
  // back.
  const Vector3 deathPoint = EnginePoint(death[0], death[1], death[2]);
  Vector3 chosen;
  if (!ChooseRespawnPoint(GeneratorParams(values.data()), values[9], values[10], values[11],
                          values[12], deathPoint, chosen, ThePlayerSpawnWorld(),
                          GlobalRandomGenerator())) {
    // With no point chosen the answer is the place of death, so a script gets a position even
    // then; malformed input gives an empty value instead.
    return ScriptPosition(deathPoint);
  }
  return ScriptPosition(chosen);
}
