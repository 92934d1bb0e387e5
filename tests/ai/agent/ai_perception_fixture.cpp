/*
 * Answers the AI's questions about entities from a table of bodies that the test fills. An entity
 * is a bare address used as the key of bodies_, while order_ keeps the order of entry, so visits
 * are repeatable; the two must change together. The fixture installs this perception in the world.
 */
#include "tests/ai/agent/ai_perception_fixture.h"

#include <vector>

namespace ai_perception_test {

::Entity& FakePerception::Make(const FakeBody& body) {
  // Each slot is allocated on its own, so the address stays valid while slots_ grows.
  auto& slot = slots_.emplace_back(std::make_unique<Slot>());
  auto* entity = reinterpret_cast<::Entity*>(slot.get());
  bodies_[entity] = body;
  order_.push_back(entity);
  return *entity;
}

void FakePerception::Adopt(::Entity& entity, const FakeBody& body) {
  bodies_[&entity] = body;
  order_.push_back(&entity);
}

void FakePerception::Forget(const ::Entity& entity) {
  bodies_.erase(&entity);
  std::erase(order_, &entity);
}

// Throws for an entity that was never entered or has been forgotten.
FakeBody& FakePerception::Body(const ::Entity& entity) const { return bodies_.at(&entity); }

void FakePerception::ForEachPlayingBody(const std::function<bool(::Entity&)>& visit) const {
  for (::Entity* entity : order_) {
    if (Body(*entity).player && !visit(*entity)) return;
  }
}

const std::vector<::Entity*>* FakePerception::PlayingBodyList() const {
  // Null sends the caller to the visitor instead. The list is otherwise rebuilt on each call, so
  // an earlier result changes with it.
  if (!listBodies) return nullptr;
  bodyList_.clear();
  for (::Entity* entity : order_) {
    if (Body(*entity).player) bodyList_.push_back(entity);
  }
  return &bodyList_;
}

void FakePerception::ForEachAIEntityInRadius(const Vector3& centre, float radius,
                                             const std::function<bool(::Entity&)>& visit) const {
  for (::Entity* entity : order_) {
    if (Body(*entity).player) continue;
    if ((Body(*entity).position - centre).SquaredSize() < radius * radius && !visit(*entity)) return;
  }
}

void FakePerception::ObjectsOnLine(const Vector3& from, const Vector3& to, float, const ::Entity* a,
                                   const ::Entity* b, ::CollisionBuffer& hits) const {
  // Recorded even when nothing blocks, so tests can count the lines asked for.
  lines.push_back({from, to});
  for (::Entity* wall : walls) {
    if (wall == a || wall == b) continue;
    CollisionResult& hit = hits.Append();
    hit.position = Body(*wall).position;
  }
}

PerceptionFixture::PerceptionFixture() {
  world_->LoadAIParams(Parse(ai_agent_test::kTeamsConfig));
  world_->RegisterType(AiRegistry::kTargetSystem, "VXBase");
  world_->RegisterType(AiRegistry::kTargetSystem, "AmbientLife");
  // One object fills both roles, senses and looks.
  world_->SetPerception(&perception_, &perception_);
}

zrn::AIAgentTemplate& PerceptionFixture::TemplateWith(const std::string& name, const std::string& targetClass,
                                                      const std::string& lines, const std::string& extra) {
  return Template(name, "class TargetSystem" + targetClass + " { " + lines + " };\n" + extra);
}

}  // namespace ai_perception_test
