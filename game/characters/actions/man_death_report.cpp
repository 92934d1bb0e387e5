/*
 * Handles the death of a character on the server: it stops the activities, announces the kill,
 * runs the mission's script for a killed player, then marks the brain dead and sends the new state
 * out. What it needs from mission and chat comes through a replaceable report object, with a
 * default that shows nothing.
 */
#include "game/characters/actions/man_death_report.h"

#include <atomic>

#include "entities/entity_network.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "objects/object_network.h"

namespace man_death_report {
namespace {

ManDeathReport& ReportStandIn() {
  static ManDeathReport standIn;
  return standIn;
}

std::atomic<ManDeathReport*> gDeathReport{nullptr};

// Life states 1 and from 4 on cannot act.
bool AbleToAct(const PersonBrain& brain) {
  return brain.lifeState != static_cast<int32_t>(LifeState::Dead) && brain.lifeState < 4;
}

KilledMessage MessageFor(const Man& victim, Object* killer, const ManDeathReport& report) {
  // A null killer, or one that is no person, ends up as a kill without a named killer.
  auto* const killerPerson = dynamic_cast<Person*>(killer);
  const bool killerHasUnit = killerPerson != nullptr && killerPerson->Brain() != nullptr;
  const bool friendly = killerHasUnit && report.IsFriendly(*killerPerson, victim);
  KilledMessage message;
  // The order matters to the text: victim first, then the killer if there is one.
  message.arguments.push_back(victim.GetPersonName());
  if (killerHasUnit) {
    message.key = friendly ? "STR_KILLED_BY_FRIENDLY" : "STR_KILLED_BY";
    message.arguments.push_back(killerPerson->GetPersonName());
  } else {
    message.key = friendly ? "STR_KILLED_FRIENDLY" : "STR_KILLED";
  }
  return message;
}

}  // namespace
}  // namespace man_death_report

ManDeathReport& CurrentManDeathReport() {
  ManDeathReport* const report = man_death_report::gDeathReport.load(std::memory_order_acquire);
  return report != nullptr ? *report : man_death_report::ReportStandIn();
}

ManDeathReport* InstallManDeathReport(ManDeathReport* report) {
  return man_death_report::gDeathReport.exchange(report, std::memory_order_acq_rel);
}

void Man::ReportKilled(Object* killer) {
  if (!CurrentObjectNetwork().IsServer()) return;
  // Once the life state is dead, a repeated report for the same character stops here.
  if (Brain() == nullptr || !man_death_report::AbleToAct(*Brain())) return;
  ClearActivities();
  ManDeathReport& report = CurrentManDeathReport();
  const bool ownPlayerKilled = IsRealPlayer();
  if (report.MissionMode() == 0 && ownPlayerKilled) {
    const KilledMessage message = man_death_report::MessageFor(*this, killer, report);
    if (report.DifficultyFlag(17)) {
      report.AddChatLine(message);
      report.SendChat(message);
    }
  }
  if (ownPlayerKilled) {
    if (report.MissionMode() != 0) report.ClearChatAndCustomRecords();
    const RString script = report.PlayerKilledScript();
    if (!script.IsEmpty()) {
      // The script may remove the character: keep it alive to the end.
      const Ref<Man> self(this);
      report.StartPlayerKilledScript(script, *this, killer);
      // Without this return the code below would use a brain that the script may have removed.
      if (IsMarkedDeleted() || Brain() == nullptr) return;
    }
  }
  Brain()->SetLifeState(static_cast<int32_t>(LifeState::Dead));
  CurrentEntityNetwork().SendObjectStateNow(*this);
}
