#pragma once
// The script side of particles: the particle array, the randomisation
// array, script vectors and colours, and the handlers of "drop",
// "setParticleParams", "setParticleRandom", "setParticleCircle" and
// "setDropInterval". Problems are reported as evaluation errors (GEN,
// TYPE, DIM) and the command then yields nothing.

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "effects/particles/particle_source_base.h"
#include "exprscript/game_value.h"

class Entity;
class EntityType;
class GameState;
class GameType;
class Object;

// What the handlers need of the script values and the world above this
// layer: object values, script positions, memory points, the particles'
// entity type and the World's cloudlets. The stand-in knows no objects,
// reads [x, y(, z)] as a world point that high above the landscape, and drops particles through the entity world's cloudlets list.
class ParticleScriptWorld {
 public:
  virtual ~ParticleScriptWorld() = default;
  // The object type's record; null while none is installed (TYPE errors
  // for an object then name nothing).
  virtual const GameType* ObjectType() const { return nullptr; }
  // Whether the value is of the object type, and the object it holds (null
  // when none).
  virtual bool IsObjectValue(const GameValue& value) const { return false; }
  virtual Object* ObjectOf(const GameValue& value) const { return nullptr; }
  // A script position [x, y] or [x, y, z] (z above the surface) as a world
  // point; false when it cannot be read.
  virtual bool ScriptPositionToWorld(const GameArrayType& position, Vector3& world) const;
  // The model-space position of a memory point of the object's model.
  // A memory point of the object's model (zero without one) and a bone's
  // index in its skeleton (-1 without one).
  virtual Vector3 MemoryPoint(const Object& object, const char* name) const;
  virtual int32_t SkeletonBoneIndex(const Object& object, const char* lowerName) const;
  // The "#smoke" type of the World.
  virtual EntityType* ParticleEntityType() const;
  // Adds a made particle to the World's cloudlets.
  virtual void AddParticle(Entity& particle) const;
};

ParticleScriptWorld& TheParticleScriptWorld();
ParticleScriptWorld* InstallParticleScriptWorld(ParticleScriptWorld* world);

// How the plain position of element 5 is read.
enum class ParticleArrayMode { kDrop, kSource };

// Longest size and colour arrays a particle array may give.
inline constexpr int kMaxParticleArrayEntries = 64;

bool ParseScriptVector(const GameValue& value, Vector3& out);
bool ParseScriptColor(const GameValue& value, Color& out);
bool ParseObjectPosition(GameState& state, const GameValue& value, const Object& object, Vector3& out);
bool ParseParticleArray(GameState& state, const GameArrayType& array, ParticleArrayMode mode,
                        CParticleSourceBase& record);
bool ParseParticleRandom(GameState& state, const GameArrayType& array, ParticleRandomization& out);

// The record of a particle source entity, or null for any other object.
class ParticleSourceRecords {
 public:
  virtual ~ParticleSourceRecords() = default;
  virtual CParticleSourceBase* IsParticleSource(Object& object) const;
  // Newer-engine sources take "setParticleParams" their own way: [effect
  // name, position or memory point, parent object]; the array has at least
  // three elements. False after a position error. The server has no
  // particle-effect resources, so only the placement is taken.
  virtual bool IsNewerEngineSource(Object& object) const;
  virtual GameValue SetNewerEngineParams(GameState& state, Object& source, const GameArrayType& array) const;
};

ParticleSourceRecords& TheParticleSourceRecords();
ParticleSourceRecords* InstallParticleSourceRecords(ParticleSourceRecords* records);

GameValue DropParticleCommand(GameState* state, const GameValue& array);
GameValue SetParticleParamsCommand(GameState* state, const GameValue& source, const GameValue& array);
GameValue SetParticleRandomCommand(GameState* state, const GameValue& source, const GameValue& array);
GameValue SetParticleCircleCommand(GameState* state, const GameValue& source, const GameValue& array);
GameValue SetDropIntervalCommand(GameState* state, const GameValue& source, const GameValue& interval);
