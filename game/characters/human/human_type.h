#pragma once
// The configuration type of the human characters on the animation graph:
// on top of everything a character type reads, the graph binding
// ("ZRNAnimSys"), the tuning of the move and look-at commands, the model
// proxies attached to graph bones and the table of items in hands.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/characters/animphys/anim_phys_agent_type.h"
#include "game/characters/human/human_item_behaviour.h"
#include "game/characters/man/man_type.h"

class ParamEntry;

struct HumanMoveDirParams {
  float runSpringTimeout = 0.1f;
  float runSpringMaxChange = 3.0f;
  float dirFilterTimeout = 0.1f;
  float dirFilterSpeed = 6.2831855f;
  // Radians.
  float maxSprintAngle = 0.0f;
};

struct HumanLookAtParams {
  float headDirFilterTimeout = 0.2f;
  float headDirFilterSpeed = 3.1415927f;
};

struct HumanBoneAttachment {
  std::string proxyBone;
  std::string graphBone;
};

// What the human type reads of its configuration class; apart from the
// character type so that it is read, and tested, on its own.
class HumanTypeConfig {
 public:
  // Arrays of the configuration beyond this are refused.
  static constexpr int32_t kMaxArrayItems = 1024;

  void Read(const ParamEntry& cls);

  // Null without the "ZRNAnimSys" class.
  gamelib::AnimPhysAgentType* AgentType() const { return agentType_.get(); }
  const std::optional<HumanMoveDirParams>& MoveDir() const { return moveDir_; }
  const std::optional<HumanLookAtParams>& LookAt() const { return lookAt_; }
  const std::vector<HumanBoneAttachment>& Attachments() const { return attachments_; }
  HumanItemBehaviourTable& Items() { return items_; }
  const HumanItemBehaviourTable& Items() const { return items_; }

 private:
  void ReadItemTable(const ParamEntry& array);
  void ReadVornPlayer(const ParamEntry& cls);

  std::unique_ptr<gamelib::AnimPhysAgentType> agentType_;
  std::optional<HumanMoveDirParams> moveDir_;
  std::optional<HumanLookAtParams> lookAt_;
  std::vector<HumanBoneAttachment> attachments_;
  HumanItemBehaviourTable items_;
};

class HumanType : public ManType {
 public:
  explicit HumanType(const ParamEntryPtr& entry);
  ~HumanType() override;

  size_t GetMemorySize() const override { return sizeof(HumanType); }
  // A character on the graph: of the scripts' class of the type when that
  // derives from "Human", else a plain one.
  Object* CreateObject(bool flag, const CreationRecord& record) override;

  gamelib::AnimPhysAgentType* AgentType() const { return config_.AgentType(); }
  const HumanTypeConfig& Config() const { return config_; }

  // The entry of the item's class or the nearest base class in the table,
  // else the default entry.
  const HumanItemBehaviourEntry& FindItemBehaviour(const ParamEntry& itemClass) const;
  int32_t AddItemBehaviour(const char* itemClass, const char* animInstance, const HumanItemBehaviorCfg& behaviour);
  void ResetItemBehaviours() { config_.Items().Reset(); }
  void SetDefaultItemBehaviour(const char* animInstance, const HumanItemBehaviorCfg& behaviour) {
    config_.Items().SetDefault(animInstance, behaviour);
  }
  // True the first time a character of this type is made without a graph
  // agent, so that the type is named once, not once per character.
  bool FirstPoselessCharacter() const { return !poselessSaid_.exchange(true); }

 private:
  HumanTypeConfig config_;
  mutable std::atomic<bool> poselessSaid_{false};
};
