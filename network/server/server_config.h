#pragma once
// The keys of the server configuration file, grouped by the step of the
// server set-up that reads them, with their defaults. The file is parsed
// once; every step reads its keys from that one tree.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_functions.h"
#include "core/program_version.h"

class ParamFile;
struct EconomySettings;

inline constexpr int32_t kNoGeoLocation = 0x7FFFFFFF;
inline constexpr int32_t kProgramVersion = kProgramVersionNumber;
inline constexpr int32_t kProgramBuild = kProgramBuildNumber;
inline constexpr int32_t kDefaultMaxPlayers = 64;
// "updateStrategyVersion": from this one on, the updates of a frame gather
// their objects in a frame list; the older ones hand each update on at once.
inline constexpr int32_t kFrameListUpdateStrategy = 3;
inline constexpr int32_t kMaxServerPlayers = 127;
// "maxFps": the world frames a second at most; 0 runs them back to back.
inline constexpr int32_t kDefaultMaxFps = 100;
inline constexpr int32_t kMinMaxFps = 10;
inline constexpr int32_t kMaxMaxFps = 1000;
// A limit other than 0 brought into 10..1000.
int32_t ClampMaxFps(int32_t maxFps);
inline constexpr size_t kMaxHostNameLength = 64;
// What a message-of-the-day line may take on the wire, and how many lines.
inline constexpr size_t kMaxMotdLineLength = 150;
inline constexpr size_t kMaxMotdLines = 32;

// Server set-up.
struct SetUpConfig {
  std::string password;
  int32_t maxPlayers = kDefaultMaxPlayers;
  // The line that tells of a maxPlayers cut to the largest; empty without.
  std::string warning;
};
// False, with the line in `error` naming the file, the key and the value as
// written, for a maxPlayers that is not a whole number from 1 up that fits
// 32 bits; one above kMaxServerPlayers becomes it, with a warning.
bool ReadSetUpConfig(const ParamFile& file, const std::string& fileName, SetUpConfig& config,
                     std::string& error);

// Session creation.
struct SessionCreationConfig {
  std::string proxy;
  int32_t longitude = kNoGeoLocation;
  int32_t latitude = kNoGeoLocation;
  bool geoLocationAuto = true;
};
SessionCreationConfig ReadSessionCreationConfig(const ParamFile& file);

// Session initialisation.
struct SessionInitConfig {
  std::string hostName;
  bool voiceOverNet = true;
  bool equalModRequired = false;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  float timeAcceleration = 0.0f;
};
// Reads the keys in their order, the economy's into `economy`. An empty or
// missing host name takes `computerName`. False, with the console text in
// `error`, for a host name that is too long or an invalid shard id.
bool ReadSessionInitConfig(const ParamFile& file, const std::string& computerName,
                           EconomySettings& economy, SessionInitConfig& config, std::string& error);

// The world's start date and time.
struct ServerStartTime {
  int32_t year = 1985;
  int32_t month = 1;
  int32_t day = 1;
  int32_t hour = 8;
  int32_t minute = 30;
};
// "systemtime" (any case) takes `localNow`; otherwise "y/m/d/h/min" with
// missing fields at their defaults. None for an empty text.
std::optional<ServerStartTime> ParseServerTime(const std::string& text, const std::tm& localNow);
// "none", "short", "full" in any case; none for any other word.
std::optional<TimeStampFormat> ParseTimeStampFormat(const std::string& text);

// The configuration the server keeps.
struct KeptConfig {
  float motdInterval = 5.0f;
  std::vector<std::string> motd;
  bool antiCheat = true;
  std::string reportingIp;
  bool equalModRequired = false;
  int32_t verifySignatures = 0;
  int32_t steamPort = 8766;
  int32_t steamQueryPort = 27016;
  bool forceSameBuild = false;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  int32_t requiredSecureId = 0;
  bool persistent = false;
  std::vector<std::string> additionalSignedFiles;
  int32_t maxPlayers = kDefaultMaxPlayers;
  std::optional<TimeStampFormat> timeStampFormat;
  int32_t disable3rdPerson = 0;
  int32_t disableCrosshair = 0;
  std::string serverTime;
  int32_t serverTimePersistent = 0;
  float serverTimeAcceleration = 0.0f;
  int32_t loginQueueConcurrentPlayers = 0;
  int32_t loginQueueMaxPlayers = 0;
  int32_t updateStrategyVersion = kFrameListUpdateStrategy;
  bool disablePublisherBanKick = false;
  bool showPlayerStatus = false;
  int32_t logAverageFps = -1;
  int32_t logMemory = -1;
  int32_t logPlayers = -1;
  int32_t maxFps = kDefaultMaxFps;
  bool disableVac = false;
  // Admits players whose ticket no platform service checked, their ids
  // taken as sent.
  bool allowUnauthenticatedPlayers = false;
  // "localClient": "localhost" or dotted addresses of players who count
  // as local.
  std::vector<std::string> localClients;
};
// The key that switches the anti-cheat component off.
inline constexpr const char* kAntiCheatKey = "antiCheat";
// Reads the kept keys in their order. `startAntiCheat` runs at the
// anti-cheat switch's place when the switch is on; when it answers false
// the keys after it are not read and the answer is false.
bool ReadKeptConfig(const ParamFile& file, KeptConfig& config,
                    const std::function<bool()>& startAntiCheat);
// The script text an event of the server runs, under the event's name as
// the key ("OnUserConnected", any case); empty, and the event does nothing,
// without one.
std::string ReadServerEventText(const ParamFile& file, const char* eventName);
