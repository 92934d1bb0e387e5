/*
 * Turns the process arguments and an option file into start-up options and launch settings, and
 * carries out the steps that must happen in between. CommandLineParams splits the arguments into
 * names and values, OptionSource combines them with the option file, and ParseCommandLine reads
 * the options in a fixed order, because the user data folder, the profile lock and the settings
 * file depend on options read before them. Steps such as ending the process or loading the
 * settings go through CommandLineActions, so a caller can replace them. The last functions start
 * further instances of the program and reap the ended ones.
 */
#include "app/command_line.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/admin_log.h"
#include "app/cpu_performance.h"
#include "app/crash_handler.h"
#include "app/frame_functions.h"
#include "app/product_file.h"
#include "app/profile_lock.h"
#include "app/report_log.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "core/diagnostics.h"
#include "core/jobs/cpu_count.h"
#include "platform/file_system.h"
#include "platform/child_process.h"
#include "platform/process.h"

namespace {

// A leading minus always marks an option, so a negative number cannot stand as a separate value:
// "-x -5" gives x without a value and an option named "5", while "-x=-5" gives x the value -5.
bool IsOptionToken(std::string_view token) {
  return !token.empty() && (token.front() == '-' || token.front() == '+');
}

// The port as written: decimal digits only (blanks around them allowed),
// 1 to 65535.
bool ParsePort(std::string_view text, int& port) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Five digits at most keep the sum below at 99999 or less, so it cannot overflow. The limit
  // counts characters, not the number's size: "00080" is port 80, but "000080" is refused.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// Asks the exit action for the code; false so that the caller stops.
bool Exit(const CommandLineActions& actions, int code) {
  // The action may return when a caller has replaced it, so callers must pass the false on instead
  // of continuing to parse.
  actions.exitProcess(code);
  return false;
}

// A fatal start-up error: reported through the error funnel (which ends the
// process), then the exit action in case the funnel came back.
bool Refuse(const CommandLineActions& actions, const char* what, const std::string& value) {
  ErrorMessageF("Invalid %s \"%s\" on the command line.", what, value.c_str());
  return Exit(actions, 1);
}

// A report line that is written also while the logs are silenced: what an
// operator must see even without "-dologs".
void ReportAlways(const std::string& line) {
  // The silence is lifted only while this object lives, which is until the function returns; it
  // must be declared before the line is written.
  const ReportLinesWhileSilenced always;
  LstF("%s", line.c_str());
}

// A start-up error the operator has to fix: one line in the report log and
// on the standard error, then the exit action with code 1.
bool StartupError(const CommandLineActions& actions, const std::string& line) {
  ReportAlways(line);
  std::fprintf(stderr, "%s\n", line.c_str());
  return Exit(actions, 1);
}

// Every option the server reads, also those read outside this parser.
constexpr std::string_view kKnownOptions[] = {
    "adminlog",
    "autoUpdate",
    "bandwidthAlg",
    "beta",
    "cfg",
    "checkSignatures",
    "checkSignaturesFull",
    "command",
    "config",
    "connect",
    "cpucount",
    "createMissionXML",
    "dologs",
    "donothing",
    "forcedebugger",
    "freezecheck",
    "gamertag",
    "generateshaders",
    "hidedebugger",
    "init",
    "instance",
    "interpolation",
    "ip",
    "minimize",
    "mod",
    "name",
    "noFilePatching",
    "nofreezecheck",
    "noLauncher",
    "noTexHeaders",
    "noland",
    "nologs",
    "nonavmesh",
    "nosound",
    "nosplash",
    "no_preload_vehicles",
    "par",
    "password",
    "pid",
    "port",
    "profiler",
    "profilerAddress",
    "profiles",
    "runOther",
    "scriptDebuggerLibrary",
    "sepdata",
    "showscripterrors",
    "skipintro",
    "window",
    "world",
    "x",
    "y",
};

// One warning line for each option the server does not know: a mistyped
// option is otherwise silently without effect.
void WarnUnknownOptions(const CommandLineParams& commandLine) {
  // Checks the arguments only, not the names in the option file. An option added to the parser
  // needs a row in kKnownOptions too, or it works but is reported as ignored.
  const OptionNameLess less;
  for (const CommandLineOption& option : commandLine.Options()) {
    bool known = false;
    for (const std::string_view name : kKnownOptions) {
      // Two names are equal when neither sorts before the other. Find compares in the same way, so
      // a spelling accepted there is also known here.
      if (!less(option.name, name) && !less(name, option.name)) known = true;
    }
    if (!known)
      ReportAlways("Warning: unknown command-line option \"-" + option.name + "\" ignored.");
  }
}

void ApplyInterpolation(const std::string& value, int32_t& interpolation) {
  if (value.empty()) return;
  // Only the first character counts: "2" and "25" both set 1. An empty value or another character,
  // such as "3", leaves the setting as it was.
  switch (value.front()) {
    case '0':
      interpolation = 7;
      break;
    case '1':
      interpolation = 2;
      break;
    case '2':
      interpolation = 1;
      break;
    default:
      break;
  }
}

// Splits a command-line text: blanks and tabs separate, a double quote
// groups up to the next one.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string argument;
    // A quote groups only at the start of an argument. The text "-name=a b" inside quotes is one
    // argument, but with the quote after the equals sign it is split at the blank and the quote
    // characters stay in both pieces.
    if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      // Without a closing quote the rest of the text becomes the argument. Two quotes in a row
      // give an empty argument, which is kept.
      argument = std::string(text.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      const size_t end = text.find_first_of(" \t", i);
      argument = std::string(text.substr(i, end == std::string_view::npos ? end : end - i));
      i = end == std::string_view::npos ? text.size() : end;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace

CommandLineParams::CommandLineParams(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& token = arguments[i];
    // A token that is neither an option nor the value of the option before it is dropped without a
    // message.
    if (!IsOptionToken(token)) continue;
    const std::string_view body = std::string_view(token).substr(1);
    const size_t equals = body.find('=');
    // The split is at the first equals sign, so "-init=a=b" gives the name "init" and the value
    // "a=b". This form never takes the next token, even when its value is empty.
    if (equals != std::string_view::npos) {
      options_.push_back({std::string(body.substr(0, equals)), std::string(body.substr(equals + 1))});
      continue;
    }
    CommandLineOption option{std::string(body), std::string()};
    // Advancing i consumes the next token as the value, so "-cfg my.cfg" equals "-cfg=my.cfg". It
    // applies to plain flags as well: in "-nosound abc" the flag is still present and "abc"
    // becomes its value.
    if (i + 1 < arguments.size() && !IsOptionToken(arguments[i + 1])) option.value = arguments[++i];
    options_.push_back(std::move(option));
  }
}

CommandLineParams CommandLineParams::FromProcess() {
  std::vector<std::string> arguments = platform::CommandLineArguments();
  // The first argument names the program itself and is no option.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return CommandLineParams(arguments);
}

const std::string* CommandLineParams::Find(std::string_view name) const {
  const OptionNameLess less;
  // Searched from the back so that the last of several equal options wins: "-port=2302 -port=2402"
  // answers "2402". The answer points into options_ and is valid only as long as this object keeps
  // its entries.
  for (auto option = options_.rbegin(); option != options_.rend(); ++option) {
    if (!less(option->name, name) && !less(name, option->name)) return &option->value;
  }
  return nullptr;
}

namespace {

// The leading decimal digits of the text (after blanks and a sign); false
// when there are none or they do not fit 32 bits.
bool ReadOptionInt(std::string_view text, int& value, bool& hasDigits) {
  const std::string copy(text);
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look too large.
  errno = 0;
  char* end = nullptr;
  const long read = std::strtol(copy.c_str(), &end, 10);
  hasDigits = end != copy.c_str();
  // hasDigits separates the two failures: "abc" has no digits, while "99999999999" has digits but
  // does not fit. Text after the digits is ignored, so "12abc" reads as 12.
  if (!hasDigits || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
  value = static_cast<int>(read);
  return true;
}

}  // namespace

int ConvertOptionInt(std::string_view text, int fallback) {
  int value = 0;
  bool hasDigits = false;
  if (ReadOptionInt(text, value, hasDigits)) return value;
  // Text without digits counts as 0, and only a number out of range takes the fallback. GetInt
  // differs: it keeps its earlier value in both cases.
  return hasDigits ? fallback : 0;
}

bool OptionSource::HasFlag(std::string_view name) const {
  // Presence alone counts in the option file, whatever the value. A flag set there cannot be
  // switched off from the command line.
  return commandLine_.Has(name) || optionFile_.Find(name) != nullptr;
}

bool OptionSource::GetString(std::string_view name, std::string& out) const {
  const std::optional<std::string> text = GetText(name);
  // An absent option leaves the output untouched, and ParseCommandLine relies on this to keep the
  // defaults already in its targets.
  if (!text) return false;
  out = *text;
  return true;
}

int OptionSource::GetInt(std::string_view name, int defaultValue) const {
  // A value that is no number is ignored, and said so: taken as 0 it would
  // set, for instance, a window of width 0 without a word.
  const auto take = [name](const std::string& text, int& value) {
    int read = 0;
    bool hasDigits = false;
    if (ReadOptionInt(text, read, hasDigits)) {
      value = read;
      return;
    }
    ReportAlways("Warning: the option -" + std::string(name) + " expects a number, not \"" +
                 text + "\"; the value is ignored.");
  };
  int value = defaultValue;
  // The file is read first and the command line then overwrites it. A bad command-line value
  // therefore falls back to the file: with x=800 in the file, "-x=abc" warns and answers 800. An
  // empty value is skipped quietly in the file but warned about on the command line.
  if (const std::string* const fromFile = optionFile_.Find(name); fromFile && !fromFile->empty()) {
    take(*fromFile, value);
  }
  if (const std::string* const fromCommandLine = commandLine_.Find(name)) {
    take(*fromCommandLine, value);
  }
  return value;
}

std::optional<std::string> OptionSource::GetText(std::string_view name) const {
  // An option given on the command line without a value still hides the option file's value and
  // answers an empty text; nullopt means that neither source has the name.
  if (const std::string* const value = commandLine_.Find(name)) return *value;
  if (const std::string* const value = optionFile_.Find(name)) return *value;
  return std::nullopt;
}

CommandLineActions CommandLineActions::Server() {
  CommandLineActions actions;
  actions.switchUserDataFolder = [](const std::string& folder) {
    // The folder has to be set before the log is opened, because the report file follows the user
    // data folder.
    SetUserDataFolder(folder);
    OpenReportLogFile();
  };
  actions.userDocumentsGameFolder = [](const std::string& profilePathDefault) {
    return GetUserDocumentsGameFolder(profilePathDefault);
  };
  actions.exitProcess = [](int exitCode) { std::exit(exitCode); };
  actions.loadEngineConfig = [](std::string& reason) { return LoadEngineConfig(&reason); };
  actions.lockProfileFolder = [](std::string& why) { return LockProfileFolder(why); };
  actions.setProcessorCount = [](int processors) {
    // The override comes before GetCpuCount is asked, so that the count applied takes it into
    // account.
    SetCpuCountOverride(processors);
    ApplyProcessorCount(TheProcessorSettings(), GetCpuCount());
  };
  actions.enterGenerateShadersMode = [] {
    TheServerFrameFunctions().SuppressMessageBoxes(true);
    TheCrashHandler().SetTerminateAfterReport();
  };
  return actions;
}

// Each false answer has gone through the exit action first, and the caller must stop the start-up
// on it. Targets are changed as the options are read, so after a false answer they are only partly
// filled.
bool ParseCommandLine(const CommandLineParams& commandLine, const CommandLineTargets& targets,
                      const CommandLineActions& actions) {
  StartupOptions& options = targets.options;
  LaunchSettings& launch = targets.launch;

  // Only the command line names the option file.
  if (const std::string* const par = commandLine.Find("par")) options.optionFile = *par;
  const OptionFileMap optionFile = LoadOptionFile(options.optionFile);
  const OptionSource source(commandLine, optionFile);

  source.GetString("runOther", options.otherInstanceArguments);
  if (source.HasFlag("no_preload_vehicles")) options.preloadVehicles = false;
  if (source.HasFlag("minimize")) options.minimize = true;
  if (source.HasFlag("nonavmesh")) options.navMesh = false;

  // The user data folder first: the report file and the settings file
  // follow it. A folder that cannot be used would leave the server without
  // its logs.
  if (std::string folder; source.GetString("profiles", folder)) {
    if (!platform::FolderExists(folder) && !platform::CreateFolderPath(folder)) {
      return StartupError(actions, "Error: the profile folder \"" + folder +
                                       "\" (-profiles) is not a folder and cannot be created.");
    }
    actions.switchUserDataFolder(folder);
  }
  const std::string profilePathDefault = GetProfilePathDefault();
  if (!profilePathDefault.empty()) {
    const std::string profileFolder = actions.userDocumentsGameFolder(profilePathDefault);
    // Without a profile folder the settings file stays in the current one
    // rather than landing in the root folder.
    if (!profileFolder.empty()) {
      // The folder is put in front of the path in place, so parsing twice into the same launch
      // settings can prefix it twice.
      launch.settingsFilePath = profileFolder + "/" + launch.settingsFilePath;
    }
  }

  if (std::string beta; source.GetString("beta", beta)) options.betaFolders.push_back(beta);
  if (std::string mod; source.GetString("mod", mod)) {
    // Added to the list already there: "a" and "-mod=b" give "a;b". Since the last of several
    // equal options wins, several mods must be given in one value and not by repeating the option.
    launch.modSearchList = launch.modSearchList.empty() ? mod : launch.modSearchList + ";" + mod;
    launch.modsFromCommandLine = true;
  }
  // Leaves with code 0 before the profile folder is locked and the settings file is read.
  if (source.HasFlag("donothing")) return Exit(actions, 0);
  ApplyLogOptions(source.HasFlag("dologs"), source.HasFlag("nologs"));
  WarnUnknownOptions(commandLine);
  // The lock comes after "-profiles" has chosen the folder and before the settings are loaded.
  // This action may be left empty, which skips the lock; most of the others are called without a
  // check and must be set.
  if (std::string why; actions.lockProfileFolder && !actions.lockProfileFolder(why)) {
    return StartupError(actions, "Error: " + why + ".");
  }
  if (source.HasFlag("checkSignaturesFull")) {
    options.checkSignatures = true;
    options.checkSignaturesFull = true;
  }
  if (source.HasFlag("checkSignatures")) options.checkSignatures = true;
  // Replaces the whole path, including the profile folder put in front above, so it has to stay
  // after that step and before loadEngineConfig.
  source.GetString("cfg", launch.settingsFilePath);
  if (source.HasFlag("noLauncher")) options.noLauncher = true;
  if (source.GetString("name", launch.playerName)) launch.playerNameFromCommandLine = true;
  launch.skipIntro = source.HasFlag("skipintro");
  if (std::string interpolation; source.GetString("interpolation", interpolation)) {
    ApplyInterpolation(interpolation, launch.interpolation);
  }
  // The auto-updater client creates the pipe when it starts.
  source.GetString("command", launch.commandPipeName);
  if (source.HasFlag("noFilePatching")) launch.filePatchingAllowed = false;

  if (std::string reason; !actions.loadEngineConfig(reason)) {
    return StartupError(actions, "Error: the settings file \"" + launch.settingsFilePath +
                                     "\" cannot be read (" + reason +
                                     "); fix it or remove it to start with defaults.");
  }

  // Read after loadEngineConfig because the engine settings' size is the default when "-x" or "-y"
  // is absent or no number.
  launch.windowWidth = source.GetInt("x", targets.engine.width);
  launch.windowHeight = source.GetInt("y", targets.engine.height);
  if (source.HasFlag("window")) {
    launch.windowed = true;
    launch.windowForced = true;
  }
  if (source.HasFlag("autoUpdate")) launch.autoUpdaterActive = true;
  source.GetString("init", options.initScript);
  if (source.HasFlag("adminlog")) SetAdminLogEnabled(true);
  if (source.HasFlag("noland")) launch.noLandscape = true;
  if (source.HasFlag("nosound")) launch.noSound = true;
  source.GetString("world", launch.worldName);
  // An absent option reads as 0, and a result of 0 leaves the processor count alone.
  if (const int processors = ClampProcessorCountOption(source.GetInt("cpucount", 0))) {
    actions.setProcessorCount(processors);
  }
  if (source.HasFlag("nosplash")) options.noSplash = true;
  if (source.HasFlag("generateshaders")) {
    options.generateShaders = true;
    if (actions.enterGenerateShadersMode) actions.enterGenerateShadersMode();
  }
  source.GetString("instance", launch.instanceName);
  // The file is checked only when the option was given; a default name already in the launch
  // settings passes without a check here.
  if (source.GetString("config", launch.serverConfigFile) &&
      !platform::FileExists(launch.serverConfigFile)) {
    return StartupError(actions, "Error: the server configuration \"" + launch.serverConfigFile +
                                     "\" (-config) does not exist or is not a file.");
  }
  source.GetString("connect", launch.serverAddress);
  if (source.GetString("password", launch.sessionPassword) && source.OnCommandLine("password")) {
    ReportAlways(
        "Warning: the session password was given on the command line, where any local "
        "user can read it; put \"-password=...\" into the option file " +
        options.optionFile + " instead.");
  }
  // GetText tells an absent port, which keeps the defaults, from an empty or wrong one, which ends
  // the start-up. "-port=0" is refused too.
  if (const std::optional<std::string> text = source.GetText("port")) {
    int port = 0;
    if (!ParsePort(*text, port)) return Refuse(actions, "port (1 to 65535 expected)", *text);
    launch.configuredPort = port;
    launch.actualPort = port;
  }
  if (const std::optional<std::string> text = source.GetText("ip")) {
    in_addr address{};
    if (inet_pton(AF_INET, text->c_str(), &address) != 1) {
      return Refuse(actions, "ip (a dotted IPv4 address expected)", *text);
    }
    // inet_pton writes the address in network byte order and it is stored that way, so it must not
    // be converted again before it goes into a socket address.
    launch.bindAddress = address.s_addr;
  }
  source.GetString("pid", launch.pidFileName);
  // Only the value 2 selects the alternative; an absent option counts as 1. The field is assigned
  // in either case, so a value set earlier does not survive.
  launch.alternativeBandwidthAlgorithm = source.GetInt("bandwidthAlg", 1) == 2;
  source.GetString("gamertag", options.gamertag);
  if (source.HasFlag("showscripterrors")) options.showScriptErrors = true;
  if (source.HasFlag("noTexHeaders")) launch.textureHeadersEnabled = false;
  return true;
}

bool ParseCommandLine(StartupOptions& options) {
  // Reads the real process arguments and writes into the process-wide launch and engine settings;
  // only the start-up options belong to the caller.
  const CommandLineParams commandLine = CommandLineParams::FromProcess();
  const bool parsed = ParseCommandLine(
      commandLine, CommandLineTargets{options, TheLaunchSettings(), TheEngineSettings()},
      CommandLineActions::Server());
  return parsed;
}

namespace {

// The other instances this one started; it reaps them as they end.
std::vector<platform::ChildProcess>& OtherInstances() {
  static std::vector<platform::ChildProcess> children;
  return children;
}

}  // namespace

bool RunOtherInstance(const std::string& arguments) {
  const std::string executable = platform::ExecutablePath();
  if (executable.empty()) return false;
  // Drops the instances that have ended before another is added, so the list does not grow with
  // each start.
  ReapOtherInstances();
  int error = 0;
  std::optional<platform::ChildProcess> child =
      platform::ChildProcess::Start(executable, SplitArguments(arguments), &error);
  if (!child) {
    LstF("Cannot start another instance of %s: %s", executable.c_str(), std::strerror(error));
    return false;
  }
  // The handle moves into the list, which keeps it until a later reaping finds that the child has
  // ended.
  OtherInstances().push_back(std::move(*child));
  return true;
}

void ReapOtherInstances() {
  // An entry goes once Reap answers true; the others stay and are asked again at the next call.
  std::erase_if(OtherInstances(), [](platform::ChildProcess& child) { return child.Reap(); });
}
