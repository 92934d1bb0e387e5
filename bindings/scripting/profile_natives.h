#pragma once
// The game object's natives over the player's profile variables (string
// values of the older script language kept in the World's profile
// namespace, names lower-cased), the player name, and texts: a numbered
// format, the build's version and the current world's name.

#include <string>
#include <string_view>
#include <vector>

#include "src/script/vm/script_types.h"

namespace game {

// A formatted text holds at most this many characters.
inline constexpr size_t kMaxFormattedLength = 4095;

// "%k" (1 <= k <= the number of parameters) becomes parameter k, "%%" one
// "%" whose second sign starts the next escape, any other "%" vanishes; the
// result is cut at 4095 characters.
std::string FormatScriptText(std::string_view format, const std::vector<std::string_view>& params);

// The process's player name as the scripts set and read it: the command
// line's or the profile's name until a script sets one.
const std::string& ScriptPlayerName();
bool ScriptPlayerNameChanged();
// The default player for an empty name, filtered, stored and written back
// as the profile's "playerName" when the profile parses.
void SetScriptPlayerName(std::string name);

void GetProfileString(zrn::Instance* self, void** arguments, zrn::Variable* result);
void GetProfileStringList(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetProfileString(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetProfileStringList(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SaveProfile(zrn::Instance* self, void** arguments, zrn::Variable* result);
void GetPlayerName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void SetPlayerName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void FormatString(zrn::Instance* self, void** arguments, zrn::Variable* result);
void GetVersion(zrn::Instance* self, void** arguments, zrn::Variable* result);
void GetWorldName(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
