#include "ui/menus/ui_manager_host.h"

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/quillon_api.h"
#include "input/input.h"
#include "src/system/engine.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget.h"

UIMenuPanel* GameUIManagerHost::CreateScriptedMenu(int32_t id) {
  game::CGame* const game = game::GetGame();
  return game != nullptr ? dynamic_cast<UIMenuPanel*>(game->CallCreateScriptedMenu(id)) : nullptr;
}

zrn::CallQueue* GameUIManagerHost::Calls() {
  game::CGame* const game = game::GetGame();
  return game != nullptr ? &game->Calls() : nullptr;
}

zrn::Widget* GameUIManagerHost::Workspace() {
  game::CGame* const game = game::GetGame();
  return game != nullptr ? zrn::Widget::FromInstance(game->Workspace()) : nullptr;
}

ActionQueries* GameUIManagerHost::Input() {
  return dynamic_cast<ActionQueries*>(game::TheScriptGlobalObjects().input);
}

bool GameUIManagerHost::Broadcast(const zrn::Event& event) {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return false;
  engine->BroadcastEvent(event);
  return true;
}
