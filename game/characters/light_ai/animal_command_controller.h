#pragma once
// The main command of an animal's animation-physics agent: each step it
// reads what the animal's entity controller wants (speed, turn, look,
// alert level, behaviour, attack, jump, death) and writes it into the
// animal's graph as variables and graph commands; it reports the graph's
// attack and jump tags and its AI and step events to the animal.

#include <cstdint>
#include <limits>
#include <vector>

#include "game/characters/animphys/anim_phys_agent_type.h"
#include "game/characters/animphys/anim_phys_command.h"

class ILightAIController;
struct AnimalCommandConfig;

// Where the inputs go: the agent's graph unless a test listens.
class AnimalGraphInputs {
 public:
  virtual ~AnimalGraphInputs() = default;
  virtual void SetFloat(uint16_t index, float value) = 0;
  virtual void SetInt(uint16_t index, int32_t value) = 0;
  // A queued command of that id takes the new value.
  virtual void QueueCommand(int32_t id, int32_t value) = 0;
};

// The graph's names the command writes, unbound until found. Binding stops
// at the first name the graph lacks; the rest stay unbound and are never
// written.
struct AnimalGraphBindings {
  uint16_t speed = gamelib::kAnimPhysNoVariable;
  uint16_t turn = gamelib::kAnimPhysNoVariable;
  uint16_t lookXAngle = gamelib::kAnimPhysNoVariable;
  uint16_t lookYAngle = gamelib::kAnimPhysNoVariable;
  uint16_t alertLevel = gamelib::kAnimPhysNoVariable;
  uint16_t behaviorAction = gamelib::kAnimPhysNoVariable;
  int32_t lookAtCommand = gamelib::kAnimPhysNoCommand;
  int32_t attackCommand = gamelib::kAnimPhysNoCommand;
  int32_t attackSuccessCommand = gamelib::kAnimPhysNoCommand;
  // No graph names the jump command: the slot stays unbound.
  int32_t jumpCommand = gamelib::kAnimPhysNoCommand;
  int32_t deathCommand = gamelib::kAnimPhysNoCommand;

  void Bind(const gamelib::AnimPhysAgentType& type);
};

// The animation core's handles of the tags and events the command reads
// (-1: none).
struct AnimalGraphTags {
  int32_t attacking = -1;
  int32_t jumping = -1;
  int32_t animatedTurn = -1;
  int32_t aiEvent = -1;
  int32_t stepEvent = -1;

  // Through the current animation core.
  static AnimalGraphTags Resolve();
};

// A critically damped spring towards a target angle; without a positive
// smoothing time it follows the target at once.
struct AnimalLookFilter {
  float smoothingTime = 0.1f;
  float maximumSpeed = std::numeric_limits<float>::max();
  float value = 0.0f;
  float velocity = 0.0f;

  void Reset(float target) {
    value = target;
    velocity = 0.0f;
  }
  float Step(float target, float dt);
};

// The graph speed of the controller's speed: with the mapping in use, the
// whole index below the first entry above the speed plus the fraction of
// the way to it (the last index beyond every entry); 0 with fewer than two
// entries.
float MappedAnimalSpeed(const std::vector<float>& mapping, bool useMapping, float speed);
// The graph's value of a behaviour action and of an attack name hash;
// hashes of neither table are written as they are.
int32_t AnimalBehaviourActionValue(uint32_t hash);
int32_t AnimalAttackValue(uint32_t hash);

class AIAnimalCommandInputController final : public gamelib::AnimPhysCommand {
 public:
  static constexpr uint8_t kCommandType = 40;
  // Tag state bits.
  static constexpr uint32_t kJumpingBit = 1;
  static constexpr uint32_t kAttackingBit = 2;
  using TagStateListener = void (*)(void* user, uint32_t newState, uint32_t oldState);
  using EventListener = void (*)(void* user, const char* argument, int32_t value);

  // Binds the agent type's names; the settings may be null (the type has
  // no "CommandInputController").
  AIAnimalCommandInputController(gamelib::AnimPhysAgent& agent, const ILightAIController& controller,
                                 const AnimalCommandConfig* config);
  // With its bindings and handles given (no agent).
  AIAnimalCommandInputController(const ILightAIController& controller, const AnimalCommandConfig* config,
                                 const AnimalGraphBindings& bindings, const AnimalGraphTags& tags);

  uint8_t GetCommandType() const override { return kCommandType; }
  bool IsCommandType(uint8_t type) const override { return type == kCommandType; }
  bool IsCommandKindOf(uint8_t type) const override { return type == kCommandType; }
  void OnActivate(gamelib::AnimPhysCommand* previous) override;
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo& info) override;
  void PrePhysUpdate(const gamelib::AnimPhysPrePhysContext& context) override;
  bool PostPhysUpdate(gamelib::AnimPhysPostPhysContext&) override { return true; }

  // The per-step transfer from the entity controller into the graph.
  void WriteInputs(AnimalGraphInputs& graph, float dt);
  // The tags and events of the step; the turn becomes the root rotation
  // unless the graph turns the animal itself.
  void ReadStep(gamelib::AnimPhysPrePhysContext& context);
  void ResetSpeed(AnimalGraphInputs& graph);

  // The listeners are called last registered first; a removal takes out
  // the first entry of that user and function.
  void AddTagStateListener(void* user, TagStateListener listener);
  void RemoveTagStateListener(void* user, TagStateListener listener);
  void AddAIEventListener(void* user, EventListener listener);
  void RemoveAIEventListener(void* user, EventListener listener);
  void AddStepEventListener(void* user, EventListener listener);
  void RemoveStepEventListener(void* user, EventListener listener);

  const AnimalGraphBindings& Bindings() const { return bindings_; }
  uint32_t TagState() const { return tagState_; }
  bool AnimatedTurn() const { return animatedTurn_; }
  const AnimalLookFilter& LookX() const { return lookX_; }
  const AnimalLookFilter& LookY() const { return lookY_; }

 private:
  template <class Listener>
  struct Registration {
    void* user;
    Listener listener;
  };
  void Configure(const AnimalCommandConfig* config);
  void DispatchEvent(const gamelib::AnimPhysPrePhysContext& context, int32_t event,
                     const std::vector<Registration<EventListener>>& listeners);

  const ILightAIController& controller_;
  std::vector<float> speedMapping_;
  bool useSpeedMapping_ = false;
  AnimalGraphBindings bindings_;
  AnimalGraphTags tags_;
  bool lastLookAtEnabled_ = false;
  bool lastDead_ = false;
  int32_t lastAttackValue_ = 0;
  bool lastAttackSuccess_ = false;
  bool lastJumping_ = false;
  bool animatedTurn_ = false;
  uint32_t tagState_ = 0;
  AnimalLookFilter lookX_;
  AnimalLookFilter lookY_;
  std::vector<Registration<TagStateListener>> tagStateListeners_;
  std::vector<Registration<EventListener>> aiEventListeners_;
  std::vector<Registration<EventListener>> stepEventListeners_;
};
