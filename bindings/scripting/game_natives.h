#pragma once
// What the Game project registers after its compile: the game's native
// classes and natives (its defines and constants before the compile are
// game_defines.h's).

namespace zrn {
class ScriptContext;
class ScriptModule;
}  // namespace zrn

namespace game {

// "GetGame", the "CGame" and "Mission" descriptors with their natives, the
// other native class descriptors of the Game project, and the console
// handler.
void RegisterGameNatives(zrn::ScriptModule& module, zrn::ScriptContext& context);

// The World project's after-compile hook: the descriptors of its trees,
// bushes, items, characters and buildings, and their natives.
void RegisterWorldNatives(zrn::ScriptModule& module, zrn::ScriptContext& context);

}  // namespace game
