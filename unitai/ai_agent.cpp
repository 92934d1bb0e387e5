/*
 * Adds an agent layer to a person's brain: an identity drawn at construction, side tests, a unit
 * key, known targets and the saved record. The queries go through the person and have a fixed
 * answer when there is none. Loading runs in passes: the first decides whether the record is an
 * agent's, a plain brain's or one to refuse, and later passes follow that stored decision.
 */
#include "unitai/ai_agent.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "unitai/unit_identity.h"

namespace ai_agent {
namespace {

constexpr int32_t kUnitKeyFactor = 233;
// Kept below the archive's record cap: a save is outside input.
constexpr int32_t kMaxTargetRecords = kMaxArchiveRecords;

bool IsFightingSide(UnitSide side) {
  return side == UnitSide::East || side == UnitSide::West || side == UnitSide::Guer;
}

}  // namespace
}  // namespace ai_agent

AIAgent::AIAgent(Person* person) : AIBrain(person), expensiveThinkTime_(GlobalGameTime) {
  // Spreads a draw from 0 up to 1 over the whole numbers 0 to 999. A draw of 0 gives -0.5, which
  // the default rounding takes to 0, and 0.7504 gives 749.9 and so 750.
  expensiveThinkFrac_ = static_cast<int32_t>(std::nearbyint(RandomFloat() * 1000.0f - 0.5f));
  // An agent without a person keeps its think time and fraction but gets no identity and no tasks.
  if (person == nullptr) return;
  // The scale is 2^31, so a draw below 1 fits int32_t; 0.5 gives 1073741824.
  const auto seed = static_cast<int32_t>(RandomFloat() * 2147483648.0f);
  ApplyIdentity(AssignIdentity(*person, seed));
  RegisterAgentTasks(*person);
}

AIAgent::~AIAgent() = default;

AIUnitInfo AIAgent::AssignIdentity(const Person& person, int32_t seed) {
  return ChooseIdentity(GlobalConfig(), IdentityTraits::Of(person), seed);
}

RString AIAgent::GetDebugName() const {
  if (AIBrain::GetPerson() == nullptr) return "<No person>";
  char text[48];
  std::snprintf(text, sizeof(text), "Agent 0x%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
  return RString(text);
}

UnitSide AIAgent::GetSide() const {
  const Person* const person = AIBrain::GetPerson();
  if (person == nullptr) return UnitSide::Unknown;
  const int32_t side = person->TargetSide();
  // The range is checked before the cast, so a number outside the enum's span becomes Unknown.
  return side >= 0 && side <= static_cast<int32_t>(UnitSide::Logic) ? static_cast<UnitSide>(side) : UnitSide::Unknown;
}

// Any fighting side other than the agent's own is an enemy: for a West agent, East and Guer are,
// Civ is not. Without a person nothing is an enemy.
bool AIAgent::IsEnemy(UnitSide side) const {
  if (AIBrain::GetPerson() == nullptr) return false;
  if (side == UnitSide::Enemy) return true;
  return side != GetSide() && ai_agent::IsFightingSide(side);
}

// Without a person every side is friendly, matching IsEnemy. Civ is friendly to every agent, and
// the agent's own side counts only up to Civ in the enum's order.
bool AIAgent::IsFriendly(UnitSide side) const {
  if (AIBrain::GetPerson() == nullptr) return true;
  if (side == UnitSide::Friendly || side == UnitSide::Civ) return true;
  return side == GetSide() && static_cast<int32_t>(side) <= static_cast<int32_t>(UnitSide::Civ);
}

uint64_t AIAgent::GetUnitKey() const {
  const Person* const person = AIBrain::GetPerson();
  if (person == nullptr) return 0;
  // Widened before the multiplication, so the product is not cut to 32 bits: id 20000000 gives
  // 4660000000.
  return static_cast<uint64_t>(person->GetObjectIdValue()) * ai_agent::kUnitKeyFactor;
}

void AIAgent::SetInCargo(bool inCargo) {
  if (inCargo) {
    SetState(UnitState::Cargo, false);
  } else {
    SetState(UnitState::Wait, true);
  }
}

// Each record has its own allocation, so the returned reference stays valid while the vector
// grows, until that record is removed.
TargetKnowledge& AIAgent::AddTargetKnowledge() {
  targetKB_.push_back(std::make_unique<TargetKnowledge>());
  return *targetKB_.back();
}

LSError AIAgent::Serialize(ParamArchive& archive) {
  if (archive.IsLoading()) {
    if (archive.GetPass() == 1) {
      // Decided in the first pass only and kept in the member for the later ones; a record without
      // this key is a plain brain's.
      plainRecordLoaded_ = !archive.Exists("agentType");
      if (!plainRecordLoaded_) {
        RString agentType;
        if (const LSError e = archive.SerializeString("agentType", agentType, 1); e != LSOK) return e;
        if (strcasecmp(agentType.CStr(), kAgentType) != 0) {
          ErrF("Unknown agent type: %s", CleanIdentityText(agentType).CStr());
          // The refusal is kept as a mark on the agent and LSOK is returned, so one unknown record
          // does not fail the whole load.
          SetRefusedOnLoad();
          return LSOK;
        }
      }
    }
    // Stands outside the first-pass block so that each later loading pass also skips a refused
    // record.
    if (RefusedOnLoad()) return LSOK;
    // A plain record takes the base's path, so the agent's own fields are not read and keep their
    // values.
    if (plainRecordLoaded_) return PersonBrain::Serialize(archive);
  }
  if (const LSError e = SerializeBrain(archive); e != LSOK) return e;
  if (const LSError e = SerializeMember(archive); e != LSOK) return e;
  return SerializeAgent(archive);
}

LSError AIAgent::SerializeAgent(ParamArchive& archive) {
  if (archive.IsSaving()) {
    RString kind = kAgentType;
    if (const LSError e = archive.SerializeString("teamMemberType", kind, 1); e != LSOK) return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "expensiveThinkFrac", expensiveThinkFrac_, 0); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "expensiveThinkTime", expensiveThinkTime_, Time(0)); e != LSOK)
    return e;
  return SerializeRecordArray(
      archive, "targetKB", static_cast<int32_t>(targetKB_.size()), "targetKB",
      [this](int32_t count) {
        // The count comes from the save, so it is capped before it sizes the vector.
        targetKB_.resize(static_cast<size_t>(std::min(count, ai_agent::kMaxTargetRecords)));
        for (std::unique_ptr<TargetKnowledge>& target : targetKB_) {
          // Growing the vector adds null pointers, and the reader below uses each record without a
          // null test.
          if (!target) target = std::make_unique<TargetKnowledge>();
        }
      },
      [this](ParamArchive& item, int32_t index) {
        // Records past the cap have no slot; they are passed over without failing the load.
        if (index < 0 || static_cast<size_t>(index) >= targetKB_.size()) return LSOK;
        return targetKB_[static_cast<size_t>(index)]->Serialize(item);
      });
}

std::unique_ptr<PersonBrain> MakeAgentForPerson(Person& person) { return std::make_unique<AIAgent>(&person); }
