#pragma once
// Ten questions about the surroundings of a point, each answered from 0 to
// 1: rain, night, meadow, trees, hills, houses, wind, forest, a dead body
// near, the sea. Configuration and script expressions are compiled against
// the ten names and computed only for the variables they use; sound
// managers call the value functions themselves. Also the best places of a
// circle by such an expression, and how much the listener's and a sound
// source's vehicles muffle a sound.

#include <vector>

#include "core/math/vector3.h"

class Entity;
class Landscape;
class World;
struct SimpleExpressionCode;

inline constexpr int kEnvVariableCount = 10;
enum EnvVariable { kEnvRain, kEnvNight, kEnvMeadow, kEnvTrees, kEnvHills, kEnvHouses, kEnvWindy, kEnvForest,
                   kEnvDeadBody, kEnvSea };

// The names in variable order: "Rain", "Night", "Meadow", "Trees", "Hills",
// "Houses", "Windy", "Forest", "DeadBody", "Sea".
extern const char* const EnvVariableNames[kEnvVariableCount];
using EnvValueFunction = float (*)(const Vector3& position);
extern const EnvValueFunction EnvVariableFunctions[kEnvVariableCount];

float EnvValueRain(const Vector3& position);
float EnvValueNight(const Vector3& position);
float EnvValueMeadow(const Vector3& position);
float EnvValueTrees(const Vector3& position);
// 0 up to 160 m of terrain height, 1 from 400 m, linear between.
float EnvValueHills(const Vector3& position);
float EnvValueHouses(const Vector3& position);
// The wind's speed over 20 m/s, at most 1.
float EnvValueWindy(const Vector3& position);
float EnvValueForest(const Vector3& position);
// 1 - 0.1 x the horizontal distance to the nearest dead man within 10 m.
float EnvValueDeadBody(const Vector3& position);
float EnvValueSea(const Vector3& position);

// What the values read beyond the Landscape: the sun and moon's night
// factor, whether a man is a dead body, and the random numbers of the
// place search. The stand-in: night 0 (the sun and moon have no state
// here), a man is dead when destroyed (until men carry brains with a life
// state), the program-wide generator.
class EnvironmentSources {
 public:
  virtual ~EnvironmentSources() = default;
  virtual float Night() const;
  virtual bool IsDeadBody(const Entity& man) const;
  // A number in [0, 1).
  virtual float Random();
};
EnvironmentSources& TheEnvironmentSources();
// Installing null puts the stand-in back; returns the previous one.
EnvironmentSources* InstallEnvironmentSources(EnvironmentSources* sources);

// The Landscape the values are read from: the running world's, or null.
Landscape* EnvironmentLandscape();

// Compiles the text against the ten names; false when it does not compile.
bool CompileEnvExpression(SimpleExpressionCode& code, const char* text);
// The expression at the position, computing only the variables it uses.
float EvaluateEnvExpression(const SimpleExpressionCode& code, const Vector3& position);

struct BestPlace {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float value = 0.0f;
};

// The most samples one search draws, whatever radius and precision ask.
inline constexpr int kMaxBestPlaceSamples = 100000;

// Draws rint((2 radius / precision)^2) samples (at most
// kMaxBestPlaceSamples, with one report line when capped) uniformly in the
// square around the centre, keeps those inside the circle, scores each by
// the expression and sorts them best first (a value that is not a number
// last). False, with the places untouched, for a radius or precision not
// above 0 or not finite, a centre not finite, or an expression that does
// not compile.
bool CollectBestPlaces(std::vector<BestPlace>& places, const Vector3& centre, float radius, const char* expression,
                       float precision);

// The vehicles sounds pass through, as the crewed-vehicle layer knows them.
// The stand-in knows no vehicles and no camera entity: nothing encloses
// anyone and nothing is muffled.
class SoundEnclosures {
 public:
  virtual ~SoundEnclosures() = default;
  // Who hears: the camera's entity, or its person for the internal and
  // gunner views; null while a camera effect runs or without one.
  virtual const Entity* Listener(const World& world) const { return nullptr; }
  // Whether the entity sits in a vehicle.
  virtual bool InVehicle(const Entity& entity) const { return false; }
  // The vehicle the person sits in when that vehicle is a transport that
  // encloses it; else null.
  virtual const Entity* EnclosingTransport(const Entity& person) const { return nullptr; }
  // The transport's muffling of a sound heard or made by the entity inside
  // it (mode 0: through it, 1: its own interior sound, 2: its own outside
  // sound), scaling the factors down.
  virtual void Muffle(const Entity& transport, const Entity& entity, int mode, float& obstruction,
                      float& occlusion) const {}
};
const SoundEnclosures& TheSoundEnclosures();
// Installing null puts the stand-in back; returns the previous one.
const SoundEnclosures* InstallSoundEnclosures(const SoundEnclosures* enclosures);

// How much the listener's and the source's vehicles muffle the source's
// sound (inside: the sound is the source's own interior sound). Both start
// at 1 and only ever go down.
void GetSoundObstruction(const SoundEnclosures& enclosures, const Entity* listener, const Entity* source, bool inside,
                         float& obstruction, float& occlusion);
