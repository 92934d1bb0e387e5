#pragma once
// Everything the agent AI knows about one kind of creature, loaded once
// from the "AIAgentTemplate" class of its configuration and shared by every
// agent of that kind: name, team, default group template, head-look bone,
// high-level behaviour with its slots, activity and target-system data,
// noise ranges and path-agent size. Load errors are logged with their
// configuration source and remembered (without it) in `errors`.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_target_system.h"
#include "core/diagnostics.h"

class ParamEntry;

namespace zrn {

class AIAgentTemplateBank;
class AIWorld;

struct AIAgentNoiseParams {
  float rangeMin = 50.0f;
  float rangeMax = 100.0f;
  float rangeShotMin = 80.0f;
  float rangeShotMax = 150.0f;
  // Team index to multiplier of noise strength; 1 for a team without entry.
  std::unordered_map<int32_t, float> teamMultipliers;

  float GetTeamMultiplier(int32_t team) const;
};

class AIAgentTemplate {
 public:
  explicit AIAgentTemplate(AIAgentTemplateBank& bank) : bank_(bank) {}
  AIAgentTemplate(const AIAgentTemplate&) = delete;
  AIAgentTemplate& operator=(const AIAgentTemplate&) = delete;

  void Load(const ParamEntry& templateClass, AIWorld& world);
  // Logs the message with " File:" and the class's configuration source,
  // and keeps it without them in `errors`. Whether the template stays
  // valid is the caller's decision.
  void ReportError(const ParamEntry& configClass, const char* format, ...) VORN_PRINTF(3, 4);

  // Null for an activity the template did not configure.
  const AIActivityData* ActivityData(int32_t activityId) const;

  std::string name;
  std::string headLookBoneName;
  int32_t defaultGroupTemplateId = -1;
  int32_t teamId = -1;
  bool valid = false;
  std::unique_ptr<AIBehaviourHLData> hlData;
  std::unordered_map<int32_t, std::unique_ptr<AIActivityData>> activityData;
  std::unique_ptr<AITargetSystemData> targetSystemData;
  AIAgentNoiseParams noise;
  AIAgentPathParams pathAgent;
  std::vector<std::string> errors;
  std::string errorSource;

  AIAgentTemplateBank& Bank() const { return bank_; }

 private:
  void LoadHighLevelBehaviour(const ParamEntry& templateClass, AIWorld& world);
  void LoadActivities(const ParamEntry& templateClass, AIWorld& world);
  void LoadTargetSystem(const ParamEntry& templateClass, AIWorld& world);
  void LoadNoise(const ParamEntry& noiseClass, AIWorld& world);
  void LoadPathAgent(const ParamEntry& pathClass);

  AIAgentTemplateBank& bank_;
};

// The template bank hashes a name's bytes as signed characters,
// h = h * 37 + byte, and compares names exactly.
struct AITemplateNameHash {
  uint32_t operator()(const std::string& name) const;
};

class AIAgentTemplateBank {
 public:
  explicit AIAgentTemplateBank(AIWorld& world) : world_(world) {}
  AIAgentTemplateBank(const AIAgentTemplateBank&) = delete;
  AIAgentTemplateBank& operator=(const AIAgentTemplateBank&) = delete;

  // The template of the class's "name", loaded from this class the first
  // time; valid or not, it is kept and returned again without new messages.
  // Null, with a report line, for a name longer than kMaxAINameBytes.
  AIAgentTemplate* FromConfig(const ParamEntry& templateClass);
  // Null when no template of that name was loaded.
  AIAgentTemplate* Find(const std::string& name) const;
  size_t Count() const { return templates_.Count(); }
  void Clear() { templates_.Clear(); }

  AIWorld& World() const { return world_; }

 private:
  AIWorld& world_;
  AIOpenMap<std::string, std::unique_ptr<AIAgentTemplate>, AITemplateNameHash> templates_;
};

}  // namespace zrn
