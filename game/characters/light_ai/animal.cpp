#include "game/characters/light_ai/animal.h"

#include <cmath>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "entities/type_config_reads.h"
#include "game/characters/light_ai/animal_command_controller.h"

namespace animal {
namespace {

ParamEntryPtr AnimalMemberClass(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && found->IsClass()) return found;
  return ParamEntryPtr();
}

std::string AnimalText(const ParamEntryPtr& cls, const char* name) {
  RString text;
  if (!TryReadText(cls, name, text)) return {};
  return std::string(text.CStr());
}

// A setting that is no number reads as 0.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace
}  // namespace animal

void AnimalCommandConfig::Read(const ParamEntryPtr& cls) {
  if (const ParamEntryPtr mapping = cls->FindEntry("movementSpeedMapping"); mapping && mapping->IsArray()) {
    movementSpeedMapping.clear();
    const int32_t size = mapping->GetSize();
    if (size > kMaxSpeedMapping) {
      LstF("%s: movementSpeedMapping has %d entries, only the first %d are read", cls->GetContext().CStr(), size,
           kMaxSpeedMapping);
    }
    for (int32_t i = 0; i < size && i < kMaxSpeedMapping; ++i) {
      movementSpeedMapping.push_back(animal::FiniteOrZero(mapping->GetItem(i).GetFloat()));
    }
  }
  TryReadBool(cls, "useSpeedMapping", useSpeedMapping);
  if (TryReadFloat(cls, "lookAtFilterTimeout", lookAtFilterTimeout)) {
    lookAtFilterTimeout = animal::FiniteOrZero(lookAtFilterTimeout);
  }
  if (TryReadFloat(cls, "lookAtFilterSpeed", lookAtFilterSpeed)) {
    lookAtFilterSpeed = animal::FiniteOrZero(lookAtFilterSpeed);
  }
}

AnimalType::~AnimalType() = default;

void AnimalType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  LightAIType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  if (const ParamEntryPtr system = animal::AnimalMemberClass(*entry, "ZRNAnimSys")) {
    if (meshObject) LstF("Error: Anim system config - using old & new system simultaneously!");
    agentType_ = std::make_unique<gamelib::AnimPhysAgentType>();
    agentType_->Load(animal::AnimalText(system, "graphName").c_str(), animal::AnimalText(system, "startNode").c_str(),
                     animal::AnimalText(system, "defaultInstance").c_str(),
                     animal::AnimalText(system, "meshObject").c_str());
  }
  if (const ParamEntryPtr controller = animal::AnimalMemberClass(*entry, "CommandInputController")) {
    commandConfig_ = std::make_unique<AnimalCommandConfig>();
    commandConfig_->Read(controller);
  }
}

Object* AnimalType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Animal", nullptr)) return scripted;
  return new Animal(*this, flag, record);
}

const AnimalType& Animal::AnimalKind() const { return static_cast<const AnimalType&>(LightType()); }

void Animal::OnTagStateChanged(uint32_t newState, uint32_t oldState) {
  ILightAIAgent* const agent = Agent();
  if (agent == nullptr) return;
  using Controller = AIAnimalCommandInputController;
  const uint32_t changed = newState ^ oldState;
  static const uint32_t kJumpStarted = CalcNameHash("jumpStarted");
  static const uint32_t kJumpEnded = CalcNameHash("jumpEnded");
  const bool jumpStarted = (changed & Controller::kJumpingBit) != 0 && (newState & Controller::kJumpingBit) != 0;
  agent->OnAnimEvent(jumpStarted ? kJumpStarted : kJumpEnded);
  if ((changed & Controller::kAttackingBit) != 0 && (oldState & Controller::kAttackingBit) != 0) {
    agent->OnAnimEvent(kAttackEndedEvent);
  }
}
