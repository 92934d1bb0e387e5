#pragma once
// What the Game project registers around its compile: the defines and
// constants before its sources are parsed, and the game's native classes
// and natives after.

namespace zrn {
class ScriptContext;
class ScriptModule;
}  // namespace zrn

namespace game {

// The type constants of the game's engine events ("ProgressEventTypeID"
// and its kin), which scripts compare with the type "OnEvent" receives.
void RegisterGameDefines(zrn::ScriptModule& module, zrn::ScriptContext& context);
// "GetGame", the "CGame" and "Mission" descriptors with their natives, and
// the console handler.
void RegisterGameNatives(zrn::ScriptModule& module, zrn::ScriptContext& context);

}  // namespace game
