#include "app/vorn_app.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "app/admin_log.h"
#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/application_info.h"
#include "app/command_line.h"
#include "app/freeze_watchdog.h"
#include "app/report_log.h"
#include "app/server_loop.h"
#include "app/settings_file.h"
#include "app/startup_config.h"
#include "app/startup_data.h"
#include "app/startup_steps.h"
#include "app/updater/auto_updater.h"
#include "app/updater/auto_updater_client.h"
#include "app/updater/updater_services.h"
#include "app/user_folders.h"
#include "banks/fileserver/file_server_start.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/init_functions.h"
#include "core/jobs/job_manager.h"
#include "core/memory/memory_limits.h"
#include "core/profiler/profiler.h"
#include "core/strings/string_bank.h"
#include "platform/fpu_mode.h"
#include "platform/thread.h"

namespace {

// A number (0 is off) or the word true or false in any case; none for
// anything else, which leaves statistics on.
std::optional<bool> StatisticsSwitchValue(const ParamEntry& entry) {
  if (entry.IsIntValue()) return entry.GetInt() != 0;
  if (!entry.IsTextValue()) return std::nullopt;
  std::string word = entry.GetValueText().CStr();
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

constexpr const char* kEngineName = "Marrowin game engine";
constexpr size_t kEngineStringBufferBytes = 0x800000;
constexpr int kStringBankReserve = 16384;
// The string-table text the server's loading progress shows.
constexpr const char* kCreateServerTitle = "STR_CREATE_SERVER";

VornApp* gApp = nullptr;
const StartupRecord* gRecord = nullptr;

// The updater reads its "connectTo" from the updater's configuration file,
// asks the world layer whether a world runs, and shuts the application down
// before a forced exit.
class ApplicationUpdaterHooks : public AutoUpdaterHooks {
 public:
  bool ReadConfigText(const std::string& file, const std::string& entry,
                      std::string* text) override {
    return ReadUpdaterConfigText(file, entry, text);
  }
  void ParseServerAddress(const std::string& text, UpdaterServerAddress* address) override {
    ParseUpdaterServerAddress(text, address);
  }
  bool WorldExists() const override { return Links().world->Exists(); }
  void ShutdownApplication() override { AppDone(); }
};

}  // namespace

void ReportStartupProgress(void*, int) {}

VornApp* TheApp() {
  return gApp;
}
const StartupRecord* TheStartupRecord() {
  return gRecord;
}

// The order matters: the report log needs the file server, the command line
// needs the product file, the configuration needs the mods, the console comes
// once everything it reports on is ready.
const VornApp::InitStep VornApp::kInitSteps[] = {
    {"Publish the start-up record", &VornApp::PublishStartupRecord},
    {"Mark the initialisation started", &VornApp::MarkInitStarted},
    {"Create the engine object", &VornApp::CreateEngineObject},
    {"Open the init profiler scope", &VornApp::OpenInitScope},
    {"Start the file server", &VornApp::StartFileServer},
    {"Open the report log", &VornApp::OpenReportLog},
    {"Read the product file", &VornApp::LoadProductConfig},
    {"Parse the command line", &VornApp::ParseCommandLine},
    {"Set the floating-point modes", &VornApp::SetFpuControl},
    {"Reserve the string bank", &VornApp::ReserveStringBank},
    {"Report progress 1", &VornApp::ReportProgressStart},
    {"Open and close the AI profiler scopes", &VornApp::WarmProfilerScopes},
    {"Run the other instance", &VornApp::RunOtherInstance},
    {"Set the language", &VornApp::InitLanguage},
    {"Search the data banks first", &VornApp::SearchBanksFirst},
    {"Load the user profile", &VornApp::LoadUserProfile},
    {"Set the floating-point modes again", &VornApp::SetFpuControlAgain},
    {"Build the mod list", &VornApp::BuildModList},
    {"Load the mods' string tables", &VornApp::LoadModStringtables},
    {"Run the start-up init functions", &VornApp::RunStartupInitFunctions},
    {"Load the core configuration", &VornApp::LoadCoreConfig},
    {"Read the input and video configuration", &VornApp::ReadInputAndVideoConfig},
    {"Report progress 8", &VornApp::ReportProgressConfig},
    {"Load the difficulty settings", &VornApp::LoadDifficultySettings},
    {"Open the admin log", &VornApp::OpenAdminLog},
    {"Check the auto-updater", &VornApp::CheckAutoUpdater},
    {"Copy the show-script-errors switch", &VornApp::CopyShowScriptErrors},
    {"Initialise the statistics", &VornApp::InitStatistics},
    {"Start the job threads", &VornApp::StartJobThreads},
    {"Create the internet radio", &VornApp::CreateInternetRadio},
    {"Clear the no-landscape option", &VornApp::ClearNoLandscape},
    {"Load the addon banks", &VornApp::LoadAddonBanks},
    {"Check the data signatures", &VornApp::CheckDataSignatures},
    {"Store the start time stamp", &VornApp::StampStartTime},
    {"Report progress 9", &VornApp::ReportProgressAddons},
    {"Read the mods' information", &VornApp::ReadModInformation},
    {"Hash the banks and name the mods", &VornApp::HashBanksAndModNames},
    {"Close the start-up progress", &VornApp::CloseStartupProgress},
    {"Apply the display settings", &VornApp::LoadDisplaySettings},
    {"Fill the console settings", &VornApp::FillConsoleSettings},
    {"Start the server console", &VornApp::StartConsole},
    {"Load the init script", &VornApp::LoadInitScriptStep},
};

VornApp::VornApp(bool engineMode) {
  (void)engineMode;  // Only the other builds run the engine in its own mode.
  gApp = this;
}

VornApp::~VornApp() {
  if (gApp == this) gApp = nullptr;
  if (PublishedStartupOptions() == &options_) PublishStartupOptions(nullptr);
  if (gRecord == &record_) gRecord = nullptr;
}

bool VornApp::Init(const StartupRecord& record) {
  record_ = record;
  for (const InitStep& step : kInitSteps) {
    initSteps_.emplace_back(step.name);
    if (!(this->*step.run)()) return false;
  }
  return true;
}

void VornApp::Progress(int step) const {
  if (options_.minimize) return;
  if (record_.progress != nullptr) record_.progress(record_.progressContext, step);
}

bool VornApp::PublishStartupRecord() {
  gRecord = &record_;
  return true;
}

bool VornApp::MarkInitStarted() {
  platform::SetCurrentThreadName("Main");
  ProfilerSetRecording(TheProfiler(), true);
  InitStarted.store(true);
  // The watchdog stays quiet for the whole start-up: a long signature check
  // or bank scan must not count as a freeze. CustomInitialize raises it.
  TheFreezeCheck().Disable();
  return true;
}

bool VornApp::CreateEngineObject() {
  if (Links().engine->Create(kEngineName, record_.commandLine, kEngineStringBufferBytes))
    return true;
  exitCode_ = -1;
  return false;
}

bool VornApp::OpenInitScope() {
  initScope_ = std::make_unique<ProfilerScope>("init", "VornApp::Init");
  return true;
}

bool VornApp::StartFileServer() {
  ::StartFileServer(FileCacheSizeForMemoryLimit(GetMemoryLimit()));
  return true;
}

bool VornApp::OpenReportLog() {
  OpenReportLogFile();
  return true;
}

bool VornApp::LoadProductConfig() {
  TheStartupConfig().LoadProductConfig();
  return true;
}

bool VornApp::ParseCommandLine() {
  TheStartupConfig().ParseCommandLine(record_, options_);
  PublishStartupOptions(&options_);
  return true;
}

bool VornApp::SetFpuControl() {
  platform::SetSimulationFpuMode();
  return true;
}

bool VornApp::ReserveStringBank() {
  TheStringBank().Reserve(kStringBankReserve);
  return true;
}

bool VornApp::ReportProgressStart() {
  Progress(1);
  return true;
}

bool VornApp::WarmProfilerScopes() {
  ProfilerScope ai("aiMUp", "VornApp::Init");
  ProfilerScope pc("aiMPC", "VornApp::Init");
  ProfilerScope op("opMUp", "VornApp::Init");
  ProfilerScope shadows("shdCU", "VornApp::Init");
  return true;
}

bool VornApp::RunOtherInstance() {
  TheStartupConfig().RunOtherInstance(options_);
  return true;
}

bool VornApp::InitLanguage() {
  TheStartupConfig().InitLanguage();
  return true;
}

bool VornApp::SearchBanksFirst() {
  StartupStepSearchBanksFirst();
  return true;
}

bool VornApp::LoadUserProfile() {
  StartupStepLoadUserProfile();
  return true;
}

bool VornApp::SetFpuControlAgain() {
  return SetFpuControl();
}

bool VornApp::BuildModList() {
  StartupStepBuildModList();
  return true;
}

bool VornApp::LoadModStringtables() {
  Progress(3);
  StartupStepLoadModStringtables();
  Progress(6);
  return true;
}

bool VornApp::FailStart(const std::string& line) {
  const ReportLinesWhileSilenced always;
  LstF("%s", line.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
  exitCode_ = 1;
  return false;
}

bool VornApp::RunStartupInitFunctions() {
  RunInitFunctions();
  return true;
}

bool VornApp::LoadCoreConfig() {
  // "noLauncher" would hand over a mission bank named at start-up; a server
  // is never given one, so there is nothing to hand over.
  Links().scripts->CompactInterpreterTables();
  // Without it there is no world, no difficulty and no profile to run on,
  // yet the rest of the start would go on and admit players.
  if (!StartupStepLoadCoreConfig()) {
    return FailStart(
        "Error: no core configuration was found: the core data bank \"dta/bin.pbo\" is missing "
        "or holds neither \"config.cpp\" nor \"config.bin\".");
  }
  return true;
}

bool VornApp::ReadInputAndVideoConfig() {
  Links().input->LoadConfig();
  ReadVideoOptions();
  return true;
}

bool VornApp::ReportProgressConfig() {
  Progress(8);
  return true;
}

bool VornApp::LoadDifficultySettings() {
  StartupStepLoadDifficultySettings();
  return true;
}

bool VornApp::OpenAdminLog() {
  OpenAdminLogFile();
  return true;
}

bool VornApp::CheckAutoUpdater() {
  const LaunchSettings& launch = TheLaunchSettings();
  AutoUpdaterOptions options;
  options.autoUpdate = launch.autoUpdaterActive;
  options.commandPipe = launch.commandPipeName;
  options.profileFolder = UserDataFolder();
  if (!options.autoUpdate) return true;
  SVNTolkAutoUpdaterClient& client = AutoUpdaterClient();
  static ApplicationUpdaterHooks hooks;
  client.InstallHooks(&hooks);
  RunAutoUpdaterStartupCheck(client, options);
  return true;
}

bool VornApp::CopyShowScriptErrors() {
  Links().scripts->SetShowScriptErrors(options_.showScriptErrors);
  return true;
}

bool VornApp::InitStatistics() {
  const bool fileAccess = false;
  bool enabled = true;
  StatisticsEndpoint endpoint;
  const std::string configFile = TheLaunchSettings().serverConfigFile;
  if (!configFile.empty()) {
    ParamFile config;
    std::string syntaxError;
    config.ReturnSyntaxErrorsTo(&syntaxError);
    if (const LSError parsed = config.Parse(configFile.c_str()); parsed != LSOK) {
      // Running on part of it would drop the operator's settings silently.
      const std::string why = syntaxError.empty() ? LoadSaveErrorText(parsed) : syntaxError;
      return FailStart("Error: the server configuration " + configFile + " cannot be read (" +
                       why + ").");
    }
    if (const ParamEntryPtr entry = config.FindEntry("statisticsEnabled")) {
      if (const std::optional<bool> value = StatisticsSwitchValue(*entry)) enabled = *value;
    }
    if (const ParamEntryPtr entry = config.FindEntry("statisticsHost"); entry && entry->IsTextValue()) {
      endpoint.host = entry->GetValueText().CStr();
    }
    if (const ParamEntryPtr entry = config.FindEntry("statisticsWriteKey");
        entry && entry->IsTextValue()) {
      endpoint.writeKey = entry->GetValueText().CStr();
    }
  }
  LstF("Initializing stats manager.");
  StatisticsLink& statistics = *Links().statistics;
  statistics.Init(record_.commandLine, fileAccess, endpoint);
  LstF("Stats config disabled.");
  statistics.SetEnabled(enabled);
  return true;
}

bool VornApp::StartJobThreads() {
  TheJobManager().Init();
  return true;
}

bool VornApp::CreateInternetRadio() {
  Links().sound->CreateRadio();
  return true;
}

bool VornApp::ClearNoLandscape() {
  TheStartupConfig().ClearNoLandscape();
  return true;
}

bool VornApp::LoadAddonBanks() {
  if (record_.loadAddons) StartupStepLoadAddonBanks(record_.openAddonBanks);
  return true;
}

bool VornApp::CheckDataSignatures() {
  if (options_.checkSignatures || options_.checkSignaturesFull) {
    StartupStepCheckDataSignatures(options_.checkSignaturesFull);
  }
  return true;
}

bool VornApp::StampStartTime() {
  Links().world->StampStartTime();
  return true;
}

bool VornApp::ReportProgressAddons() {
  Progress(9);
  return true;
}

bool VornApp::ReadModInformation() {
  if (record_.loadAddons) StartupStepReadModInformation();
  return true;
}

bool VornApp::HashBanksAndModNames() {
  StartupStepHashBanksAndModNames();
  return true;
}

bool VornApp::CloseStartupProgress() {
  Progress(10);
  return true;
}

bool VornApp::LoadDisplaySettings() {
  TheStartupConfig().LoadDisplaySettings();
  return true;
}

bool VornApp::FillConsoleSettings() {
  const LaunchSettings& launch = TheLaunchSettings();
  console_.windowWidth = launch.windowWidth;
  console_.windowHeight = launch.windowHeight;
  console_.colourDepth = TheEngineSettings().colorDepth;
  console_.windowed = launch.windowForced ? launch.windowed : TheDisplaySettings().windowed;
  console_.generateShaders = options_.generateShaders;
  console_.minimize = options_.minimize;
  console_.app = this;
  ApplicationInfo().SetDisplay(console_.windowWidth, console_.windowHeight, console_.colourDepth);
  return true;
}

bool VornApp::StartConsole() {
  if (StartServerConsole(console_, true)) return true;
  // Nothing will run the loop that AppQuit would end: stop here, as failed.
  LstF("The server console could not be started.");
  exitCode_ = 1;
  return false;
}

bool VornApp::LoadInitScriptStep() {
  LoadInitScript();
  return true;
}

int VornApp::LoadInitScript() {
  EngineLink& engine = *Links().engine;
  if (!engine.Exists()) return 1;
  return engine.LoadInitScript(record_);
}

bool VornApp::InitGame() {
  // The console's choice is the one the shutdown writes back.
  TheDisplaySettings().windowed = console_.windowed;
  GlobalAlive();
  // The null drawing engine stands behind the World on the server.
  WorldLink& world = *Links().world;
  world.Create();
  Links().drawing->InitCoreData(true);
  // Missing physics definitions never stop the start.
  world.LoadPhysics();
  StartupStepVerifyBanks();
  StartWorld();
  return true;
}

void VornApp::StartWorld() {
  const AppLinks& links = Links();
  WorldLink& world = *links.world;
  StartupStepPreload();
  world.LoadChatListLayout();
  // The debugger link counts as part of creating the world; from then on
  // the world exists.
  LoopPhase.store(2);
  links.scripts->StartDebuggerLink();
  LoopPhase.store(0);
  // The Landscape, the terrain world the World plays on.
  CreateWorldLandscape();
  // The dedicated server's player is the default player ("Server") unless
  // the command line named one, so a player name is always set.
  if (!CurrentProfileName().empty()) world.LoadUserProfileSettings();
  links.drawing->SetScreenSize(console_.windowWidth, console_.windowHeight);
  GlobalAlive();
  if (links.engine->Exists()) links.engine->BroadcastStartupEvent();
  // The configuration's "startupScript" belongs to a start with a display.
  world.CreateProgress(kCreateServerTitle);
  world.InitMissionState(options_.preloadVehicles, options_.navMesh);
  GlobalAlive();
  if (!options_.initScript.empty()) world.RunInitText(options_.initScript);
  const CommandLineParams parameters(record_.arguments);
  if (const std::string* mission = parameters.Find("mission")) world.OpenMission(*mission);
  GlobalAlive();
  world.SetupOnLandscape(options_.aiGameplay);
  GlobalAlive();
  world.IndexVehicleClasses();
  // What the start-up left queued is read and the cache trimmed to its
  // limit before the first frame.
  GFileServerUpdate();
  GlobalAlive();
  AppReady.store(true);
  world.StampStartTime();
  initScope_.reset();
  world.LoadActionTables();
  world.LoadRecipes();
}

bool VornApp::CustomInitialize() {
  ProfilerStartListening(TheProfiler(), 1);
  TheFreezeCheck().Enable();
  StartupStepReadModInformationReversed();
  return Links().network->CreateServer(TheLaunchSettings().serverConfigFile);
}

void VornApp::Run() {
  if (InstalledServerFrameWatch() == nullptr) DedicatedServerLoop();
  WatchedServerLoop();
  exitCode_ = AppExitCode.load();
}

void VornApp::Shutdown() {
  Links().sound->StopRadio();
  AdminLogClose();
  PublishStartupOptions(nullptr);
  AppQuit.store(true);
  gRecord = nullptr;
}
