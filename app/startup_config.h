#pragma once
// The start-up steps that read and write the command line, the product file
// and the settings file. The application calls them through this interface
// so that tests can stand in for them; the installed object does the real
// work.

#include <string>

struct StartupOptions;
struct StartupRecord;

class StartupConfig {
 public:
  virtual ~StartupConfig() = default;

  // Reads the product file.
  virtual void LoadProductConfig();
  // Fills the start-up options and the launch settings from the record's
  // arguments and the option file, and reads or creates the settings file.
  // "donothing", or an unusable port or address, ends the process here
  // after the shutdown of what has started.
  virtual void ParseCommandLine(const StartupRecord& record, StartupOptions& options);
  // The language of the settings file.
  virtual void InitLanguage();
  // The display settings of the settings file.
  virtual void LoadDisplaySettings();
  // Writes the windowed flag back into the settings file, unless the
  // command line forced a window.
  virtual void WriteBackWindowed();
  // Starts the program named by "runOther", when one was named.
  virtual void RunOtherInstance(const StartupOptions& options);
  // The option "noland" means nothing to the dedicated server.
  virtual void ClearNoLandscape();
  // Deletes the process-id file named by "pid".
  virtual void DeletePidFile();
};

// The installed object; never null.
StartupConfig& TheStartupConfig();
// Installs one (null: the program's own) and answers the previous.
StartupConfig* InstallStartupConfig(StartupConfig* config);
