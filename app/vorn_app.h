#pragma once
// The application object: built once on the driver's stack, it brings the
// process from an empty engine to a configured server (Init), starts the
// world (InitGame) and the network server (CustomInitialize), and hands the
// main thread to the server loop (Run).

#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/startup_options.h"
#include "app/startup_record.h"

class ProfilerScope;

class VornApp {
 public:
  explicit VornApp(bool engineMode = false);
  ~VornApp();
  VornApp(const VornApp&) = delete;
  VornApp& operator=(const VornApp&) = delete;

  // The initialisation steps in order; false only when the engine object
  // could not be created (the exit code is then -1).
  bool Init(const StartupRecord& record);
  // The world start-up; always true.
  bool InitGame();
  // The network server from the server configuration file.
  // False when the network server could not be created.
  bool CustomInitialize();
  // Enters the server loop, which ends the process.
  void Run();
  // The orderly end of the other builds.
  void Shutdown();

  int ExitCode() const { return exitCode_; }
  // 1, or -1 when the engine's content cannot be created.
  int LoadInitScript();

  // The names of the initialisation steps run so far, in order.
  const std::vector<std::string>& InitSteps() const { return initSteps_; }
  const StartupRecord& Record() const { return record_; }
  const StartupOptions& Options() const { return options_; }
  const ConsoleSettings& Console() const { return console_; }

 private:
  // One step of Init; false ends the initialisation.
  struct InitStep {
    const char* name;
    bool (VornApp::*run)();
  };
  static const InitStep kInitSteps[];

  void Progress(int step) const;
  // A start-up error the operator has to fix: one line in the report log
  // and on the standard error, exit code 1; false, to end the start.
  bool FailStart(const std::string& line);

  bool PublishStartupRecord();
  bool MarkInitStarted();
  bool CreateEngineObject();
  bool OpenInitScope();
  bool StartFileServer();
  bool OpenReportLog();
  bool LoadProductConfig();
  bool ParseCommandLine();
  bool SetFpuControl();
  bool ReserveStringBank();
  bool ReportProgressStart();
  bool WarmProfilerScopes();
  bool RunOtherInstance();
  bool InitLanguage();
  bool SearchBanksFirst();
  bool LoadUserProfile();
  bool SetFpuControlAgain();
  bool BuildModList();
  bool LoadModStringtables();
  bool RunStartupInitFunctions();
  bool LoadCoreConfig();
  // The input's bindings and the video option lists, from the core
  // configuration.
  bool ReadInputAndVideoConfig();
  bool ReportProgressConfig();
  bool LoadDifficultySettings();
  bool OpenAdminLog();
  bool CheckAutoUpdater();
  bool CopyShowScriptErrors();
  bool InitStatistics();
  bool StartJobThreads();
  bool CreateInternetRadio();
  bool ClearNoLandscape();
  bool LoadAddonBanks();
  bool CheckDataSignatures();
  bool StampStartTime();
  bool ReportProgressAddons();
  bool ReadModInformation();
  bool HashBanksAndModNames();
  bool CloseStartupProgress();
  bool LoadDisplaySettings();
  bool FillConsoleSettings();
  bool StartConsole();
  bool LoadInitScriptStep();
  // The world's start after it was created: preloads, the loading
  // progress, the "init" text, the mission named at start-up, the default
  // world, then the application is ready.
  void StartWorld();

  int exitCode_ = -1;
  StartupRecord record_;
  StartupOptions options_;
  ConsoleSettings console_;
  std::vector<std::string> initSteps_;
  // "VornApp::Init" stays open until the world start-up is over.
  std::unique_ptr<ProfilerScope> initScope_;
};

// The application object while one exists, else null.
VornApp* TheApp();
// The start-up record of the running application, else null.
const StartupRecord* TheStartupRecord();
