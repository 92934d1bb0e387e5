#include "world/environment_values.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "exprscript/simple_expression.h"
#include "landscape/land_cell_interpolation.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "landscape/weather.h"
#include "src/base_world/landscape.h"
#include "world/world.h"
#include "world/world_object_queries.h"

const char* const EnvVariableNames[kEnvVariableCount] = {"Rain",  "Night", "Meadow", "Trees",    "Hills",
                                                         "Houses", "Windy", "Forest", "DeadBody", "Sea"};

// The same index must mean the same variable here, in the names above and in EnvVariable: an
// expression is compiled against the names but evaluated through this table. "Trees" is index 3 in
// all three, so a new variable goes to the same place in each.
const EnvValueFunction EnvVariableFunctions[kEnvVariableCount] = {
    EnvValueRain,  EnvValueNight, EnvValueMeadow, EnvValueTrees,    EnvValueHills,
    EnvValueHouses, EnvValueWindy, EnvValueForest, EnvValueDeadBody, EnvValueSea};

namespace environment_values {

// The kinds of the land cells' environment value, two bits each.
enum LandKind { kLandSea = 0, kLandTrees = 1, kLandMeadow = 2, kLandHouses = 3 };

constexpr float kHillsBottom = 160.0f;
constexpr float kHillsTop = 400.0f;
// The scale factors in the functions below are written out as numbers: 0.05 is 1 over this speed,
// and 0.1 in DeadBodySearch is 1 over the body radius. Changing either constant means changing its
// factor too, or the value no longer runs evenly between 0 and 1.
constexpr float kWindyFull = 20.0f;
constexpr float kDeadBodyRadius = 10.0f;

// Neither pointer is owned: whoever installs an object keeps it alive until another, or null, is
// installed.
EnvironmentSources* installedSources = nullptr;
const SoundEnclosures* installedEnclosures = nullptr;

// The land cells' value of the kind, blended between the centres of the
// four nearest cells; 2 bits give 0, 1/3, 2/3 or 1.
float LandValue(const Vector3& position, LandKind kind) {
  const Landscape* const landscape = EnvironmentLandscape();
  if (landscape == nullptr) return 0.0f;
  return InterpolateBetweenLandCells(landscape->GetScenery(), position.x, position.z, [&](int cx, int cz) {
    // The kind's number picks its bit pair. For a cell value of 36 (binary 100100), meadow (2)
    // shifts by 4 and gets 2, so 2/3; trees (1) shifts by 2 and gets 1, so 1/3; sea (0) gets 0.
    return static_cast<float>((landscape->_envValues.Get(cx, cz) >> (2 * kind)) & 3) * (1.0f / 3.0f);
  });
}

// The nearest dead man around the ground under the position, measured
// horizontally.
class DeadBodySearch final : public ObjectGridVisitor {
 public:
  DeadBodySearch(const Vector3& position, const EnvironmentSources& sources)
      : position_(position), sources_(sources) {}
  bool Accept(Object& object) override { return object.IsKindOf(NetworkObjectKind::Man); }
  // The cast to Entity relies on Accept having let only men through. A later body may be nearer
  // than one already found, so only the smallest squared distance is kept and the root is left to
  // Value.
  bool Visit(Object& object, float) override {
    const Entity& man = static_cast<const Entity&>(object);
    if (!sources_.IsDeadBody(man)) return true;
    const Vector3& at = man.GetVisualState().Position();
    const float dx = at.x - position_.x;
    const float dz = at.z - position_.z;
    nearest2_ = std::min(nearest2_, dx * dx + dz * dz);
    return true;
  }
  float Value() const {
    // With no body found the distance is still infinite, fails this test and gives 0. A body 4 m
    // away has 16 here, below 100, and gives 1 - 0.4 = 0.6.
    if (!(nearest2_ < kDeadBodyRadius * kDeadBodyRadius)) return 0.0f;
    return std::max(1.0f - 0.1f * std::sqrt(nearest2_), 0.0f);
  }

 private:
  Vector3 position_;
  const EnvironmentSources& sources_;
  float nearest2_ = std::numeric_limits<float>::infinity();
};

}  // namespace environment_values

float EnvironmentSources::Night() const { return 0.0f; }
bool EnvironmentSources::IsDeadBody(const Entity& man) const { return man.IsDestroyed(); }
float EnvironmentSources::Random() { return RandomFloat(); }

EnvironmentSources& TheEnvironmentSources() {
  static EnvironmentSources standIn;
  // The choice is made at each call, so a new installation shows at the next call, while a
  // reference fetched earlier still names the previous object.
  return environment_values::installedSources != nullptr ? *environment_values::installedSources : standIn;
}
EnvironmentSources* InstallEnvironmentSources(EnvironmentSources* sources) {
  return std::exchange(environment_values::installedSources, sources);
}

Landscape* EnvironmentLandscape() {
  zrn::BaseWorld* const world = zrn::GetLandscape();
  if (world == nullptr) return nullptr;
  // Asked for every value of every sample: the running world is a
  // Landscape itself, told by its exact class first.
  if (typeid(*world) == typeid(Landscape)) return static_cast<Landscape*>(world);
  // Reached for any other class: a type derived from Landscape still converts, and an unrelated
  // world gives null.
  return dynamic_cast<Landscape*>(world);
}

float EnvValueRain(const Vector3&) {
  const Landscape* const landscape = EnvironmentLandscape();
  return landscape != nullptr ? landscape->GetWeather().Rain() : 0.0f;
}

float EnvValueNight(const Vector3&) { return TheEnvironmentSources().Night(); }
float EnvValueMeadow(const Vector3& position) { return environment_values::LandValue(position, environment_values::kLandMeadow); }
float EnvValueTrees(const Vector3& position) { return environment_values::LandValue(position, environment_values::kLandTrees); }
float EnvValueHouses(const Vector3& position) { return environment_values::LandValue(position, environment_values::kLandHouses); }
float EnvValueSea(const Vector3& position) { return environment_values::LandValue(position, environment_values::kLandSea); }

float EnvValueHills(const Vector3& position) {
  using namespace environment_values;
  const Landscape* const landscape = EnvironmentLandscape();
  if (landscape == nullptr) return 0.0f;
  const float height = landscape->SurfaceY(position.x, position.z);
  // Written as a negated comparison so that a height that is not a number also gives 0.
  if (!(height > kHillsBottom)) return 0.0f;
  if (height > kHillsTop) return 1.0f;
  // A height of 280 gives 120 / 240 = 0.5.
  return (height - kHillsBottom) * (1.0f / (kHillsTop - kHillsBottom));
}

float EnvValueWindy(const Vector3&) {
  const Landscape* const landscape = EnvironmentLandscape();
  if (landscape == nullptr) return 0.0f;
  const float speed = landscape->GetWeather().WindSpeed();
  // Calm air, a speed too small for its square to be a normal float, and a speed that is not a
  // number all give 0. A speed of 5 passes and gives 0.25.
  if (!(speed * speed > FLT_MIN)) return 0.0f;
  return speed > environment_values::kWindyFull ? 1.0f : speed * 0.05f;
}

float EnvValueForest(const Vector3& position) {
  const Landscape* const landscape = EnvironmentLandscape();
  return landscape != nullptr ? landscape->InterpolateGridValue(position) : 0.0f;
}

float EnvValueDeadBody(const Vector3& position) {
  using namespace environment_values;
  Landscape* const landscape = EnvironmentLandscape();
  if (landscape == nullptr) return 0.0f;
  // The places have no height: the search looks around the ground under
  // the place, where the bodies lie.
  const Vector3 ground{position.x, landscape->SurfaceY(position.x, position.z), position.z};
  // Only x and z of the position enter the distance, so the search can take the place itself while
  // the grid walk uses the ground point.
  DeadBodySearch search(position, TheEnvironmentSources());
  ForEachObjectAround(*landscape, search, ground, kDeadBodyRadius,
                      object_grid_flags::kAdded | object_grid_flags::kPositionInside);
  return search.Value();
}

bool CompileEnvExpression(SimpleExpressionCode& code, const char* text) {
  return CompileSimpleExpression(code, text, EnvVariableNames, kEnvVariableCount);
}

float EvaluateEnvExpression(const SimpleExpressionCode& code, const Vector3& position) {
  std::array<float, kEnvVariableCount> values{};
  std::array<bool, kEnvVariableCount> computed{};
  // A variable may be listed more than once, and some are costly, such as the object search for
  // dead bodies, so each is computed at its first mention only: inputs 3, 8, 3 call the trees and
  // dead-body functions once each. Indexes outside the table are skipped, and variables not listed
  // stay 0.
  for (int i = 0; i < code.inputs.Size(); ++i) {
    const int variable = code.inputs[i];
    if (variable < 0 || variable >= kEnvVariableCount || computed[static_cast<size_t>(variable)]) continue;
    computed[static_cast<size_t>(variable)] = true;
    values[static_cast<size_t>(variable)] = EnvVariableFunctions[variable](position);
  }
  float value = 0.0f;
  EvaluateSimpleExpression(code, value, values.data(), kEnvVariableCount);
  return value;
}

bool CollectBestPlaces(std::vector<BestPlace>& places, const Vector3& centre, float radius, const char* expression,
                       float precision) {
  // The negated comparisons also turn away values that are not numbers. These tests and the
  // compilation come before the clear below, which is what leaves the caller's places untouched on
  // failure.
  if (!(radius > 0.0f) || !(precision > 0.0f) || !std::isfinite(radius) || !std::isfinite(precision) ||
      !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) {
    return false;
  }
  SimpleExpressionCode code;
  if (expression == nullptr || !CompileEnvExpression(code, expression)) return false;
  const double side = 2.0 * static_cast<double>(radius) / static_cast<double>(precision);
  // Radius 50 with precision 10 gives a side of 10 and 100 samples. A precision coarse against the
  // radius can round to none: radius 1 with precision 3 gives 0.44, so 0 samples, and the search
  // succeeds with an empty list.
  const double wanted = std::rint(side * side);
  int samples = kMaxBestPlaceSamples;
  // The count is compared while still a double, because converting one too large for an int is
  // undefined.
  if (wanted > kMaxBestPlaceSamples) {
    LstF("Best places around [%g, %g]: %.0f samples asked, %d drawn", centre.x, centre.z, wanted,
         kMaxBestPlaceSamples);
  } else {
    samples = static_cast<int>(wanted);
  }
  EnvironmentSources& sources = TheEnvironmentSources();
  places.clear();
  const float radius2 = radius * radius;
  for (int sample = 0; sample < samples; ++sample) {
    const float a = (sources.Random() * 2.0f - 1.0f) * radius;
    const float b = (sources.Random() * 2.0f - 1.0f) * radius;
    // Corners of the square are dropped rather than drawn again, so about pi / 4 of the samples
    // remain, roughly 79 of 100. Two random numbers are used per sample whether it is kept or not.
    if (a * a + b * b >= radius2) continue;
    const Vector3 place{centre.x + a, 0.0f, centre.z + b};
    float value = EvaluateEnvExpression(code, place);
    // A value that is not a number (0 / 0) would break the sort's order: it
    // scores below every other place.
    if (std::isnan(value)) value = -std::numeric_limits<float>::infinity();
    places.push_back({place.x, 0.0f, place.z, value});
  }
  // The sort is not stable, so places of equal value come in no particular order.
  std::sort(places.begin(), places.end(), [](const BestPlace& p, const BestPlace& q) { return p.value > q.value; });
  return true;
}

const SoundEnclosures& TheSoundEnclosures() {
  static const SoundEnclosures standIn;
  return environment_values::installedEnclosures != nullptr ? *environment_values::installedEnclosures : standIn;
}
const SoundEnclosures* InstallSoundEnclosures(const SoundEnclosures* enclosures) {
  return std::exchange(environment_values::installedEnclosures, enclosures);
}

void GetSoundObstruction(const SoundEnclosures& enclosures, const Entity* listener, const Entity* source, bool inside,
                         float& obstruction, float& occlusion) {
  obstruction = 1.0f;
  occlusion = 1.0f;
  // The source's enclosure: the transport it sits enclosed in; outside any
  // vehicle, the source itself for its own interior sound.
  const Entity* sourceEnclosure = nullptr;
  if (source != nullptr) {
    if (enclosures.InVehicle(*source)) {
      // A source in a vehicle that does not enclose it gets null here and does not fall through to
      // the interior case.
      sourceEnclosure = enclosures.EnclosingTransport(*source);
    } else if (inside) {
      sourceEnclosure = source;
    }
  }
  const Entity* const listenerEnclosure = listener != nullptr ? enclosures.EnclosingTransport(*listener) : nullptr;
  // Equal enclosures mean nothing lies between the two: both are in the open, both sit in the same
  // transport, or the listener hears the interior sound of the transport around it. The factors
  // stay at 1.
  if (sourceEnclosure == listenerEnclosure) return;
  if (sourceEnclosure != nullptr && (source != sourceEnclosure || inside)) {
    enclosures.Muffle(*sourceEnclosure, *source, 0, obstruction, occlusion);
  }
  // This runs after the source's own vehicle and on the same factors, so a sound between two
  // closed vehicles passes through both. A listener hearing the outside sound of its own transport
  // gets mode 2.
  if (listenerEnclosure != nullptr) {
    const int mode = source != listenerEnclosure ? 0 : inside ? 1 : 2;
    enclosures.Muffle(*listenerEnclosure, *listener, mode, obstruction, occlusion);
  }
}

// The global qualifier is needed in the call: without it, name lookup would stop at this member
// and not find the free function.
void World::GetSoundObstruction(const Entity* source, bool inside, float& obstruction, float& occlusion) const {
  const SoundEnclosures& enclosures = TheSoundEnclosures();
  ::GetSoundObstruction(enclosures, enclosures.Listener(*this), source, inside, obstruction, occlusion);
}
