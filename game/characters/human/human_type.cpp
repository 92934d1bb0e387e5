/*
 * Turns a character's configuration class into the settings its objects use. HumanType's
 * constructor has HumanTypeConfig read the graph binding, the item table and the player tuning in
 * one pass; blocks that are absent leave their optional or pointer empty. CreateObject then makes
 * characters from the type, and item lookups walk the item's base classes through the table. Bad
 * arrays are logged and skipped, so loading goes on.
 */
#include "game/characters/human/human_type.h"

#include <numbers>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "game/characters/human/human_temp.h"
#include "src/system/engine_log.h"

namespace {

constexpr uint32_t kHumanTypeLogChannel = 1;

ParamEntryPtr HumanTypeClass(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && found->IsClass()) return found;
  return {};
}

// Missing, class and array entries all give an empty string, so callers cannot tell them from an
// entry that is empty.
std::string HumanTypeString(const ParamEntry& cls, const char* name) {
  const ParamEntryPtr found = cls.FindEntry(name);
  if (!found || found->IsClass() || found->IsArray()) return {};
  return std::string(found->GetValueString().CStr());
}

// Leaves value as it was when no plain entry exists, so the caller must set its default first.
void HumanTypeFloat(const ParamEntry& cls, const char* name, float& value) {
  const ParamEntryPtr found = cls.FindEntry(name);
  if (found && !found->IsClass() && !found->IsArray()) value = found->GetFloat();
}

ParamEntryPtr HumanTypeArray(const ParamEntry& cls, const char* name) {
  ParamEntryPtr found = cls.FindEntry(name);
  if (found && found->IsArray()) return found;
  return {};
}

}  // namespace

void HumanTypeConfig::Read(const ParamEntry& cls) {
  if (const ParamEntryPtr anim = HumanTypeClass(cls, "ZRNAnimSys")) {
    agentType_ = std::make_unique<gamelib::AnimPhysAgentType>();
    const std::string graph = HumanTypeString(*anim, "graphName");
    const std::string node = HumanTypeString(*anim, "startNode");
    const std::string instance = HumanTypeString(*anim, "defaultInstance");
    const std::string mesh = HumanTypeString(*anim, "meshObject");
    agentType_->Load(graph.c_str(), node.c_str(), instance.c_str(), mesh.c_str());
  }
  if (const ParamEntryPtr items = cls.FindEntry("itemClassToAnimInstance")) ReadItemTable(*items);
  if (const ParamEntryPtr player = HumanTypeClass(cls, "VornPlayer")) ReadVornPlayer(*player);
}

void HumanTypeConfig::ReadItemTable(const ParamEntry& array) {
  // Reset comes before the check, so a refused array leaves no rows of an earlier read.
  items_.Reset();
  // An entry that is no array becomes -1 and takes the same error path as an odd or oversized
  // array.
  const int32_t size = array.IsArray() ? array.GetSize() : -1;
  if (size < 0 || size % 2 != 0 || size > kMaxArrayItems) {
    zrn::EngineLog(zrn::kLogError, kHumanTypeLogChannel, "VornPlayer cfg error: error parsing %s table",
                   "itemClassToAnimInstance");
    return;
  }
  items_.Reserve(static_cast<size_t>(size / 2));
  const HumanItemBehaviorCfg defaults;
  // Items alternate item class and animation instance: size 4 adds rows from items 0 and 1, then 2
  // and 3, all with the default behaviour.
  for (int32_t i = 0; i + 1 < size; i += 2)
    items_.Add(array.GetItem(i).GetValue().CStr(), array.GetItem(i + 1).GetValue().CStr(), defaults);
}

void HumanTypeConfig::ReadVornPlayer(const ParamEntry& cls) {
  if (const ParamEntryPtr move = HumanTypeClass(cls, "CommandMoveDir")) {
    HumanMoveDirParams params;
    HumanTypeFloat(*move, "RunSpringTimeout", params.runSpringTimeout);
    HumanTypeFloat(*move, "RunSpringMaxChange", params.runSpringMaxChange);
    HumanTypeFloat(*move, "DirFilterTimeout", params.dirFilterTimeout);
    HumanTypeFloat(*move, "DirFilterSpeed", params.dirFilterSpeed);
    float degrees = 46.0f;
    HumanTypeFloat(*move, "MaxSprintAngle", degrees);
    // Configured in degrees, kept in radians: the default 46 becomes about 0.803. The struct's own
    // 0 is thus replaced whenever the class exists.
    params.maxSprintAngle = degrees * std::numbers::pi_v<float> / 180.0f;
    moveDir_ = params;
  }
  if (const ParamEntryPtr look = HumanTypeClass(cls, "CommandLookAt")) {
    HumanLookAtParams params;
    HumanTypeFloat(*look, "HeadDirFilterTimeout", params.headDirFilterTimeout);
    HumanTypeFloat(*look, "HeadDirFilterSpeed", params.headDirFilterSpeed);
    lookAt_ = params;
  }
  if (const ParamEntryPtr attachments = HumanTypeClass(cls, "P3DAttachments")) {
    const ParamEntryPtr proxies = HumanTypeArray(*attachments, "P3DProxies");
    const ParamEntryPtr bones = HumanTypeArray(*attachments, "BoneNames");
    const int32_t count = proxies ? proxies->GetSize() : -1;
    // The pairs are matched by position, so both arrays must have the same length. Without proxies
    // count is -1 and the test stops before anything is dereferenced.
    if (!proxies || !bones || bones->GetSize() != count || count > kMaxArrayItems) {
      zrn::EngineLog(zrn::kLogError, kHumanTypeLogChannel,
                     "VornPlayer cfg error: P3D Bone Attachments (P3DAttachments[], P3DProxies[] fields "
                     "missing/not a same size");
      return;
    }
    for (int32_t i = 0; i < count; ++i) {
      // From empty, growth asks for 1, 3, 7, 15 places and so on, which keeps the number of
      // reallocations small.
      if (attachments_.size() == attachments_.capacity()) attachments_.reserve(2 * attachments_.capacity() + 1);
      attachments_.push_back({proxies->GetItem(i).GetValue().CStr(), bones->GetItem(i).GetValue().CStr()});
    }
  }
}

HumanType::HumanType(const ParamEntryPtr& entry) : ManType(entry) {
  if (entry) config_.Read(*entry);
}

HumanType::~HumanType() = default;

Object* HumanType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Human", nullptr)) return scripted;
  // Without the scripts' class the character is still one on the graph.
  return new HumanTemp(*this, flag, record);
}

const HumanItemBehaviourEntry& HumanType::FindItemBehaviour(const ParamEntry& itemClass) const {
  // The class and its bases, most derived first; a chain longer than the
  // cap (a malformed base loop) is cut there.
  std::vector<std::string> chain;
  chain.emplace_back(itemClass.GetName().CStr());
  ParamEntryPtr base = itemClass.GetBase();
  // The cap counts the item's own class, so at most 63 bases are added.
  while (base && chain.size() < 64) {
    chain.emplace_back(base->GetName().CStr());
    base = base->GetBase();
  }
  return config_.Items().Find(chain);
}

int32_t HumanType::AddItemBehaviour(const char* itemClass, const char* animInstance,
                                    const HumanItemBehaviorCfg& behaviour) {
  // Null names become empty strings before the table sees them.
  return config_.Items().Add(itemClass != nullptr ? itemClass : "", animInstance != nullptr ? animInstance : "",
                             behaviour);
}
