/*
 * Takes the server's action list message out of the chain of client parts, rebuilds its records as
 * menu entries and hands both lists to the script action manager and then to the UI. Messages of
 * another part or type pass on to next_ untouched.
 */
#include "ui/ingame/cursor_output_client_game.h"

#include <vector>

#include "bindings/scripting/cursor_natives.h"
#include "core/diagnostics.h"
#include "core/time.h"
#include "entities/entity_user_actions.h"
#include "network/manager/cursor_output_message.h"
#include "world/abstract_ui.h"
#include "world/world.h"

namespace cursor_output_client_game {
namespace {

// The entries of a list whose action could be rebuilt; the rest are left
// out (an unknown type or parameters that do not read).
std::vector<UIAction> Entries(std::vector<OfferedAction>& records) {
  UIActionTransfer receiving;
  receiving.sending = false;
  receiving.nowMs = static_cast<int32_t>(GlobalGameTime.Milliseconds());
  std::vector<UIAction> entries;
  entries.reserve(records.size());
  for (OfferedAction& record : records) {
    UIAction entry;
    // A transfer can succeed and still leave no action, so both are checked before the entry is
    // kept.
    if (entry.TransferMsg(record, receiving) != kTransferOk || entry.action == nullptr) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

AbstractUI* WorldUI() {
  World* const world = GetWorld();
  return world != nullptr ? world->GetInGameUI() : nullptr;
}

}  // namespace
}  // namespace cursor_output_client_game

namespace cocg = cursor_output_client_game;

// next_ is held by reference and must outlive this object. The finder is called for each message
// that was read, so a UI that appears or changes later is still found.
CursorOutputClientGame::CursorOutputClientGame(IClientGame& next, UIFinder findUI)
    : next_(next), findUI_(findUI ? std::move(findUI) : UIFinder(&cocg::WorldUI)) {}

bool CursorOutputClientGame::Apply(ClientGamePart part, int32_t type, NetworkMessage& message) {
  if (part != ClientGamePart::Input || type != kUpdateServerCursorOutputType)
    return next_.Apply(part, type, message);
  CursorOutputLists lists;
  if (!ReadCursorOutputMessage(message, lists)) {
    // Only the first refusal is logged, though each is counted. Returning true marks the message
    // as handled, so it does not reach next_, and the earlier lists stay in force.
    if (refused_++ == 0)
      LstF("%s", "The server's action lists could not be read; the menu keeps its own");
    return true;
  }
  const std::vector<UIAction> mine = cocg::Entries(lists.myActions);
  const std::vector<UIAction> target = cocg::Entries(lists.targetActions);
  game::TheScriptActionManager().SetActions(mine, target);
  if (AbstractUI* const ui = findUI_(); ui != nullptr) ui->SetActionLists(mine, target);
  return true;
}
