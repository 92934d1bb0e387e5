#pragma once
// The death report of a character answered by the World, the mission and
// the chat: the World's mission mode, the difficulty's flags, the chat list
// and its network message, the custom radio records, "playerKilledScript"
// of the mission description or the game configuration, and the mission's
// line-script runner, which holds the mission's end (the World's end
// dialog) until the script allows it again; a killer is friendly when his
// unit counts the victim's unit's side as friendly.

#include "game/characters/actions/man_death_report.h"

namespace game {

class WorldManDeathReport final : public ManDeathReport {
 public:
  int32_t MissionMode() const override;
  bool DifficultyFlag(int32_t flag) const override;
  bool IsFriendly(const Person& killer, const Man& victim) const override;
  void AddChatLine(const KilledMessage& message) override;
  void SendChat(const KilledMessage& message) override;
  void ClearChatAndCustomRecords() override;
  RString PlayerKilledScript() const override;
  void StartPlayerKilledScript(const RString& script, Man& victim, Object* killer) override;
};

void InstallWorldManDeathReport();

}  // namespace game
