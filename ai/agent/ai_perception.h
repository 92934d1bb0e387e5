#pragma once
// What the agents' senses ask of the world around them: the entities they
// may perceive (place, motion, life, team, what makes them stand out), the
// players, the objects that block a line, the terrain, the sea and the
// weather. The layers above install the real answers; until then every
// answer is "not present": no entity, no player, a free line, flat dry
// ground by day.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/math/vector3.h"

class CollisionBuffer;
class Entity;

namespace zrn {

// A person's posture as the eye sees it.
enum class AIStance : uint8_t { kStand, kCrouch, kProne };

// What the senses ask of one entity at once, so that a sight or scan pass
// makes one call per target instead of one per question.
struct AIEntityView {
  Vector3 position;
  Vector3 velocity;
  int32_t team = -1;
  float boostSum = 0.0f;
  bool dead = false;
  bool free = true;
  bool person = false;
  bool inVehicle = false;
  bool playingPlayer = false;
  bool hasBoosts = false;
};

class AIPerception {
 public:
  virtual ~AIPerception() = default;

  // An entity's own place; its place in the world (a body in a vehicle
  // counts at its seat) and its world velocity.
  virtual Vector3 Position(const ::Entity&) const { return {}; }
  virtual Vector3 WorldPosition(const ::Entity& entity) const { return Position(entity); }
  virtual Vector3 Velocity(const ::Entity&) const { return {}; }
  // Forward direction of the entity (unit).
  virtual Vector3 Direction(const ::Entity&) const { return {0.0f, 0.0f, 1.0f}; }
  // Dead by flag or by damage; the flag alone.
  virtual bool IsDead(const ::Entity&) const { return false; }
  virtual bool IsMarkedDestroyed(const ::Entity&) const { return false; }
  // Not attached to a parent.
  virtual bool IsFree(const ::Entity&) const { return true; }
  virtual bool IsPerson(const ::Entity&) const { return false; }
  // A person or a light AI creature: what a predator bites.
  virtual bool IsManOrCreature(const ::Entity& entity) const { return IsPerson(entity); }
  // The point others aim at (a person's chest); its own place by default.
  virtual Vector3 AimPosition(const ::Entity& entity) const { return Position(entity); }
  // A burning or unlit fire of the static world ("Fireplace"); none until
  // the world answers.
  virtual bool IsFireplace(const ::Entity&) const { return false; }
  // A person's body that is to be hidden (eaten): no carcass any more.
  virtual bool BodyHidden(const ::Entity&) const { return false; }

  // What the packs do to the world: hide an eaten body, and kill their
  // prey by a hit of the given strength from the source while far from
  // every player (the prey then simulated in full again). Nothing until the
  // world answers.
  virtual void HideBody(::Entity&) const {}
  virtual void KillFarFromPlayers(::Entity&, float, ::Entity*) const {}
  virtual bool InVehicle(const ::Entity&) const { return false; }
  virtual bool IsPlayingPlayerBody(const ::Entity&) const { return false; }
  virtual bool ServerRunning() const { return false; }
  // The entity's AI team; -1 for none.
  virtual int32_t AITeam(const ::Entity&) const { return -1; }
  virtual uint64_t ObjectId(const ::Entity& entity) const { return reinterpret_cast<uintptr_t>(&entity); }
  // The entity's visibility boosts: whether it has any, and their sum.
  virtual bool HasVisibilityBoosts(const ::Entity&) const { return false; }
  virtual float VisibilityBoostSum(const ::Entity&) const { return 0.0f; }
  // The loudness of the entity's lasting noises towards the listener.
  virtual float ContinuousNoiseAt(const ::Entity&, const Vector3&) const { return 0.0f; }
  // A character's record of the noises it makes itself (capped by it).
  virtual void AddOwnNoise(::Entity&, float) const {}
  // The height and half the diagonal of the bounding box of the entity's
  // geometry level; false when its model has none.
  virtual bool GeometrySphere(const ::Entity&, float& height, float& radius) const {
    height = 0.0f;
    radius = 0.0f;
    return false;
  }

  // All of the above at once; the default asks each question in turn.
  virtual AIEntityView Describe(const ::Entity& entity) const {
    AIEntityView view;
    view.position = Position(entity);
    view.velocity = Velocity(entity);
    view.team = AITeam(entity);
    view.dead = IsDead(entity);
    view.free = IsFree(entity);
    view.person = IsPerson(entity);
    view.inVehicle = InVehicle(entity);
    view.playingPlayer = IsPlayingPlayerBody(entity);
    view.hasBoosts = HasVisibilityBoosts(entity);
    view.boostSum = view.hasBoosts ? VisibilityBoostSum(entity) : 0.0f;
    return view;
  }

  // Players in the playing state, in the server's order: their bodies.
  virtual void ForEachPlayingBody(const std::function<bool(::Entity&)>&) const {}
  // The same bodies as one list, when the world keeps them in one, so that
  // a search over them makes no call per body; null: ask the visitor. The
  // list holds until an entity is made or destroyed.
  virtual const std::vector<::Entity*>* PlayingBodyList() const { return nullptr; }
  // Without a server: the entity the local player controls.
  virtual ::Entity* LocalPlayerEntity() const { return nullptr; }
  // The world's entities within the radius that matter to the AI (light
  // AI characters, entities with lasting noises, visibility boosts or a
  // special AI behaviour); the visitor answers false to stop.
  virtual void ForEachAIEntityInRadius(const Vector3&, float, const std::function<bool(::Entity&)>&) const {}
  // The objects the segment of that radius touches, except the two
  // ignored ones, into the buffer.
  virtual void ObjectsOnLine(const Vector3&, const Vector3&, float, const ::Entity*, const ::Entity*,
                             ::CollisionBuffer&) const {}

  virtual float TerrainHeight(float, float) const { return 0.0f; }
  // The sea's share at the position, 0 to 1.
  virtual float SeaAt(const Vector3&) const { return 0.0f; }
  // The weather's rain and fog, 0 to 1; the night factor, 0 by day.
  virtual float Rain() const { return 0.0f; }
  virtual float Fog() const { return 0.0f; }
  virtual float Night() const { return 0.0f; }
};

// The answers while no world is installed.
AIPerception& AbsentPerception();
// The world's senses the layers above install for every AI world that was
// not given its own (null: none again); returns the previous.
AIPerception* InstallAIPerception(AIPerception* perception);
AIPerception* InstalledAIPerception();

}  // namespace zrn
