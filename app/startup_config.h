#pragma once
// What the application's steps need of the command line, the product file
// and the settings file. The program installs the implementation that reads
// them; until one is installed the stand-in answers the defaults of an empty
// command line and reads nothing.

#include <string>

#include "app/updater/auto_updater.h"

class StartupConfig {
 public:
  virtual ~StartupConfig() = default;

  // Reads the product file.
  virtual void LoadProductConfig();
  // Fills the start-up options from the command line and the option file,
  // reads or creates the settings file; "donothing" ends the process here.
  virtual void ParseCommandLine();
  // The language from the settings file.
  virtual void InitLanguage();
  // The display settings of the settings file.
  virtual void LoadDisplaySettings();
  // Writes the windowed flag back into the settings file, unless the
  // command line forced a window.
  virtual void WriteBackWindowed();
  // Starts the program named by "runOther", when one was named.
  virtual void RunOtherInstance();
  // The option "noland" means nothing to the dedicated server.
  virtual void ClearNoLandscape() {}
  // Deletes the process-id file named by "pid", when one was written.
  virtual void DeletePidFile();

  virtual std::string ServerConfigFile() const { return {}; }
  virtual bool NoLauncher() const { return false; }
  virtual bool ShowScriptErrors() const { return false; }
  virtual bool CheckSignatures() const { return false; }
  virtual bool CheckSignaturesFull() const { return false; }
  virtual bool Minimize() const { return false; }
  virtual bool GenerateShaders() const { return false; }
  virtual bool Windowed() const { return false; }
  virtual int WindowWidth() const { return 800; }
  virtual int WindowHeight() const { return 600; }
  virtual int ColourDepth() const { return 32; }
  virtual AutoUpdaterOptions UpdaterOptions() const { return {}; }
};

// The installed configuration; never null.
StartupConfig& TheStartupConfig();
// Installs one (null: the stand-in) and answers the previous.
StartupConfig* InstallStartupConfig(StartupConfig* config);
