/*
 * Joins a human character to the brains, which supply a controller for its wishes and an agent for
 * its thinking. The constructor obtains the controller and binds the graph to it; the agent and
 * the physics body follow in CreateAIAgent, once the character has been placed. From then on hits,
 * transform changes and death are passed to the agent. Several methods fall back on the human
 * character's behaviour when there is no agent or agent template.
 */
#include "game/characters/light_ai/light_ai.h"

#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include "animation/compiled/anim_graph_instance.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"

namespace light_ai_object {
namespace {

// The box of the body, about the feet.
constexpr Vector3 kLightAIBoxLow{-1.5f, -0.1f, -3.15f};
constexpr Vector3 kLightAIBoxHigh{1.5f, 3.5f, 3.15f};
constexpr float kLightAIRadius = 4.0f;

// The box grows about its centre by (scale - 1) / 2 of its size each side.
void WidenLightAIBox(ObjectBox& box, float scale) {
  // At scale 2 the height from -0.1 to 3.5 grows by 1.8 each way, to -1.9 and 5.3: twice the size
  // about the same centre.
  const Vector3 grow = (box[1] - box[0]) * ((scale - 1.0f) * 0.5f);
  box[0] = box[0] - grow;
  box[1] = box[1] + grow;
}

}  // namespace
}  // namespace light_ai_object

Object* LightAIType::CreateObject(bool flag, const CreationRecord& record) {
  return new LightAI(*this, flag, record);
}

LightAI::LightAI(LightAIType& type, bool fullCreate, const CreationRecord& record)
    : Man(type, fullCreate, record), ownVisualState_(ManState()), animFunctions_(*this) {
  // Derived parts such as Animal are not built yet, so a virtual call the brains make on this
  // character here reaches LightAI's version at most.
  controller_ = TheLightAIBrains().CreateController(*this);
  if (animGraphInstance) {
    // The functions are registered before the controller receives the graph.
    animFunctions_.RegisterInto(animGraphInstance->Functions());
    if (controller_ != nullptr) controller_->BindGraph(animGraphInstance.get());
  }
  SetSimulationPrecisions(0.1f, 0.2f);
  SetSecondaryPrecisions(0.1f);
}

// The agent goes first, then the graph, then the controller. Agent and controller are handed back
// to the brains that made them, and each pointer is cleared beforehand, so a call that returns
// here during the deletion finds null.
LightAI::~LightAI() {
  if (agent_ != nullptr) {
    ILightAIAgent& agent = *agent_;
    agent_ = nullptr;
    TheLightAIBrains().DeleteAgent(agent);
  }
  // The graph calls into this character's functions: it goes before them.
  animGraphInstance.reset();
  if (controller_ != nullptr) {
    ILightAIController& controller = *controller_;
    controller_ = nullptr;
    TheLightAIBrains().DeleteController(controller);
  }
  attackMemory_.damageAmmo = nullptr;
  damageSpheres_.Clear();
}

const LightAIType& LightAI::LightType() const { return static_cast<const LightAIType&>(Type()); }

void LightAI::CreateAIAgent() { CreateAgentIn(nullptr); }

void LightAI::CreateAIAgent(zrn::AIGroup& group) { CreateAgentIn(&group); }

// A second call keeps the first agent and ignores the new group. The physics call is virtual, so
// an Animal builds its own kind of body at this point.
void LightAI::CreateAgentIn(zrn::AIGroup* group) {
  const LightAIType& type = LightType();
  if (type.agentTemplate != nullptr && agent_ == nullptr) {
    agent_ = TheLightAIBrains().CreateAgent(type.agentTemplate, *this, group);
  }
  // The character is placed by now: its body goes where it stands.
  CreateLightAIPhysics();
}

void LightAI::CreateLightAIPhysics() {
  // Each early return leaves characterController null, so a later call can try again; once a body
  // exists, further calls do nothing.
  if (!HasAgentTemplate() || characterController != nullptr) return;
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return;
  const ManType::MoveCollisionShapes* const shapes = GetMoveCollisionShapes(-1);
  if (shapes == nullptr || shapes->shapeA == nullptr) return;
  zrn::CharacterParameters parameters;
  // The move shapes are boxes or capsules, both convex.
  parameters.shapes = zrn::CharacterShapeSet{static_cast<btConvexShape*>(shapes->shapeA),
                                             static_cast<btConvexShape*>(shapes->shapeB), shapes->base};
  parameters.layerMask = kControllerLayerMask;
  parameters.mass = GetMass();
  characterController = world->CreateCharacterController(this, GetTransform(), &parameters, false);
  // The changeable up starts off; animals switch it on by their type.
  if (characterController != nullptr) characterController->SetFreeUp(false);
}

// Without a body the value is lost, not kept for a body made later.
void LightAI::SetControllerUpOption(bool value) {
  if (characterController != nullptr) characterController->SetFreeUp(value);
}

// Replaces the centre and radius passed in instead of enlarging them: radius 4 at scale 1, 8 at
// scale 2.
void LightAI::ExtendBoundingSphere(int32_t, Vector3& centre, float& radius, const ObjectVisualState& state,
                                   float scale) const {
  centre = state.Position();
  radius = light_ai_object::kLightAIRadius * scale;
}

// Ignores the pose and gives a fixed box about the feet, returning the radius. BodyBoundingSphere
// serves as a factor that can only enlarge: 1.5 gives a radius of 6, while 0.5 leaves 4.
float LightAI::GetAnimatedBoundingBox(int32_t, ObjectBox& box, const ObjectVisualState&, int32_t) const {
  box[0] = light_ai_object::kLightAIBoxLow;
  box[1] = light_ai_object::kLightAIBoxHigh;
  const float scale = BodyBoundingSphere();
  if (!(scale > 1.0f)) return light_ai_object::kLightAIRadius;
  light_ai_object::WidenLightAIBox(box, scale);
  return light_ai_object::kLightAIRadius * scale;
}

// Follows the same scale rule as GetAnimatedBoundingBox, so the two radii agree for a character
// with an agent template.
float LightAI::GetBoundingRadius(const ManVisualState& state) const {
  if (!HasAgentTemplate()) return Man::GetBoundingRadius(state);
  const float scale = BodyBoundingSphere();
  return scale > 1.0f ? light_ai_object::kLightAIRadius * scale : light_ai_object::kLightAIRadius;
}

// A hit between related agents is dropped entirely, damage included. Otherwise the agent hears of
// it before the damage is applied, so a fatal hit is still reported; a dead character takes the
// hit without a report. The entity passed on is null when the shooter is null or not an Entity.
void LightAI::Hit(Object* shooter, float damage, const Vector3& position) {
  const LightAI* const hitter = CastToLightAICharacter(shooter);
  if (hitter != nullptr && agent_ != nullptr && hitter->agent_ != nullptr && agent_->IsRelated(*hitter->agent_)) {
    return;
  }
  if (agent_ != nullptr && IsAlive()) agent_->OnHit(damage, dynamic_cast<Entity*>(shooter));
  Man::Hit(shooter, damage, position);
}

void LightAI::OnTransformChanged() {
  Man::OnTransformChanged();
  if (agent_ != nullptr) agent_->OnTransformChanged(GetTransform());
}

void LightAI::CheckDestroyed() {
  if (agent_ == nullptr) {
    Man::CheckDestroyed();
    return;
  }
  // Keeps OnDeath from being sent again while the dead flag stays set.
  if (DeadFlag()) return;
  const ManType& type = Type();
  // Total damage kills at exactly 1, but the head or body zone must exceed its limit.
  const bool dies = GetDamage() >= 1.0f || GetHitPointDamage(type.hitHeadIndex) > kFatalZoneDamage ||
                    GetHitPointDamage(type.hitBodyIndex) > kFatalZoneDamage;
  if (!dies) return;
  // Set before OnDeath, so the agent already finds the character dead.
  SetDead(true);
  // A character's current sound is one its graph started; the server
  // starts none, so there is none to stop here.
  agent_->OnDeath();
}

void LightAI::Sound(bool cameraEntity, float deltaT) {
  if (!SoundsPlay()) return;
  Man::Sound(cameraEntity, deltaT);
}

// -1 means no agent and thus no faction.
int32_t LightAI::AIFaction() const { return agent_ != nullptr ? agent_->Faction() : -1; }

// With an agent template the controller's speed decides, not the velocity of the visual state;
// without a controller the character counts as still.
bool LightAI::IsMovingNow() const {
  if (HasAgentTemplate()) return controller_ != nullptr && controller_->Speed() > 0.0f;
  return ManState().Speed().SquaredSize() > 0.0f;
}

// The step and the body are stopped together; WakeUp must undo both.
void LightAI::FallAsleep() {
  SetSimulationDisabled(true);
  if (characterController != nullptr) characterController->SetSuspended(true);
}

void LightAI::WakeUp() {
  SetSimulationDisabled(false);
  if (characterController != nullptr) characterController->SetSuspended(false);
}

// The kind check stands in for a dynamic cast, so a class may answer to LightAI only if it derives
// from it. Animal passes, as its IsKindOf also asks LightAI's. Null gives null.
LightAI* CastToLightAICharacter(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::LightAI) ? static_cast<LightAI*>(object)
                                                                            : nullptr;
}

const LightAI* CastToLightAICharacter(const Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::LightAI) ? static_cast<const LightAI*>(object)
                                                                            : nullptr;
}
