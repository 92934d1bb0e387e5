#pragma once
// The player identity defaults, the user profile's values over them, and the
// reading and first writing of the user profile.

#include <string>

class GameDataNamespace;
class ParamClass;
class ParamFile;

// The player's look and voice as the user profile's "Identity" class gives
// them; the network's identity of a connected player is another type.
struct ProfileIdentity {
  std::string face = "Default";
  std::string glasses = "None";
  std::string speaker;
  float pitch = 1;
  std::string mask;
};

// Values of the user profile's top level.
struct ProfileOptions {
  int blood = 1;
  int useImperialSysteme = 0;
  float headBob = 1;
  // 0 or 1.
  int vehicleFreelook = 0;
  // Speakers use one voice each (the sound system saves it).
  bool singleVoice = false;
};

// The name of the first member of "CfgVoiceTypes" that is a class, or empty.
std::string GetDefaultVoiceType(const ParamClass& config);

// face "Default", glasses "None", the first class of "CfgVoiceTypes" as the
// speaker, pitch 1, the first member of "CfgVoiceMask" as the mask; blood 1,
// or 0 in Korean.
void SetIdentityDefaults(const ParamClass& config, bool korean, ProfileIdentity& identity,
                         ProfileOptions& options);
// The profile's "Identity" values and top-level options, each when present.
void ApplyProfile(const ParamClass& profile, ProfileIdentity& identity, ProfileOptions& options);
// 1 when "CfgPatches" has "vorn", 2 when a class of it has "vorn" in its
// name (with case), else 0.
int ProductContentMarker(const ParamClass& config);

enum class ProfileState { Loaded, Missing, Unreadable };
// Parses the profile file, expressions in the namespace given. A file that
// exists but does not parse completely is Unreadable (one report line, never
// fatal): it must not be replaced by a new profile.
ProfileState ParseUserProfile(const std::string& path, ParamFile& profile,
                              GameDataNamespace* space = nullptr);
// Writes a first profile made of "CfgDefaultSettings" >> "UserInfo",
// creating its folders; the file is replaced only once fully written.
bool WriteNewUserProfile(const std::string& path, const ParamClass& config);
