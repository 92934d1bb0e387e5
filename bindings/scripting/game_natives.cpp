/*
 * Binds the Game and World projects' natives by running their registration rows, and gives the
 * engine the script console handler.
 */
#include "bindings/scripting/game_natives.h"

#include "bindings/scripting/game_native_table.h"
#include "src/system/engine.h"
#include "src/system/engine_script_context.h"
#include "src/system/script_console_handler.h"

namespace game {

namespace {

void InstallConsoleHandler() {
  zrn::Engine* const engine = zrn::GetEngine();
  if (engine == nullptr) return;
  // It is static because the engine keeps the handler after this function returns. Each
  // registration sets the current engine and script context on it again.
  static zrn::ScriptConsoleHandler handler;
  handler.Set(engine, zrn::GetScriptContext());
  // The engine keeps a handler once however often it is added.
  engine->AddEventHandler(&handler);
}

}  // namespace

void RegisterGameNatives(zrn::ScriptModule& module, zrn::ScriptContext&) {
  RunRegistrationRows(GameRegistrationRows(), module);
  InstallConsoleHandler();
}

void RegisterWorldNatives(zrn::ScriptModule& module, zrn::ScriptContext&) {
  RunRegistrationRows(WorldRegistrationRows(), module);
}

}  // namespace game
