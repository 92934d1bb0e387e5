/*
 * Answers the UI manager from the running game, looking up the engine, script game, API or input
 * device afresh on each call and storing none of them. Where such a lookup yields a null pointer,
 * the method returns an empty answer or does nothing. Cursor data takes two steps: ReadCursor
 * turns a configuration class into a UICursorLook whose texture sits in a file-local wrapper, and
 * DrawCursor later unwraps it for the engine. Cursor calls go to the drawing engine, while events
 * go to the separate zrn engine.
 */
#include "ui/menus/ui_manager_host.h"

#include <utility>

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/options_menu_natives.h"
#include "bindings/scripting/quillon_api.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/color_readers.h"
#include "core/math/color.h"
#include "engine/engine.h"
#include "entities/type_config_reads.h"
#include "input/input.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "src/script/engine/input_device.h"
#include "src/system/engine.h"
#include "textures/texture.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget.h"

namespace {

// A cursor texture of the texture bank.
class BankCursorTexture final : public UICursorTexture {
 public:
  // The Ref keeps the texture referenced for as long as some copy of the UICursorLook shares this
  // object.
  explicit BankCursorTexture(Ref<Texture> loaded) : texture(std::move(loaded)) {}
  Ref<Texture> texture;
};

}  // namespace

std::optional<UICursorLook> ReadConfigCursor(const ParamFile& root, const std::string& name) {
  const ParamEntryPtr cursors = root.GetEntry("CfgWrapperUI").GetEntry("Cursors");
  const ParamEntryPtr cls = cursors.GetEntry(name.c_str());
  // Null is ruled out first because the two arrow calls dereference the entry. A plain value with
  // the cursor's name fails IsClass and counts as missing.
  if (cls.IsNull() || cls->IsError() || !cls->IsClass()) return std::nullopt;
  UICursorLook look;
  const RString file = RequiredText(cls, "texture");
  // An empty "texture" leaves the pointer null but still yields a look with its other fields
  // filled.
  if (!file.IsEmpty()) look.texture = std::make_shared<BankCursorTexture>(LoadTexture(file.CStr()));
  look.hotspotX = RequiredFloat(cls, "hotspotX");
  look.hotspotY = RequiredFloat(cls, "hotspotY");
  RequiredFloat(cls, "width");
  RequiredFloat(cls, "height");
  // The colour is optional: without a usable "color" entry it stays 0.
  PackedColor color(0u);
  const ParamEntryPtr colorEntry = cls.GetEntry("color");
  if (colorEntry.IsValid() && !colorEntry->IsError()) PackedColorFromConfig(*colorEntry, color);
  look.color = color.value;
  look.shadow = RequiredInt(cls, "shadow");
  return look;
}

std::optional<UIMouseState> GameUIManagerHost::Mouse() {
  const zrn::InputDevice* const device = zrn::GetInputDevice();
  if (device == nullptr) return std::nullopt;
  UIMouseState mouse;
  mouse.x = static_cast<int32_t>(device->MouseX());
  mouse.y = static_cast<int32_t>(device->MouseY());
  // Any nonzero button state is stored as -1, so a device answer of 1 becomes -1 and 0 stays 0.
  // The bound must match the size of UIMouseState::buttons.
  for (int32_t button = 0; button < 3; ++button)
    mouse.buttons[static_cast<size_t>(button)] = device->MouseButton(button) != 0 ? -1 : 0;
  mouse.wheel = static_cast<int32_t>(device->MouseWheel());
  return mouse;
}

bool GameUIManagerHost::IsGameClient() const {
  const game::CQuillonAPI* const api = game::GetQuillonAPI();
  return api != nullptr && api->IsGameClient();
}

int32_t GameUIManagerHost::LoginQueuePosition() {
  return NetworkManagerForwarding::Of(GetNetworkManager()).GetLoginQueuePosition();
}

std::optional<UICursorLook> GameUIManagerHost::ReadCursor(const std::string& name) {
  return ReadConfigCursor(GlobalConfig(), name);
}

bool GameUIManagerHost::CanDrawCursor() {
  const Engine* const engine = GetDrawingEngine();
  return engine != nullptr && engine->CanDrawCursor();
}

void GameUIManagerHost::DrawCursor(const UICursorLook& cursor, float x, float y) {
  Engine* const engine = GetDrawingEngine();
  if (engine == nullptr) return;
  // Only this host makes the cursor textures it is handed.
  const auto* const bank = dynamic_cast<const BankCursorTexture*>(cursor.texture.get());
  // A look without a texture still reaches the engine, with a null texture.
  engine->DrawCursor(bank != nullptr ? bank->texture.Get() : nullptr, x, y, cursor.hotspotX,
                     cursor.hotspotY, cursor.color, cursor.shadow);
}

UIMenuPanel* GameUIManagerHost::CreateScriptedMenu(int32_t id) {
  game::CGame* const game = game::GetGame();
  // A script object that is no UIMenuPanel reads as null, just like a missing game.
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
  // A null input needs no check of its own, because dynamic_cast of null gives null.
  return dynamic_cast<ActionQueries*>(game::TheScriptGlobalObjects().input);
}

bool GameUIManagerHost::Broadcast(const zrn::Event& event) {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return false;
  engine->BroadcastEvent(event);
  // True says that an engine took the event, not that a handler used it.
  return true;
}
