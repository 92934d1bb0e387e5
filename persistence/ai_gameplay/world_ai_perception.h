#pragma once
// The agents' senses in the running process: entities answer from their
// own state (an AI entity from its type's team, its damage and its lasting
// noises), the players from the network server's player list, lines from
// the Landscape's objects, the ground, sea and weather from the Landscape
// and the night from the environment's sun and moon. Without a Landscape
// the line is free, the ground flat and the day dry.

#include <functional>

#include "ai/agent/ai_perception.h"

class Landscape;

class WorldAIPerception final : public zrn::AIPerception {
 public:
  // The Landscape the answers read; the default is the running world's.
  using LandscapeSource = std::function<const Landscape*()>;
  WorldAIPerception();
  explicit WorldAIPerception(LandscapeSource landscape) : landscape_(std::move(landscape)) {}

  Vector3 Position(const ::Entity& entity) const override;
  Vector3 WorldPosition(const ::Entity& entity) const override;
  Vector3 Velocity(const ::Entity& entity) const override;
  Vector3 Direction(const ::Entity& entity) const override;
  bool IsDead(const ::Entity& entity) const override;
  bool IsMarkedDestroyed(const ::Entity& entity) const override;
  bool IsFree(const ::Entity& entity) const override;
  bool ServerRunning() const override;
  int32_t AITeam(const ::Entity& entity) const override;
  uint64_t ObjectId(const ::Entity& entity) const override;
  float ContinuousNoiseAt(const ::Entity& entity, const Vector3& listener) const override;
  zrn::AIEntityView Describe(const ::Entity& entity) const override;

  void ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const override;
  void ObjectsOnLine(const Vector3& from, const Vector3& to, float radius, const ::Entity* ignored,
                     const ::Entity* alsoIgnored, ::CollisionBuffer& hits) const override;

  float TerrainHeight(float x, float z) const override;
  float SeaAt(const Vector3& position) const override;
  float Rain() const override;
  float Fog() const override;
  float Night() const override;

 private:
  LandscapeSource landscape_;
};
