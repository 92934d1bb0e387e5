#pragma once
// The user profile: the configuration file in the current profile's user
// folder that keeps a player's settings between runs. Its path rule and the
// start-up's first reading and writing live with the application (below this
// layer); here are the parse and save operations its key owners use, the
// archive operations, the settings the world start-up applies from it, the
// player-name filter and the default voice type.

#include <string>

#include "app/startup_data.h"

class GameDataNamespace;
class ParamArchiveLoad;
class ParamArchiveSave;
class ParamClass;
class ParamFile;

// GetProfileFilePath (app/startup_data.h) of the current profile name.
std::string GetCurrentProfileFilePath();

// Parses the named profile into the tree. A profile that is missing, cannot
// be read or has no path leaves the tree empty, named after the path (so that
// SaveToOwnFile creates the file there), and answers false. Syntax
// errors of a present file are reported, never fatal.
bool ParseProfileOf(ParamFile& tree, const std::string& profileName,
                    GameDataNamespace* space = nullptr);
// The same for the current profile.
bool ParseUserProfile(ParamFile& tree, GameDataNamespace* space = nullptr);
// Writes the tree as configuration text (CR LF) to the file it is named
// after, replacing the file only once it is fully written; false, with a
// report line, when it could not be written or the tree has no name.
bool SaveToOwnFile(const ParamFile& tree);

// The current profile into a loading archive; false when it has no file.
bool LoadProfileArchive(ParamArchiveLoad& archive, GameDataNamespace* space = nullptr);
// The existing current profile into a saving archive, before it is extended
// and saved; false when it has no file.
bool OpenProfileArchiveForSave(ParamArchiveSave& archive, GameDataNamespace* space = nullptr);
// Writes the archive to the current profile's file; nothing without a path.
bool SaveProfileArchive(ParamArchiveSave& archive);

// What other subsystems read from the profile while it is applied. The
// server has no input devices, display, scene or sound to set up, so the
// installed readers read nothing until those exist.
class ProfileSettingsReaders {
 public:
  virtual ~ProfileSettingsReaders() = default;
  virtual void ReadInput(const ParamClass& profile) {}
  virtual void ReadEngine(const ParamClass& profile, const ParamClass& settings,
                          const std::string& instance) {}
  virtual void ReadScene(const ParamClass& profile, const ParamClass& settings) {}
  virtual void ReadSound(const ParamClass& profile) {}
  // The network manager's client takes the voice mask's class.
  virtual void UseVoiceMask(const std::string& mask) {}
};
// The installed readers (never null); null installs the ones that read
// nothing. Returns the previous.
ProfileSettingsReaders& TheProfileSettingsReaders();
ProfileSettingsReaders* InstallProfileSettingsReaders(ProfileSettingsReaders* readers);

// Applies the current profile: blood (0 by default in Korean), head bob,
// imperial units, the readers above, the difficulty by name and its
// settings, the voice mask, and the World's profile variables.
void LoadUserProfileSettings();

// Keeps letters, digits, the blank (never leading) and the punctuation
// "~!@#$%^&*()+-=<>/?.:[]{}|\"; every other byte is dropped.
void SanitizeProfileName(std::string& name);

// The first class of "CfgVoiceTypes" of the global configuration, or empty.
std::string GetDefaultVoiceType();
