/*
 * Carries the entity controller's wishes into the animation graph and the graph's tags and events
 * back out, once per agent step. PreAnimUpdate sends the wishes through WriteInputs before the
 * graph runs, and PrePhysUpdate hands the context to ReadStep, which calls the listeners and sets
 * the root rotation. Continuous values are written each step, while graph commands are queued only
 * on a change, which the last-step members detect. Names that were not bound are skipped silently,
 * so a graph with fewer inputs still works.
 */
#include "game/characters/light_ai/animal_command_controller.h"

#include <algorithm>
#include <cmath>

#include "animation/anim_core.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/light_ai_brain.h"

namespace animal_command {
namespace {

// The second factor is 1 / pi, so 1 radian becomes about 57.3 degrees.
constexpr float kDegreesPerRadian = 180.0f * 0.31830987f;
// Hashes the controller answers when it has no behaviour or attack.
constexpr uint32_t kNoHash = 0xFFFFFFFFu;
// The value the one-shot commands are queued with.
constexpr int32_t kOneShotValue = static_cast<int32_t>(0x80000000u);

// The graph's inputs on the agent.
class AgentGraphInputs final : public AnimalGraphInputs {
 public:
  // Holds only a reference; the callers build one on the stack for a single call.
  explicit AgentGraphInputs(gamelib::AnimPhysAgent& agent) : agent_(agent) {}
  void SetFloat(uint16_t index, float value) override { agent_.SetFloatVariable(index, value); }
  void SetInt(uint16_t index, int32_t value) override { agent_.SetIntVariable(index, value); }
  void QueueCommand(int32_t id, int32_t value) override { agent_.QueueCommand(id, value); }

 private:
  gamelib::AnimPhysAgent& agent_;
};

// Without a core the handle is -1, which DispatchEvent takes as "no such event".
int32_t TagHandle(zrn::AnimCore* core, const char* name) { return core != nullptr ? core->InternName(name) : -1; }

bool Bound(uint16_t index) { return index != gamelib::kAnimPhysNoVariable; }
bool Bound(int32_t id) { return id != gamelib::kAnimPhysNoCommand; }

// Both the user and the function must match. A pair that is not registered leaves the list alone,
// and the other entries keep their order.
template <class Registration, class Listener>
void RemoveFirst(std::vector<Registration>& list, void* user, Listener listener) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const Registration& entry) {
    return entry.user == user && entry.listener == listener;
  });
  if (found != list.end()) list.erase(found);
}

}  // namespace
}  // namespace animal_command

void AnimalGraphBindings::Bind(const gamelib::AnimPhysAgentType& type) {
  // In order; the first name the graph lacks (the lookup says which) ends
  // the binding.
  const struct {
    // Each row pairs a slot of this struct with its graph name, so the order of the rows decides
    // what survives a missing name. A graph without "alertLevel" still gets speed, turn and both
    // look angles, but neither behaviorAction nor a single command, because the return below
    // leaves the whole function.
    uint16_t* index;
    const char* name;
    bool isFloat;
  } variables[] = {{&speed, "speed", true},          {&turn, "turn", true},
                   {&lookXAngle, "lookXAngle", true}, {&lookYAngle, "lookYAngle", true},
                   {&alertLevel, "alertLevel", false}, {&behaviorAction, "behaviorAction", false}};
  for (const auto& variable : variables) {
    *variable.index = variable.isFloat ? type.FindFloatVariable(variable.name) : type.FindIntVariable(variable.name);
    if (!animal_command::Bound(*variable.index)) return;
  }
  // Reached only when all six variables were found. The jump command has no row here, so Bind
  // leaves that slot as it was.
  const struct {
    int32_t* id;
    const char* name;
  } commands[] = {{&lookAtCommand, "CMD_LookAt"},
                  {&deathCommand, "CMD_Death"},
                  {&attackCommand, "CMD_Attack"},
                  {&attackSuccessCommand, "CMD_AttackSuccess"}};
  for (const auto& command : commands) {
    *command.id = type.FindCommand(command.name);
    if (!animal_command::Bound(*command.id)) return;
  }
}

// The handles belong to the core that is current at this call and are not looked up again by the
// controller.
AnimalGraphTags AnimalGraphTags::Resolve() {
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  AnimalGraphTags tags;
  tags.attacking = animal_command::TagHandle(core, "TagAttacking");
  tags.jumping = animal_command::TagHandle(core, "TagJumping");
  tags.animatedTurn = animal_command::TagHandle(core, "TagAnimatedTurn");
  tags.aiEvent = animal_command::TagHandle(core, "EventAIEvent");
  tags.stepEvent = animal_command::TagHandle(core, "EventStep");
  return tags;
}

// Moves the angle one step towards the target and keeps the velocity for the next step. With a
// smoothing time of 0.2, dt 0.02, and the angle and velocity at 0, a target of 0.5 gives omega 10,
// k 0.2 and decay 0.819; the angle becomes about 0.009 and the velocity about 0.82, so the motion
// starts gently.
float AnimalLookFilter::Step(float target, float dt) {
  // A timeout of 0 (or below) would divide by it: the angle then follows at
  // once.
  if (!(smoothingTime > 0.0f)) {
    Reset(target);
    return value;
  }
  const float omega = 2.0f / smoothingTime;
  const float k = omega * dt;
  const float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
  // A negative speed limit allows no change rather than bounds the wrong
  // way round.
  const float maxChange = std::max(smoothingTime * maximumSpeed, 0.0f);
  // A target too far away is replaced by one maxChange from the current angle, since the last line
  // works from value - change. At 0.2 s and pi rad/s that distance is about 0.63 radians.
  const float change = std::clamp(value - target, -maxChange, maxChange);
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  value = (value - change) + (change + temp) * decay;
  return value;
}

// With the mapping {0, 1.5, 4}, a speed of 2.75 lies halfway between entries 1 and 2 and gives
// 1.5; a speed of 5 gives 2. The entries must ascend, because the first one above the speed ends
// the search.
float MappedAnimalSpeed(const std::vector<float>& mapping, bool useMapping, float speed) {
  if (!useMapping) return speed;
  if (mapping.size() < 2) return 0.0f;
  for (size_t i = 1; i < mapping.size(); ++i) {
    // The comparison is strict, so a speed equal to an inner entry starts the next segment with
    // fraction 0 and gives that entry's index exactly.
    if (speed < mapping[i]) {
      const float span = mapping[i] - mapping[i - 1];
      // Two equal entries: the speed sits on the lower index.
      const float fraction = span != 0.0f ? (speed - mapping[i - 1]) / span : 0.0f;
      return static_cast<float>(i - 1) + fraction;
    }
  }
  return static_cast<float>(mapping.size() - 1);
}

// Several hashes may share one value. An unlisted hash keeps its bits and can therefore come out
// negative. WriteInputs filters out 0 and kNoHash before it calls this.
int32_t AnimalBehaviourActionValue(uint32_t hash) {
  switch (hash) {
    case 0x76944CE1u: return 0;
    case 0x28784458u:
    case 0xCACCA12Au: return 1;
    case 0xC2148ECDu:
    case 0xCACCA129u: return 2;
    case 0xA8C27D96u:
    case 0xCACCA128u: return 3;
    case 0x516D30BEu:
    case 0x79AD6941u: return 4;
    case 0xAFBD6D8Bu: return 5;
    case 0xCFF37AF3u: return 6;
    case 0xAAEE68B6u: return 7;
    case 0x59C760DDu: return 8;
    default: return static_cast<int32_t>(hash);
  }
}

int32_t AnimalAttackValue(uint32_t hash) {
  switch (hash) {
    case 0x316871B1u: return 0;
    case 0x42FBB1D2u: return 1;
    case 0xB39F0DFFu: return 2;
    case 0x7344C93Au: return 3;
    case 0x234605F1u: return 4;
    case 0x27C1C1CEu: return 5;
    case 0xA4749C75u: return 6;
    default: return static_cast<int32_t>(hash);
  }
}

// The entity controller is kept by reference and must outlive this command. Tags are resolved and
// names bound once, here.
AIAnimalCommandInputController::AIAnimalCommandInputController(gamelib::AnimPhysAgent& agent,
                                                               const ILightAIController& controller,
                                                               const AnimalCommandConfig* config)
    : AnimPhysCommand(&agent), controller_(controller), tags_(AnimalGraphTags::Resolve()) {
  bindings_.Bind(agent.Type());
  Configure(config);
}

// With a null agent, OnActivate and PreAnimUpdate write nothing; the caller drives WriteInputs and
// ReadStep itself.
AIAnimalCommandInputController::AIAnimalCommandInputController(const ILightAIController& controller,
                                                               const AnimalCommandConfig* config,
                                                               const AnimalGraphBindings& bindings,
                                                               const AnimalGraphTags& tags)
    : AnimPhysCommand(nullptr), controller_(controller), bindings_(bindings), tags_(tags) {
  Configure(config);
}

void AIAnimalCommandInputController::Configure(const AnimalCommandConfig* config) {
  // Without settings the filters keep their provisional 0.1 s and no speed
  // limit; the configuration's defaults are 0.2 s and pi.
  if (config == nullptr) return;
  // The mapping is copied, so later changes to the settings do not reach this command.
  speedMapping_ = config->movementSpeedMapping;
  useSpeedMapping_ = config->useSpeedMapping;
  for (AnimalLookFilter* filter : {&lookX_, &lookY_}) {
    filter->smoothingTime = config->lookAtFilterTimeout;
    filter->maximumSpeed = config->lookAtFilterSpeed;
  }
}

void AIAnimalCommandInputController::ResetSpeed(AnimalGraphInputs& graph) {
  if (animal_command::Bound(bindings_.speed)) graph.SetFloat(bindings_.speed, 0.0f);
}

// The graph's speed is 0 from activation until the next PreAnimUpdate writes the controller's
// speed.
void AIAnimalCommandInputController::OnActivate(gamelib::AnimPhysCommand*) {
  if (agent_ == nullptr) return;
  animal_command::AgentGraphInputs graph(*agent_);
  ResetSpeed(graph);
}

bool AIAnimalCommandInputController::PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) {
  if (agent_ != nullptr) {
    animal_command::AgentGraphInputs graph(*agent_);
    WriteInputs(graph, info.dt);
  }
  return true;
}

void AIAnimalCommandInputController::WriteInputs(AnimalGraphInputs& graph, float dt) {
  using animal_command::Bound;
  const auto setFloat = [&graph](uint16_t index, float value) {
    if (Bound(index)) graph.SetFloat(index, value);
  };
  const auto queue = [&graph](int32_t id, int32_t value) {
    if (Bound(id)) graph.QueueCommand(id, value);
  };
  setFloat(bindings_.speed, MappedAnimalSpeed(speedMapping_, useSpeedMapping_, controller_.Speed()));
  setFloat(bindings_.turn, controller_.TurnRate() * animal_command::kDegreesPerRadian);

  const bool lookAt = controller_.LookAtEnabled();
  // Switching look-at on or off puts both filters on the present angles with no velocity.
  // Otherwise a new look would sweep in from wherever the last one ended.
  if (lookAt != lastLookAtEnabled_) {
    queue(bindings_.lookAtCommand, lookAt ? 1 : 0);
    lookX_.Reset(controller_.LookYawDifference());
    lookY_.Reset(controller_.LookPitchDifference());
  }
  // While look-at is off the angles are not written, so the graph keeps the last ones.
  if (lookAt) {
    setFloat(bindings_.lookXAngle, lookX_.Step(controller_.LookYawDifference(), dt) * animal_command::kDegreesPerRadian);
    setFloat(bindings_.lookYAngle,
             lookY_.Step(controller_.LookPitchDifference(), dt) * animal_command::kDegreesPerRadian);
  }
  lastLookAtEnabled_ = lookAt;

  if (Bound(bindings_.alertLevel)) graph.SetInt(bindings_.alertLevel, controller_.AlertLevel());
  // Without an action the variable is left as it is rather than set to 0, which is itself the
  // value of a listed action.
  const uint32_t action = controller_.BehaviourActionHash();
  if (action != 0 && action != animal_command::kNoHash && Bound(bindings_.behaviorAction)) {
    graph.SetInt(bindings_.behaviorAction, AnimalBehaviourActionValue(action));
  }

  // The raw hash is compared, not the mapped value, and it is remembered even when it is 0. The
  // sequence A, A, 0, A therefore queues A twice, and going straight from A to B queues B.
  const uint32_t attack = controller_.AttackNameHash();
  const int32_t attackValue = static_cast<int32_t>(attack);
  if (attack != 0 && attack != animal_command::kNoHash && attackValue != lastAttackValue_) {
    queue(bindings_.attackCommand, AnimalAttackValue(attack));
  }
  lastAttackValue_ = attackValue;

  const bool attackSuccess = controller_.AttackSucceeded();
  // Queued on the step the flag comes on; it must go off for a step before it can queue again.
  // Jump and death below work the same way.
  if (attackSuccess && !lastAttackSuccess_) queue(bindings_.attackSuccessCommand, animal_command::kOneShotValue);
  lastAttackSuccess_ = attackSuccess;

  const bool jumping = controller_.Jumping();
  // With bindings made by Bind the slot is unbound and the queue helper drops this; only bindings
  // passed in by the caller can name a jump command.
  if (jumping && !lastJumping_) queue(bindings_.jumpCommand, static_cast<int32_t>(controller_.JumpValue()));
  lastJumping_ = jumping;

  const bool dead = controller_.Dead();
  if (dead && !lastDead_) queue(bindings_.deathCommand, animal_command::kOneShotValue);
  lastDead_ = dead;
}

void AIAnimalCommandInputController::PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) {
  // The agent reads the root rotation from the context it handed in.
  ReadStep(const_cast<gamelib::AnimPhysPrePhysContext&>(context));
}

void AIAnimalCommandInputController::ReadStep(gamelib::AnimPhysPrePhysContext& context) {
  uint32_t state = 0;
  if (context.HasTag(tags_.attacking)) state |= kAttackingBit;
  if (context.HasTag(tags_.jumping)) state |= kJumpingBit;
  // Listeners hear changes only. If a jump starts during an attack the state goes from 2 to 3, and
  // they receive 3 and 2.
  if (state != tagState_) {
    const uint32_t previous = tagState_;
    // Stored before the calls, so a listener that asks TagState() gets the new state.
    tagState_ = state;
    // A listener may unregister itself: each is called from a copy.
    const std::vector<Registration<TagStateListener>> listeners = tagStateListeners_;
    for (auto entry = listeners.rbegin(); entry != listeners.rend(); ++entry) entry->listener(entry->user, state, previous);
  }
  // Events go out after the tag change and do not depend on one.
  DispatchEvent(context, tags_.aiEvent, aiEventListeners_);
  DispatchEvent(context, tags_.stepEvent, stepEventListeners_);

  animatedTurn_ = context.HasTag(tags_.animatedTurn);
  if (!animatedTurn_) {
    // A turn about the Y axis as a quaternion, which takes half the angle: a step of 0.1 radians
    // gives y = 0.05 and w = 0.9988. When the graph has the animated turn tag, its own root
    // rotation stays untouched.
    const float half = controller_.TurnStep() * 0.5f;
    context.rootRotation = Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half));
  }
}

// Reports only the first fired event of that name in a step; later ones of the same name are
// passed over.
void AIAnimalCommandInputController::DispatchEvent(const gamelib::AnimPhysPrePhysContext& context, int32_t event,
                                                   const std::vector<Registration<EventListener>>& listeners) {
  if (event < 0 || context.events == nullptr) return;
  for (uint32_t i = 0; i < context.eventCount; ++i) {
    const zrn::AnimFiredEvent& fired = context.events[i];
    if (fired.nameId != event) continue;
    // A copy, so the list may change during the calls. A listener removed by another one is still
    // called for this event.
    const std::vector<Registration<EventListener>> called = listeners;
    for (auto entry = called.rbegin(); entry != called.rend(); ++entry) {
      // A missing parameter arrives as an empty string, so listeners need no null check.
      entry->listener(entry->user, fired.parameter != nullptr ? fired.parameter : "", fired.value);
    }
    return;
  }
}

// Duplicates are kept: a pair added twice is called twice and needs two removals.
void AIAnimalCommandInputController::AddTagStateListener(void* user, TagStateListener listener) {
  tagStateListeners_.push_back({user, listener});
}
void AIAnimalCommandInputController::RemoveTagStateListener(void* user, TagStateListener listener) {
  animal_command::RemoveFirst(tagStateListeners_, user, listener);
}
void AIAnimalCommandInputController::AddAIEventListener(void* user, EventListener listener) {
  aiEventListeners_.push_back({user, listener});
}
void AIAnimalCommandInputController::RemoveAIEventListener(void* user, EventListener listener) {
  animal_command::RemoveFirst(aiEventListeners_, user, listener);
}
void AIAnimalCommandInputController::AddStepEventListener(void* user, EventListener listener) {
  stepEventListeners_.push_back({user, listener});
}
void AIAnimalCommandInputController::RemoveStepEventListener(void* user, EventListener listener) {
  animal_command::RemoveFirst(stepEventListeners_, user, listener);
}
