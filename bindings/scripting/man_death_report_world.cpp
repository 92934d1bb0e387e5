/*
 * Answers the death report's questions and carries out its effects through the World, the
 * difficulty settings, the script chat, the network manager and the mission's scripts. A killed
 * message can take two routes, a line in the local chat list or a network message, and both start
 * from the same localized text. PlayerKilledScript yields the name to pass to
 * StartPlayerKilledScript, where an empty name means there is nothing to start.
 */
#include "bindings/scripting/man_death_report_world.h"

#include <span>

#include "app/difficulty.h"
#include "banks/stringtable/localized_string.h"
#include "bindings/commands/handlers/chat_radio_commands.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "entities/entity_object_values.h"
#include "exprscript/game_value.h"
#include "exprscript/script_file_search.h"
#include "game/characters/man/man.h"
#include "missions/mission_location.h"
#include "missions/start_scripts.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "unitai/ai_brain.h"
#include "world/world.h"

namespace game {
namespace {

// The kind stored with each text tells the formatter what to look up (the key) and what to insert
// as it stands (the arguments, in message order).
LocalizedStringArray KilledText(const KilledMessage& message) {
  LocalizedStringArray text;
  text.SetFormat(LocalizedString::kStringtableKey, RString(message.key.c_str()));
  for (const std::string& argument : message.arguments) {
    text.AddArgument(LocalizedString::kPlainText, RString(argument.c_str()));
  }
  return text;
}

// The text entry of the tree's root; empty without one.
RString RootText(ParamFile& tree, const char* name) {
  // An entry that is not text counts as absent, so the caller falls back in the same way.
  const ParamEntryPtr entry = tree.FindEntry(name);
  return entry && entry->IsTextValue() ? entry->GetValueString() : RString();
}

}  // namespace

int32_t WorldManDeathReport::MissionMode() const {
  const World* const world = GetWorld();
  return world != nullptr ? world->Mode() : 0;
}

bool WorldManDeathReport::DifficultyFlag(int32_t flag) const {
  return TheDifficultySettings().GetDifficultyFlag(flag);
}

// Any missing brain or unit gives false. The test runs one way: the killer's unit judges the
// victim's side, not the reverse.
bool WorldManDeathReport::IsFriendly(const Person& killer, const Man& victim) const {
  const PersonBrain* const killerBrain = killer.AIUnit();
  const PersonBrain* const victimBrain = victim.AIUnit();
  const AIBrain* const killerUnit = killerBrain != nullptr ? killerBrain->Unit() : nullptr;
  const AIBrain* const victimUnit = victimBrain != nullptr ? victimBrain->Unit() : nullptr;
  return killerUnit != nullptr && victimUnit != nullptr &&
         killerUnit->IsFriendly(victimUnit->GetSide());
}

void WorldManDeathReport::AddChatLine(const KilledMessage& message) {
  TheScriptChat().AddMessage(chat_channel::kGlobal, nullptr, FormatLocalizedString(KilledText(message)));
}

void WorldManDeathReport::SendChat(const KilledMessage& message) {
  NetworkLocalizedStringArray args;
  // Entries travel unformatted with their kind, so the language is not fixed by the sender.
  for (const LocalizedString& item : KilledText(message)) args.Add(NetworkLocalizedString{item.text, item.kind});
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&args](ClientSenders& senders) {
    return senders.LocalizedChat(chat_channel::kGlobal, std::span<NetworkObject* const>(), "", args);
  });
}

void WorldManDeathReport::ClearChatAndCustomRecords() {
  TheScriptChat().Clear();
  ResetCustomChannels();
}

RString WorldManDeathReport::PlayerKilledScript() const {
  RString name = RootText(CurrentMissionDescription(), "playerKilledScript");
  // The global configuration counts only when the mission names no script.
  if (name.IsEmpty()) name = RootText(GlobalConfig(), "playerKilledScript");
  // The runner searches the mission folder first; a name it would refuse
  // or not find starts nothing.
  if (name.IsEmpty() || TheScriptFileSearch().FindScriptFile(name.CStr()).IsEmpty()) return RString();
  return name;
}

void WorldManDeathReport::StartPlayerKilledScript(const RString& script, Man& victim, Object* killer) {
  // The mission's end waits for the script: it lets the end come again
  // with "enableEndDialog" once it has done what it wants.
  if (World* const world = GetWorld()) world->ScriptView().endDialog = false;
  // The script finds the victim at index 0 and the killer at index 1.
  GameArrayType arguments;
  arguments.Add(EntityObjectValue(&victim));
  arguments.Add(EntityObjectValue(killer));
  TheMissionLineScripts().Start(script.CStr(), GameValue(std::move(arguments)), -1);
}

void InstallWorldManDeathReport() {
  // Static because only its address is handed on; it must outlive this call.
  static WorldManDeathReport report;
  InstallManDeathReport(&report);
}

}  // namespace game
