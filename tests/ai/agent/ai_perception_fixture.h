#pragma once
// A perception world the test fills: stand-in entities (addresses the
// test owns, never used as objects) with their place, motion, team, life
// and looks, the players among them, objects that block lines, and the
// weather.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ai/agent/ai_perception.h"
#include "ai/agent/target_looks.h"
#include "objects/collision_buffer.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_perception_test {

struct FakeBody {
  Vector3 position{};
  Vector3 worldPosition{};
  bool hasWorldPosition = false;
  Vector3 velocity{};
  int32_t team = -1;
  bool dead = false;
  bool destroyed = false;
  bool free = true;
  bool person = false;
  // A light AI creature: bitten like a person, no person to the senses.
  bool creature = false;
  bool fireplace = false;
  bool inVehicle = false;
  bool player = false;
  float boosts = 0.0f;
  float continuousNoise = 0.0f;
  zrn::AIStance stance = zrn::AIStance::kStand;
  float own = 0.0f;
  bool hidden = false;
};

class FakePerception final : public zrn::AIPerception, public zrn::AITargetLooks {
 public:
  ::Entity& Make(const FakeBody& body);
  // A real entity (one whose links may be held) answered with the body.
  void Adopt(::Entity& entity, const FakeBody& body);
  // The entity is asked about no more.
  void Forget(const ::Entity& entity);
  FakeBody& Body(const ::Entity& entity) const;

  Vector3 Position(const ::Entity& e) const override { return Body(e).position; }
  Vector3 WorldPosition(const ::Entity& e) const override {
    return Body(e).hasWorldPosition ? Body(e).worldPosition : Body(e).position;
  }
  Vector3 Velocity(const ::Entity& e) const override { return Body(e).velocity; }
  bool IsDead(const ::Entity& e) const override { return Body(e).dead || Body(e).destroyed; }
  bool IsMarkedDestroyed(const ::Entity& e) const override { return Body(e).destroyed; }
  bool IsFree(const ::Entity& e) const override { return Body(e).free; }
  bool IsPerson(const ::Entity& e) const override { return Body(e).person; }
  bool IsManOrCreature(const ::Entity& e) const override { return Body(e).person || Body(e).creature; }
  bool IsFireplace(const ::Entity& e) const override { return Body(e).fireplace; }
  bool BodyHidden(const ::Entity& e) const override { return Body(e).hidden; }
  void HideBody(::Entity& e) const override { Body(e).hidden = true; }
  void KillFarFromPlayers(::Entity& e, float, ::Entity*) const override { Body(e).dead = true; }
  bool InVehicle(const ::Entity& e) const override { return Body(e).inVehicle; }
  bool IsPlayingPlayerBody(const ::Entity& e) const override { return Body(e).player; }
  bool ServerRunning() const override { return true; }
  int32_t AITeam(const ::Entity& e) const override { return Body(e).team; }
  bool HasVisibilityBoosts(const ::Entity& e) const override { return Body(e).boosts > 0.0f; }
  float VisibilityBoostSum(const ::Entity& e) const override { return Body(e).boosts; }
  float ContinuousNoiseAt(const ::Entity& e, const Vector3&) const override { return Body(e).continuousNoise; }
  void AddOwnNoise(::Entity& e, float amount) const override { Body(e).own += amount; }
  void ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const override;
  // The players' bodies as one list while listBodies is set.
  const std::vector<::Entity*>* PlayingBodyList() const override;
  void ForEachAIEntityInRadius(const Vector3& centre, float radius,
                               const std::function<bool(::Entity&)>& visit) const override;
  void ObjectsOnLine(const Vector3& from, const Vector3& to, float radius, const ::Entity* a, const ::Entity* b,
                     ::CollisionBuffer& hits) const override;
  float Rain() const override { return rain; }
  float Fog() const override { return fog; }
  float Night() const override { return night; }
  float SeaAt(const Vector3&) const override { return sea; }

  zrn::AIStance Stance(const ::Entity& e) const override { return Body(e).stance; }

  // Walls: an entity (one of the stand-ins) that blocks every line unless
  // it is ignored.
  std::vector<::Entity*> walls;
  mutable std::vector<std::array<Vector3, 2>> lines;
  bool listBodies = false;
  float rain = 0.0f;
  float fog = 0.0f;
  float night = 0.0f;
  float sea = 0.0f;

 private:
  struct alignas(64) Slot {
    unsigned char bytes[64];
  };
  std::vector<std::unique_ptr<Slot>> slots_;
  mutable std::map<const ::Entity*, FakeBody> bodies_;
  std::vector<::Entity*> order_;
  mutable std::vector<::Entity*> bodyList_;
};

class PerceptionFixture : public ai_agent_test::AiAgentFixture {
 protected:
  PerceptionFixture();
  // A template with the target system class and its lines.
  zrn::AIAgentTemplate& TemplateWith(const std::string& name, const std::string& targetClass,
                                     const std::string& lines = "", const std::string& extra = "");

  FakePerception perception_;
};

}  // namespace ai_perception_test
