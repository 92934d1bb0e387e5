/*
 * Answers script questions about a player's display and stores the display settings that scripts
 * change. The safe zone and resolution commands take a fresh ScreenMetrics snapshot of the drawing
 * engine on each call; the others go to the World, its scene, the landscape or the game globals,
 * where the values live. A missing engine, World or landscape gives a fallback answer or makes the
 * setter do nothing. Where a setter checks types, sizes or finiteness, it does so before it stores
 * anything, so a refused command leaves the earlier values whole.
 */
#include "bindings/commands/handlers/screen_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/difficulty.h"
#include "app/settings_file.h"
#include "core/diagnostics.h"
#include "engine/engine.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "network/manager/network_manager.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace {

// Handed to scripts as the sixth element of GetResolution; no calculation here uses it.
constexpr float kInterfaceScale = 0.85f;
constexpr float kShadowDistanceCap = 4000.0f;
constexpr float kShadowDistanceMin = 1.0f;
constexpr float kShadowDistanceMax = 2000.0f;
// Raises the answer of GetShadowDistance only; the stored distance may be as low as
// kShadowDistanceMin.
constexpr float kShadowDistanceAnswerMin = 100.0f;
constexpr float kBlendDistanceMax = 1000.0f;

// The interface's size in pixels on the drawing engine's screen.
struct ScreenMetrics {
  // Stays false without a drawing engine, and every size is then zero, so it must be tested before
  // the sizes are used as divisors.
  bool present = false;
  float width = 0.0f;
  float height = 0.0f;
  float uiWidth = 0.0f;
  float uiHeight = 0.0f;
  UIAreaPreset area;
  bool threeScreens = false;
};

// Copies the engine's sizes at the time of the call. Nothing is cached, so a changed resolution
// shows in the next command.
ScreenMetrics Metrics() {
  ScreenMetrics metrics;
  const Engine* const engine = GetDrawingEngine();
  if (engine == nullptr) return metrics;
  metrics.present = true;
  metrics.width = static_cast<float>(engine->Width());
  metrics.height = static_cast<float>(engine->Height());
  metrics.area = engine->UIArea();
  metrics.uiWidth = static_cast<float>(engine->UIWidth());
  metrics.uiHeight = static_cast<float>(engine->UIHeight());
  metrics.threeScreens = engine->TripleHead();
  return metrics;
}

// The safe zone's horizontal offset and width across one screen; false
// without an interface width.
bool Horizontal(const ScreenMetrics& m, float& offset, float& width) {
  // Written as a negated comparison so that a NaN interface width is refused along with zero and
  // negative ones, before the divisions below.
  if (!m.present || !(m.uiWidth > 0.0f)) return false;
  // From 0, so that no margin reads 0 rather than -0.
  offset = 0.0f - m.area.left * m.width / m.uiWidth;
  // The full interface width counts as 1 and the margin is added on both sides. With width 1920,
  // uiWidth 1600 and left 0.1 the margin is 0.12, so the offset is -0.12 and the width 1.24, which
  // ends at 1.12.
  width = 2.0f * m.area.left * m.width / m.uiWidth + 1.0f;
  return true;
}

// The same calculation as Horizontal on the other axis, with the top margin used for both top and
// bottom. On failure the outputs keep what the caller put in them.
bool Vertical(const ScreenMetrics& m, float& offset, float& height) {
  if (!m.present || !(m.uiHeight > 0.0f)) return false;
  offset = 0.0f - m.area.top * m.height / m.uiHeight;
  height = 2.0f * m.area.top * m.height / m.uiHeight + 1.0f;
  return true;
}

// Refuses NaN and both infinities with GEN. Callers must return at once on false, before they
// store the value.
bool Finite(GameState& state, float value) {
  if (std::isfinite(value)) return true;
  state.SetError(EvalGen);
  return false;
}

Landscape* TheLandscape() { return CurrentLandscape(); }

// A number the landscape keeps, after the type check.
template <class Apply>
GameValue SetLandscapeNumber(GameState& state, const GameValue& value, Apply apply) {
  // The type is checked before the landscape is looked up, so a wrong operand reports its error
  // even when no landscape is loaded. A number without a landscape is dropped quietly.
  if (!CheckType(state, value, GameScalar)) return GameValue();
  if (Landscape* const landscape = TheLandscape()) apply(*landscape, value.GetScalar());
  return GameValue();
}

// Two numbers [a, b].
bool ReadPair(GameState& state, const GameValue& value, float& first, float& second) {
  // The size check must come before the indexing. Both outputs are written only after both
  // elements have passed, so a failure never leaves half a pair.
  const GameArrayType& items = value.GetArray();
  if (!CheckArraySize(state, items, 2)) return false;
  if (!CheckType(state, items[0], GameScalar) || !CheckType(state, items[1], GameScalar)) return false;
  first = items[0].GetScalar();
  second = items[1].GetScalar();
  return true;
}

// The value limited to low..high; NaN gives low.
float Limited(float value, float low, float high) { return !(value > low) ? low : std::min(value, high); }

// Needed for the z parts of the HUD movement borders, which the World keeps in radians and scripts
// see in degrees.
float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }

}  // namespace

// On three screens this is the left edge of the middle one, a third of the total width in from the
// left. With offset -1 and width 3 the answer is 0. It is -1 when the metrics are unusable.
GameValue SafeZoneX(GameState*) {
  const ScreenMetrics metrics = Metrics();
  float offset = 0.0f;
  float width = 0.0f;
  if (!Horizontal(metrics, offset, width)) return GameValue(-1.0f);
  return GameValue(metrics.threeScreens ? offset + width / 3.0f : offset);
}

// Must split the width exactly as SafeZoneX does, so that the two together describe the middle
// screen: a total of 3 gives 1.
GameValue SafeZoneW(GameState*) {
  const ScreenMetrics metrics = Metrics();
  float offset = 0.0f;
  float width = 0.0f;
  if (!Horizontal(metrics, offset, width)) return GameValue(-1.0f);
  return GameValue(metrics.threeScreens ? width / 3.0f : width);
}

// Ignores threeScreens, so the answer is the left edge across all the screens together.
GameValue SafeZoneXAbs(GameState*) {
  float offset = 0.0f;
  float width = 0.0f;
  return GameValue(Horizontal(Metrics(), offset, width) ? offset : -1.0f);
}

GameValue SafeZoneWAbs(GameState*) {
  float offset = 0.0f;
  float width = 0.0f;
  return GameValue(Horizontal(Metrics(), offset, width) ? width : -1.0f);
}

// The screens stand side by side, so the vertical pair has no three-screen case.
GameValue SafeZoneY(GameState*) {
  float offset = 0.0f;
  float height = 0.0f;
  return GameValue(Vertical(Metrics(), offset, height) ? offset : -1.0f);
}

GameValue SafeZoneH(GameState*) {
  float offset = 0.0f;
  float height = 0.0f;
  return GameValue(Vertical(Metrics(), offset, height) ? height : -1.0f);
}

GameValue GetResolution(GameState*) {
  const ScreenMetrics metrics = Metrics();
  GameArrayType values;
  const Engine* const engine = GetDrawingEngine();
  // The answer has six elements in either case, so a script can index it without testing the size.
  // Without an engine or a positive width all six are 0.
  if (engine == nullptr || !(metrics.uiWidth > 0.0f) || !(metrics.width > 0.0f)) {
    for (int i = 0; i < 6; ++i) values.Add(GameValue(0.0f));
    return GameValue(std::move(values));
  }
  float first = 0.0f;
  float second = 1.0f;
  // Both numbers start as a ratio of 0 to 1, and the engine overwrites them through the
  // references.
  engine->AspectPair(first, second);
  values.Add(GameValue(metrics.width));
  values.Add(GameValue(metrics.height));
  values.Add(GameValue(metrics.uiWidth));
  values.Add(GameValue(metrics.uiHeight));
  // The ratio is first over second, so 4 and 3 give about 1.333. The test keeps a zero second
  // number from dividing.
  values.Add(GameValue(second != 0.0f ? first / second : 0.0f));
  values.Add(GameValue(kInterfaceScale));
  return GameValue(std::move(values));
}

GameValue IsPipEnabled(GameState*) {
  const Engine* const engine = GetDrawingEngine();
  // The null test comes first and short-circuits, so a missing engine answers false.
  return GameValue(engine != nullptr && engine->IsPipEnabled());
}

GameValue Benchmark(GameState*) { return GameValue(TheEngineSettings().performance); }

GameValue CadetMode(GameState*) { return GameValue(TheDifficultySettings().GetShowCadetHints()); }

GameValue FreeLook(GameState*) {
  // The server's own client stands between a script and any local player.
  if (GetNetworkManager().Client() != nullptr) {
    LstF("Access to a local player not possible with client-server");
    return GameValue(false);
  }
  // No brain keeps a free-look state here.
  return GameValue(false);
}

GameValue ViewDistance(GameState*) {
  const World* const world = GetWorld();
  if (world == nullptr) return GameValue(0.0f);
  float distance = 0.0f;
  float grid = 0.0f;
  // The call fills two outputs; the grid is needed only to make the call and is not passed on to
  // the script.
  world->GetViewDistance(distance, grid, world->Mode(), false);
  return GameValue(distance);
}

GameValue SetViewDistanceCommand(GameState* state, const GameValue& distance) {
  const float value = distance.GetScalar();
  // The number is tested before the World is looked up, so a value that is not finite reports GEN
  // even when there is no World.
  if (!Finite(*state, value)) return GameValue();
  if (World* const world = GetWorld()) world->SetViewDistance(value);
  return GameValue();
}

GameValue SetObjectViewDistance(GameState* state, const GameValue& distance) {
  const float value = distance.GetScalar();
  if (!Finite(*state, value)) return GameValue();
  // Every slot gets the same distance, so the first one still equals the largest, as
  // SetObjectViewDistances also arranges. The scene gets its own copy and must be updated together
  // with the globals.
  TheGameGlobals().visibility.objectViewDistances.fill(value);
  TheWorldScene().SetPreferredObjectViewDistance(value);
  return GameValue();
}

GameValue SetObjectViewDistances(GameState* state, const GameValue& distances) {
  const GameArrayType& items = distances.GetArray();
  // Exactly three numbers are needed. All are type-checked and read into a local array, and the
  // finiteness loop follows, so one bad element leaves all four stored distances alone.
  if (!CheckArraySize(*state, items, 3)) return GameValue();
  float values[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (!CheckType(*state, items[i], GameScalar)) return GameValue();
    values[i] = items[i].GetScalar();
  }
  for (const float value : values) {
    if (!Finite(*state, value)) return GameValue();
  }
  // The script's three numbers go into slots 1 to 3, and slot 0 takes the largest of them. From
  // [500, 800, 300] the slots become 800, 500, 800, 300, and the scene's preferred distance
  // becomes 800.
  auto& stored = TheGameGlobals().visibility.objectViewDistances;
  stored[1] = values[0];
  stored[2] = values[1];
  stored[3] = values[2];
  stored[0] = std::max({values[0], values[1], values[2]});
  TheWorldScene().SetPreferredObjectViewDistance(stored[0]);
  return GameValue();
}

GameValue GetShadowDistance(GameState*, const GameValue&) {
  // A stored distance of 50 is answered as 100, so what a script reads back can differ from what
  // it set. Larger values come back unchanged.
  return GameValue(std::max(TheGameGlobals().visibility.shadowDistance, kShadowDistanceAnswerMin));
}

GameValue SetShadowDistance(GameState* state, const GameValue& distance) {
  // Any other type is ignored without an error, unlike in SetObjectViewDistances.
  if (distance.GetType() != GameScalar) return GameValue();
  float value = distance.GetScalar();
  if (!Finite(*state, value)) return GameValue();
  // Brings the value into 1 to 2000: 3000 is stored as 2000 and 0.5 as 1. The lower bound also
  // keeps the division below away from zero.
  value = Limited(std::min(value, kShadowDistanceCap), kShadowDistanceMin, kShadowDistanceMax);
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  visibility.shadowDistance = value;
  // The reciprocal is stored beside the distance, so the two must be changed together. A distance
  // of 200 gives 0.005.
  visibility.inverseShadowDistance = 1.0f / value;
  return GameValue();
}

GameValue SetTerrainGridCommand(GameState* state, const GameValue& grid) {
  const float value = grid.GetScalar();
  if (!Finite(*state, value)) return GameValue();
  if (World* const world = GetWorld()) world->SetTerrainGrid(value, true);
  return GameValue();
}

GameValue SetDesiredLuminanceCoef(GameState* state, const GameValue& coef) {
  return SetLandscapeNumber(*state, coef, [](Landscape& land, float v) { land.ScriptCoefficients().desiredLuminanceCoef = v; });
}

GameValue SetHDRLuminanceRectCoef(GameState* state, const GameValue& coef) {
  return SetLandscapeNumber(*state, coef, [](Landscape& land, float v) { land.ScriptCoefficients().hdrLuminanceRectCoef = v; });
}

GameValue SetHazeFogCoef(GameState* state, const GameValue& coef) {
  return SetLandscapeNumber(*state, coef, [](Landscape& land, float v) { land.SetHazeFogCoef(v); });
}

GameValue SetHazeDistCoef(GameState* state, const GameValue& coef) {
  return SetLandscapeNumber(*state, coef, [](Landscape& land, float v) { land.SetHazeDistCoef(v); });
}

GameValue SetDefaultHazeDistance(GameState*, const GameValue& distance) {
  TheWorldScene().SetDefaultHazeDistance(distance.GetScalar());
  return GameValue();
}

GameValue SetAperture(GameState*, const GameValue& aperture) {
  World* const world = GetWorld();
  if (world == nullptr) return GameValue();
  const float value = aperture.GetScalar();
  // The inverse square is stored, so an aperture of 2 becomes 0.25. Zero, negative numbers and NaN
  // fail the comparison and store -1, which no positive aperture can produce.
  world->ScriptView().aperture = value > 0.0f ? 1.0f / (value * value) : -1.0f;
  return GameValue();
}

GameValue SetDetailMapBlendPars(GameState* state, const GameValue& pars) {
  float full = 0.0f;
  float none = 0.0f;
  if (!ReadPair(*state, pars, full, none)) return GameValue();
  Landscape* const landscape = TheLandscape();
  if (landscape == nullptr) return GameValue();
  // The full distance is settled first because it is the lower bound for the other one. With [200,
  // 100] full stays 200 and none is raised to 200, so the pair stays in order.
  full = Limited(full, 0.0f, kBlendDistanceMax);
  none = std::min(std::max(none, full), kBlendDistanceMax);
  landscape->ScriptCoefficients().detailMapFull = full;
  landscape->ScriptCoefficients().detailMapNone = none;
  return GameValue();
}

GameValue SetSatNormalMapBlendPars(GameState* state, const GameValue& pars) {
  float start = 0.0f;
  float end = 0.0f;
  if (!ReadPair(*state, pars, start, end)) return GameValue();
  Landscape* const landscape = TheLandscape();
  if (landscape == nullptr) return GameValue();
  // Here the end is settled first and the start is cut back to it, the reverse of
  // SetDetailMapBlendPars. With [800, 300] both become 300.
  end = Limited(end, 0.0f, kBlendDistanceMax);
  start = std::min(std::max(start, 0.0f), end);
  landscape->ScriptCoefficients().satNormalStart = start;
  landscape->ScriptCoefficients().satNormalEnd = end;
  return GameValue();
}

GameValue ShowSubtitles(GameState*, const GameValue& show) {
  World* const world = GetWorld();
  if (world == nullptr) return GameValue(false);
  // Read before the new value overwrites it, so that a script can put the earlier setting back
  // later. Without a World the answer is false.
  const bool previous = world->ScriptView().subtitles;
  world->ScriptView().subtitles = show.GetBool();
  return GameValue(previous);
}

GameValue ForceMapCommand(GameState*, const GameValue& force) {
  if (World* const world = GetWorld()) world->SetForceMap(force.GetBool());
  return GameValue();
}

GameValue EnableEndDialog(GameState*) {
  // This command can only switch the dialog on; it takes no operand for switching it off.
  if (World* const world = GetWorld()) world->ScriptView().endDialog = true;
  return GameValue();
}

GameValue DisableUserInputCommand(GameState*, const GameValue& disable) {
  if (World* const world = GetWorld()) world->DisableUserInput(disable.GetBool());
  return GameValue();
}

// Only the operand is checked: an array of one or two strings. A wrong size reports DIM with the
// actual size and the upper limit, 2.
GameValue StartLoadingScreen(GameState* state, const GameValue& screen) {
  const GameArrayType& items = screen.GetArray();
  if (items.Size() < 1 || items.Size() > 2) {
    state->SetError(EvalDim, {items.Size(), 2});
    return GameValue();
  }
  // The second element is checked before the first, so when both have the wrong type the error is
  // about the second.
  if (items.Size() == 2 && !CheckType(*state, items[1], GameString)) return GameValue();
  if (!CheckType(*state, items[0], GameString)) return GameValue();
  // A server shows no loading screen.
  return GameValue();
}

GameValue EndLoadingScreen(GameState*) {
  // No loading screen is ever shown here to end.
  return GameValue();
}

GameValue ProgressLoadingScreen(GameState*, const GameValue&) {
  // Nor one to advance.
  return GameValue();
}

GameValue SetPiPEffect(GameState* state, const GameValue& target, const GameValue& effect) {
  if (!CheckType(*state, target, GameString) || !CheckType(*state, effect, GameArray)) return GameValue();
  const GameArrayType& items = effect.GetArray();
  World* const world = GetWorld();
  if (items.Size() == 0 || world == nullptr) return GameValue();
  // A negative index means that no render target has this name. The command then ends quietly,
  // before the effect itself is looked at.
  if (world->FindR2TSource(target.GetString().CStr()) < 0) return GameValue();
  const int32_t code = RoundToInt(items[0].GetScalar());
  // Effect 3 needs eight elements with arrays in the last three places. The size is compared
  // first, so the later indexes exist when they are read. An element of the wrong type reports DIM
  // as well.
  if (code == 3) {
    if (items.Size() != 8 || items[5].GetType() != GameArray || items[6].GetType() != GameArray ||
        items[7].GetType() != GameArray) {
      state->SetError(EvalDim, {items.Size(), 8});
      return GameValue();
    }
  } else if (code != 0 && code != 1 && code != 2 && code != 4) {
    LstF("Unrecognized pip effect");
    return GameValue();
  }
  // The server's render targets have no post-process to take the effect.
  return GameValue();
}

GameValue HUDMovementLevels(GameState*) {
  GameArrayType values;
  const World* const world = GetWorld();
  if (world == nullptr) return GameValue(std::move(values));
  // The order is minimum then maximum for x, y and z, the order in which SetHUDMovementLevels
  // takes them, so an answer can be handed straight back as its operand. Without a World the array
  // is empty.
  const Vector3& low = world->MoveMinBorders();
  const Vector3& high = world->MoveMaxBorders();
  values.Add(GameValue(low.x));
  values.Add(GameValue(high.x));
  values.Add(GameValue(low.y));
  values.Add(GameValue(high.y));
  values.Add(GameValue(Degrees(low.z)));
  values.Add(GameValue(Degrees(high.z)));
  // A target object takes the place of the position in the seventh element, so a script must look
  // at its type.
  if (Object* const target = world->TargetHUD()) {
    values.Add(GameValueFromWorldObject(target));
  } else {
    values.Add(ScriptPosition(world->MovePositionHUD()));
  }
  return GameValue(std::move(values));
}

GameValue SetHUDMovementLevels(GameState* state, const GameValue& levels) {
  World* const world = GetWorld();
  const GameArrayType& items = levels.GetArray();
  if (!CheckArraySize(*state, items, 7)) return GameValue();
  for (int i = 0; i < 6; ++i) {
    if (!CheckType(*state, items[i], GameScalar)) return GameValue();
  }
  if (world == nullptr) return GameValue();
  // Changes are made on copies and written back only at the end, so an error in the seventh
  // element leaves the borders as they were.
  Vector3 low = world->MoveMinBorders();
  Vector3 high = world->MoveMaxBorders();
  float* const fields[6] = {&low.x, &high.x, &low.y, &high.y, &low.z, &high.z};
  for (int i = 0; i < 6; ++i) {
    const float value = items[i].GetScalar();
    // A negative number keeps the present border, and so does NaN. Only the last two are angles:
    // 90 is stored as about 1.571.
    if (value >= 0.0f) *fields[i] = i >= 4 ? Radians(value) : value;
  }
  Vector3 position = world->MovePositionHUD();
  Object* target = world->TargetHUD();
  const GameValue& place = items[6];
  if (place.GetType() == GameArray) {
    const GameArrayType& point = place.GetArray();
    if (!CheckArraySize(*state, point, 3)) return GameValue();
    for (int i = 0; i < 3; ++i) {
      if (!CheckType(*state, point[i], GameScalar)) return GameValue();
    }
    const float x = point[0].GetScalar();
    const float north = point[1].GetScalar();
    const float height = point[2].GetScalar();
    // The old position stays only when all three numbers are negative. One that is not negative
    // replaces the whole point, so [-1, 5, -1] passes on its -1 values too. Either way the target
    // object is dropped.
    if (x >= 0.0f || north >= 0.0f || height >= 0.0f) position = EnginePoint(x, north, height);
    target = nullptr;
  } else if (place.GetType() == GameObject) {
    // A nil or gone object changes nothing.
    Object* const object = GameValueToWorldObject(place);
    // Leaves before the stores below, so the six borders given with such an object are not applied
    // either.
    if (object == nullptr) return GameValue();
    target = object;
  } else {
    // A seventh element of any other type, such as a number, clears the target and resets the
    // position to zero.
    target = nullptr;
    position = Vector3();
  }
  world->SetMoveBorders(low, high);
  world->SetMovePositionHUD(position);
  world->SetTargetHUD(target);
  return GameValue();
}
