#pragma once
// The settings file: the per-user configuration text of the engine (by
// default "Vorn.cfg" in the profile folder; the path is the launch settings'
// settingsFilePath). It holds display and performance values, the network
// tunables of the message layer, the language and the launcher's mod choice
// (class "ModLauncherList"). It is read at start-up and created with four
// values when it does not exist.
//
// Every operation parses the file anew into a temporary tree; nothing is
// kept open. Writes go through UpdateCfgFile, which never writes back a file
// that did not parse cleanly, since the partly read tree would drop the
// operator's settings.

#include <cstdint>
#include <functional>
#include <string>

#include "banks/streams/load_save_error.h"

class ParamFile;

// The network tunables of the settings file, read by the network manager
// and server.
struct NetworkSettings {
  // Byte limits up to which queued messages are aggregated.
  int32_t maxSizeGuaranteed = 1200;
  int32_t maxSizeNonguaranteed = 256;
  // "MinBandwidth" sets both; the dedicated server uses the server's.
  int32_t minBandwidthClient = 64000;
  int32_t minBandwidthServer = 256000;
  // Bits per second; users divide it by 8.
  int32_t maxBandwidth = 2147483647;
  // Smallest update errors worth sending (far and near objects); never
  // below 0.
  float minErrorToSend = 0.001f;
  float minErrorToSendNear = 0.01f;
  // Largest custom file a client may send, in bytes.
  int32_t maxCustomFileSize = 131072;
};

// The values LoadEngineConfig puts into the game state before it reads the
// file. The distances and the other world values are owned and read by the
// world, scene and landscape code.
struct EngineSettings {
  float viewDistance = 1600;
  float viewDistanceReciprocal = 1.0f / 1600;
  float objectDistance = 900;
  float groundDistance = 900;
  float sceneDistances[3] = {900, 900, 900};
  float outerDistance = 1600;
  float outerValue = 2500;
  float lightDistance = 250;
  float invLightDistance = 1.0f / 250;
  float rateValue = 60;
  float invRateValue = 1.0f / 60;
  // The processor performance score; never below kMinPerformance after
  // loading.
  float performance = 1000;
  int32_t adapter = -1;
  int32_t colorDepth = 32;
  int32_t width = 800;
  int32_t height = 600;
  NetworkSettings network;
};

inline constexpr float kMinPerformance = 3000;

// The process's engine settings.
EngineSettings& TheEngineSettings();

// The launch settings' settings file path.
std::string SettingsFilePath();

// Parses the file as configuration text into the tree: LSOK, LSNoFile when
// it does not exist, LSStructure for a syntax or structure error (what was
// read before the error stays in the tree).
LSError ParseCfgFile(ParamFile& tree, const std::string& path);
// Creates the file's folders and writes the tree there as text; an existing
// file is replaced only once the new one is complete. Cached pages of the
// file are dropped afterwards. Answers the write's error. Only for trees
// built here or read by a clean parse: edits of an existing file go through
// UpdateCfgFile.
LSError SaveCfgFile(const ParamFile& tree, const std::string& path);
// Parses the file, lets the edit change the tree and saves it when that
// changed a value (an unchanged file keeps its comments). When the file
// exists but did not parse cleanly nothing is written, a report line says
// so, and the parse error is answered.
LSError UpdateCfgFile(const std::string& path, const std::function<void(ParamFile&)>& edit);

// Puts the start values into the settings, then reads the file's keys (see
// settings_file.cpp) or, when the file does not exist, creates it with
// "language", "adapter", "3D_Performance" (from the benchmark) and
// "Resolution_Bpp". The performance is at least kMinPerformance afterwards.
// False, with a report line, when the file exists but does not parse
// cleanly; the reason (the parser's "File %s, line %d: ..." for a syntax
// error) goes to reason when given. A syntax error never reaches the fatal
// funnel here.
bool LoadEngineConfig(EngineSettings& settings, const std::string& path,
                      const std::function<int()>& measurePerformance, std::string* reason = nullptr);
// The same for the process: TheEngineSettings, SettingsFilePath and
// MeasureCpuPerformance.
bool LoadEngineConfig(std::string* reason = nullptr);

// The language of the user's locale: LC_ALL, else LC_MESSAGES, else LANG
// (the first that is set and not empty) as "Czech", "German", "Spanish",
// "French", "Hungarian", "Italian", "Japanese", "Polish", "Portuguese" or
// "Russian"; any other locale is "English".
std::string GetSystemLanguageName();
// The name itself when it is one of the supported languages other than
// English (any case, kept as written); otherwise "English".
std::string GetLanguageFolderName(const std::string& name);
// The file's "language" (English when absent) through
// GetLanguageFolderName; InitLanguage makes it the program's language.
std::string ReadSettingsLanguage(const std::string& path);
void InitLanguage();

// Mouse and window settings of the settings file.
struct DisplaySettings {
  bool mouseExclusive = true;
  float mouseSpeed = 1;
  float visitorMouseSpeed = 1;
  bool windowed = false;
};
// Reads "DisableMouseExclusive", "mouseSpeed", "visitorMouseSpeed" and,
// unless the command line forced a window, "Windowed" (true anyway when the
// engine's mode switch is set) into the settings.
void LoadDisplaySettings(DisplaySettings& display, const std::string& path, bool windowForced,
                         bool engineModeSwitch);
DisplaySettings& TheDisplaySettings();
