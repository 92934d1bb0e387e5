/*
 * Turns a configuration class into an AIAgentTemplate and keeps the result by name in
 * AIAgentTemplateBank. FromConfig looks the name up and on a miss runs Load, which reads name and
 * team, then the high-level behaviour, then activities, target system, noise and path-agent size.
 * A missing name, team or high-level behaviour ends Load early with valid false, while the later
 * parts are optional. Behaviour, activity and target-system classes are found by walking the
 * registries of AIWorld and asking whether the configuration has a class called prefix plus entry
 * name.
 */
#include "ai/agent/ai_agent_template.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_world.h"
#include "config/param_class_source.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace ai_agent_template {

constexpr size_t kErrorBufferSize = 16000;
constexpr uint32_t kTemplateLogLevel = 4;
constexpr uint32_t kTemplateLogChannel = 32;

// The source is asked of classes only; a plain value, or a class without a source, gives "No
// owner", so the log line always has something after " File:".
std::string SourceNameOf(const ParamEntry& entry) {
  const IParamClassSource* const source = entry.IsClass() ? entry.GetSource() : nullptr;
  return source != nullptr ? std::string(source->GetSourceName().CStr()) : std::string("No owner");
}

// The first registered class of the registry's walk that the template
// configures (prefix + name). A template that configures more than one
// gets a line naming the class kept: which one wins follows from the
// registry's slot order, nothing a modder can see.
template <typename Registry>
const typename Registry::Entry* FirstConfigured(const Registry& registry, const ParamEntry& templateClass,
                                                const char* prefix, const std::string& templateName) {
  const typename Registry::Entry* kept = nullptr;
  for (size_t i = 0; i < registry.Count(); ++i) {
    const typename Registry::Entry* const entry = registry.EntryAt(i);
    if (!AIClassMember(templateClass, prefix + entry->name)) continue;
    if (kept == nullptr) {
      kept = entry;
      continue;
    }
    // Written once for each further match, so three configured classes give two lines, both naming
    // the first as the one used.
    LstF("AI template %s configures %s%s and %s%s; %s%s is used", templateName.c_str(), prefix, kept->name.c_str(),
         prefix, entry->name.c_str(), prefix, kept->name.c_str());
  }
  return kept;
}

}  // namespace ai_agent_template

float AIAgentNoiseParams::GetTeamMultiplier(int32_t team) const {
  const auto found = teamMultipliers.find(team);
  return found != teamMultipliers.end() ? found->second : 1.0f;
}

void AIAgentTemplate::ReportError(const ParamEntry& configClass, const char* format, ...) {
  std::string message;
  // A format longer than the buffer is kept as raw text, cut to the limit, and its arguments are
  // not expanded. Otherwise vsnprintf cuts an overlong result and still terminates it, which is
  // what the extra byte of the buffer is for.
  if (std::strlen(format) > ai_agent_template::kErrorBufferSize) {
    message.assign(format, ai_agent_template::kErrorBufferSize);
  } else {
    char buffer[ai_agent_template::kErrorBufferSize + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    message = buffer;
  }
  const std::string source = ai_agent_template::SourceNameOf(configClass);
  // The finished message goes through "%s" because it may hold percent signs from configuration
  // text. It must be logged before the push_back below, which moves it away.
  EngineLog(ai_agent_template::kTemplateLogLevel, ai_agent_template::kTemplateLogChannel, "%s", (message + " File:" + source).c_str());
  errors.push_back(std::move(message));
  errorSource = source;
}

const AIActivityData* AIAgentTemplate::ActivityData(int32_t activityId) const {
  const auto found = activityData.find(activityId);
  return found != activityData.end() ? found->second.get() : nullptr;
}

void AIAgentTemplate::Load(const ParamEntry& templateClass, AIWorld& world) {
  // Set before anything is read, so that a loader called below can clear it and the verdict
  // stands; AIAlertParams::RequireLevels does this through the template it is given.
  valid = true;
  const ParamEntryPtr nameEntry = templateClass.FindEntry("name");
  if (!nameEntry) {
    ReportError(templateClass, "  Error loading AI Template -'name' missing.");
    valid = false;
    return;
  }
  const ParamEntryPtr teamEntry = templateClass.FindEntry("teamName");
  if (!teamEntry) {
    ReportError(templateClass, "  Error loading AI Template -'teamName' missing.");
    valid = false;
    return;
  }
  if (const ParamEntryPtr group = templateClass.FindEntry("defaultGroupTemplateName")) {
    defaultGroupTemplateId = AINameId(group->GetValueString().CStr());
  }
  // The name has to be in place before the loaders run, since FirstConfigured puts it in its log
  // lines.
  name = AITextOf(nameEntry);
  // Asked with GetEntry, so that the configuration layer reports its absence.
  headLookBoneName = AITextOf(templateClass.GetEntry("HeadLookBoneName"));
  teamId = world.TeamIndex(AITextOf(teamEntry));

  LoadHighLevelBehaviour(templateClass, world);
  // Also reached when a class was configured but the registry made no data for it. Activities,
  // target system, noise and path agent then keep their defaults.
  if (hlData == nullptr) {
    ReportError(templateClass, "  Error loading AI Template - Hi Level behaviour is missing.");
    valid = false;
    return;
  }
  LoadActivities(templateClass, world);
  LoadTargetSystem(templateClass, world);
  if (const ParamEntryPtr noiseClass = AIClassMember(templateClass, "NoiseSystemParams")) LoadNoise(*noiseClass, world);
  if (const ParamEntryPtr pathClass = AIClassMember(templateClass, "PathAgent")) LoadPathAgent(*pathClass);
}

void AIAgentTemplate::LoadHighLevelBehaviour(const ParamEntry& templateClass, AIWorld& world) {
  const AIBehaviourHLRegistry& registry = world.HighLevelBehaviours();
  const AIBehaviourHLRegistry::Entry* const entry = ai_agent_template::FirstConfigured(registry, templateClass, "BehaviourHL", name);
  if (entry == nullptr) return;
  std::unique_ptr<AIBehaviourHLData> data = registry.CreateData(entry->id);
  if (data == nullptr) return;
  // The data is handed to the template before its own Load runs, so code that receives *this there
  // already finds hlData set. LoadTargetSystem does it the other way round and stores its data
  // last.
  hlData = std::move(data);
  // The dereference relies on FirstConfigured having found this very member, so the prefix here
  // must stay the same as the one passed above.
  hlData->Load(*AIClassMember(templateClass, "BehaviourHL" + entry->name), world, *this);
  hlData->typeId = entry->id;
}

// Unlike the behaviour and the target system, an agent may have many activities: each registered
// class that the template configures gets its own data, keyed by registry id.
void AIAgentTemplate::LoadActivities(const ParamEntry& templateClass, AIWorld& world) {
  const AIActivityRegistry& registry = world.Activities();
  for (size_t i = 0; i < registry.Count(); ++i) {
    const AIActivityRegistry::Entry* const entry = registry.EntryAt(i);
    const ParamEntryPtr activityClass = AIClassMember(templateClass, "Activity" + entry->name);
    if (!activityClass) continue;
    std::unique_ptr<AIActivityData> data = registry.CreateData(entry->id);
    if (data == nullptr) continue;
    data->Load(*activityClass);
    activityData.emplace(entry->id, std::move(data));
  }
}

void AIAgentTemplate::LoadTargetSystem(const ParamEntry& templateClass, AIWorld& world) {
  const AITargetSystemRegistry& registry = world.TargetSystems();
  const AITargetSystemRegistry::Entry* const entry = ai_agent_template::FirstConfigured(registry, templateClass, "TargetSystem", name);
  if (entry == nullptr) return;
  std::unique_ptr<AITargetSystemData> data = registry.CreateData(entry->id);
  if (data == nullptr) return;
  // The id is set before Load, so the data can already read its own type while loading.
  data->typeId = entry->id;
  data->Load(*AIClassMember(templateClass, "TargetSystem" + entry->name), world);
  targetSystemData = std::move(data);
}

void AIAgentTemplate::LoadNoise(const ParamEntry& noiseClass, AIWorld& world) {
  // A hearing range beyond the noise system's largest could never be
  // reached, and a non-finite one would poison the fade.
  const auto range = [&](const char* key, float fallback) {
    return FloatOr(noiseClass, key, fallback, 0.0f, kMaxConfiguredNoiseRange);
  };
  // These fallbacks repeat the initialisers of AIAgentNoiseParams, which apply when the template
  // has no noise class; change both together.
  noise.rangeMin = range("rangeMin", 50.0f);
  noise.rangeMax = range("rangeMax", 100.0f);
  noise.rangeShotMin = range("rangeShotMin", 80.0f);
  noise.rangeShotMax = range("rangeShotMax", 150.0f);
  const ParamEntryPtr multipliers = AIClassMember(noiseClass, "NoiseStrengthTeamMultipliers");
  if (!multipliers) return;
  for (int i = 0; i < multipliers->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = multipliers->GetEntryByIndex(i);
    const int32_t team = world.TeamIndex(entry->GetName().CStr());
    // An entry whose name gives no team index is skipped, so it cannot land under a negative key.
    // For a team listed twice, emplace keeps the first multiplier.
    if (team < 0) continue;
    noise.teamMultipliers.emplace(team, entry->GetFloat());
  }
}

void AIAgentTemplate::LoadPathAgent(const ParamEntry& pathClass) {
  pathAgent.radius = FloatOr(pathClass, "radius", 0.3f);
  pathAgent.height = FloatOr(pathClass, "height", 1.8f);
  pathAgent.lengthRatio = 1.0f;
  const ParamEntryPtr lengthRadius = pathClass.FindEntry("lengthRadius");
  // A lengthRadius of 0 counts as absent. Otherwise the ratio is length over radius and at least
  // 1: radius 0.3 with lengthRadius 0.9 gives about 3, while 0.15 would give 0.5 and becomes 1.
  if (lengthRadius && lengthRadius->GetFloat() != 0.0f) {
    const float ratio = lengthRadius->GetFloat() / pathAgent.radius;
    // A radius of 0 gives no finite ratio: the body is then one radius long.
    pathAgent.lengthRatio = std::isfinite(ratio) && ratio >= 1.0f ? ratio : 1.0f;
  }
}

uint32_t AITemplateNameHash::operator()(const std::string& name) const {
  uint32_t hash = 0;
  // The cast to signed char fixes the result whatever the platform's plain char is. "ab" gives 97
  // * 37 + 98 = 3687; a byte of 0xE9 counts as -23 and wraps in the unsigned sum.
  for (const char c : name) hash = hash * 37u + static_cast<uint32_t>(static_cast<signed char>(c));
  return hash;
}

AIAgentTemplate* AIAgentTemplateBank::FromConfig(const ParamEntry& templateClass) {
  const std::string name = AITextOf(templateClass.GetEntry("name"));
  // Checked before the lookup and the load, so an overlong name costs no template; the line logs
  // its length instead of the name.
  if (name.size() > kMaxAINameBytes) {
    LstF("AI template name of %zu bytes refused (at most %zu) in %s", name.size(), kMaxAINameBytes,
         templateClass.GetContext().CStr());
    return nullptr;
  }
  if (std::unique_ptr<AIAgentTemplate>* const found = templates_.Find(name)) return found->get();
  auto made = std::make_unique<AIAgentTemplate>(*this);
  AIAgentTemplate* const result = made.get();
  made->Load(templateClass, world_);
  // Inserted after Load, so the bank does not list a template that is still loading. The returned
  // pointer stays owned by the bank and is dead after Clear.
  templates_.Insert(name, std::move(made));
  return result;
}

// Templates that failed to load are returned too, so a caller has to look at valid.
AIAgentTemplate* AIAgentTemplateBank::Find(const std::string& name) const {
  const std::unique_ptr<AIAgentTemplate>* const found = templates_.Find(name);
  return found != nullptr ? found->get() : nullptr;
}

}  // namespace zrn
