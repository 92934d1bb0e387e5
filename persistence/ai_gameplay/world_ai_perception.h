#pragma once
// The agents' senses in the running process: entities answer from their
// own state (an AI entity from its type's team, its damage, its lasting
// noises and visibility boosts, its model's geometry level), the players
// from the network server's player list (without a server, the World's
// local player), the entities that matter to the agents and the lines
// from the Landscape's objects, the ground, sea and weather from the
// Landscape and the night from the environment's sun and moon. Without a
// Landscape no entity is near, the line is free, the ground flat and the
// day dry.
//
// The agents' records keep the entities they were told of; every AI entity
// these answers describe is watched, so that its destruction reaches the
// AI world before the record could point at freed memory.

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "ai/agent/ai_perception.h"

class EntityAI;
class Landscape;

class WorldAIPerception final : public zrn::AIPerception {
 public:
  // The Landscape the answers read; the default is the running world's.
  using LandscapeSource = std::function<Landscape*()>;
  WorldAIPerception();
  explicit WorldAIPerception(LandscapeSource landscape) : landscape_(std::move(landscape)) {}
  // The watched entities forget it.
  ~WorldAIPerception() override;
  WorldAIPerception(const WorldAIPerception&) = delete;
  WorldAIPerception& operator=(const WorldAIPerception&) = delete;

  Vector3 Position(const ::Entity& entity) const override;
  Vector3 WorldPosition(const ::Entity& entity) const override;
  Vector3 Velocity(const ::Entity& entity) const override;
  Vector3 Direction(const ::Entity& entity) const override;
  bool IsDead(const ::Entity& entity) const override;
  bool IsMarkedDestroyed(const ::Entity& entity) const override;
  bool IsFree(const ::Entity& entity) const override;
  bool ServerRunning() const override;
  // The type's team; a light AI character's is its agent's.
  int32_t AITeam(const ::Entity& entity) const override;
  bool IsPerson(const ::Entity& entity) const override;
  // Human characters and the light AI creatures.
  bool IsManOrCreature(const ::Entity& entity) const override;
  Vector3 AimPosition(const ::Entity& entity) const override;
  // An entity of the type class "Fireplace" or of the "fire" simulation.
  bool IsFireplace(const ::Entity& entity) const override;
  bool BodyHidden(const ::Entity& entity) const override;
  void HideBody(::Entity& entity) const override;
  // The hit is computed and queued for the World's damage pass, as any
  // delayed hit, with the source as its shooter.
  void KillFarFromPlayers(::Entity& entity, float damage, ::Entity* source) const override;
  bool InVehicle(const ::Entity& entity) const override;
  bool IsPlayingPlayerBody(const ::Entity& entity) const override;
  float ContinuousNoiseAt(const ::Entity& entity, const Vector3& listener) const override;
  bool HasVisibilityBoosts(const ::Entity& entity) const override;
  float VisibilityBoostSum(const ::Entity& entity) const override;
  bool GeometrySphere(const ::Entity& entity, float& height, float& radius) const override;
  zrn::AIEntityView Describe(const ::Entity& entity) const override;

  void ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const override;
  const std::vector<::Entity*>* PlayingBodyList() const override;
  ::Entity* LocalPlayerEntity() const override;
  // The visitor must not move objects between the Landscape's cells.
  void ForEachAIEntityInRadius(const Vector3& centre, float radius,
                               const std::function<bool(::Entity&)>& visit) const override;
  void ObjectsOnLine(const Vector3& from, const Vector3& to, float radius, const ::Entity* ignored,
                     const ::Entity* alsoIgnored, ::CollisionBuffer& hits) const override;

  float TerrainHeight(float x, float z) const override;
  float SeaAt(const Vector3& position) const override;
  float Rain() const override;
  float Fog() const override;
  float Night() const override;

  // Whether the entity's destruction will be passed on.
  bool IsWatched(const ::Entity& entity) const;

 private:
  void Watch(const ::Entity& entity) const;
  // The playing players' bodies, read from the server's player list once
  // per game-clock tick (every agent asks for them); a body leaves them
  // when it is destroyed, so the list is safe to follow.
  void ReadPlayingBodies() const;
  static void OnWatchedDestroyed(void* context, EntityAI& entity);

  LandscapeSource landscape_;
  mutable std::unordered_set<const EntityAI*> watched_;
  mutable std::unordered_set<const ::Entity*> playingBodies_;
  mutable std::vector<::Entity*> playingBodyList_;
  mutable int64_t playingBodiesReadAtMs_ = -1;
  mutable bool playingBodiesServed_ = false;
};
