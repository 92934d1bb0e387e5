#pragma once
// The game object's natives of the process's network role, its players and
// their identities: "IsClient", "IsMultiplayer" (the network manager has a
// client part), "GetPlayer" (the world's controlled person), "GetPlayers"
// (every player's person on the server, players without one skipped; else
// the controlled entity alone), "GetPlayerIndentities" (the identities as
// the scripts' instances, the same ones on every call) and
// "RespawnPlayer".

#include "src/script/vm/script_types.h"

namespace game {

void NativeIsClient(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeIsMultiplayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayers(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayerIdentities(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeRespawnPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
