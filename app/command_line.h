#pragma once
// The process command line: its options, the option file that adds to them,
// and ParseCommandLine, which turns both into the start-up options, the
// launch settings and a few actions taken at once.
//
// Options start with '-' or '+' and are written "-name=value" or as "-name"
// followed by the value as the next argument (unless that argument is itself
// an option). Names are compared without regard to case. On the command line
// the last occurrence of an option wins, in the option file the first, and
// the command line beats the option file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/option_file.h"

struct LaunchSettings;
struct StartupOptions;
struct EngineSettings;

struct CommandLineOption {
  std::string name;
  std::string value;
};

// The options of the command line. Each argument is one token as the system
// delivered it (the shell has already removed the quoting); arguments that
// are no option and no option's value are ignored.
class CommandLineParams {
 public:
  CommandLineParams() = default;
  // The arguments without the program name.
  explicit CommandLineParams(const std::vector<std::string>& arguments);
  // This process's arguments (from /proc/self/cmdline), program name left out.
  static CommandLineParams FromProcess();

  // Every option in command-line order.
  const std::vector<CommandLineOption>& Options() const { return options_; }
  // The value of the last occurrence; null when the option is not given. An
  // option given without value has an empty one.
  const std::string* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }

 private:
  std::vector<CommandLineOption> options_;
};

// The leading decimal digits of the text (after blanks and a sign) as an int:
// 0 when there are none, the fallback when the number does not fit 32 bits.
int ConvertOptionInt(std::string_view text, int fallback);

// The command line with the option file behind it.
class OptionSource {
 public:
  OptionSource(const CommandLineParams& commandLine, const OptionFileMap& optionFile)
      : commandLine_(commandLine), optionFile_(optionFile) {}

  // On the command line (with or without value) or in the option file.
  bool HasFlag(std::string_view name) const;
  // Copies the value, command line first, and answers true; false with the
  // string unchanged when the option is in neither.
  bool GetString(std::string_view name, std::string& out) const;
  // The option file's value replaces the default when it is not empty; the
  // command line's value replaces that. A value without a number (an empty
  // one too) or with one that does not fit keeps the value before it, with
  // a warning naming the option and the value.
  int GetInt(std::string_view name, int defaultValue) const;
  // The raw value, command line first.
  std::optional<std::string> GetText(std::string_view name) const;
  // Given on the command line itself.
  bool OnCommandLine(std::string_view name) const { return commandLine_.Has(name); }

 private:
  const CommandLineParams& commandLine_;
  const OptionFileMap& optionFile_;
};

// What ParseCommandLine does outside its records. Each member may be
// replaced (tests record the calls); the defaults are the server's own.
struct CommandLineActions {
  // "profiles": switches the user data folder and opens the report file
  // again, so that it lands in that folder.
  std::function<void(const std::string& folder)> switchUserDataFolder;
  // The profile folder of the server's own player, for placing the settings
  // file there; given the product's profile folder name.
  std::function<std::string(const std::string& profilePathDefault)> userDocumentsGameFolder;
  // Ends the process; "donothing" asks for 0, an unusable "port", "ip",
  // "profiles" or "config" or an unreadable settings file for 1. When it returns, ParseCommandLine stops and answers false.
  std::function<void(int exitCode)> exitProcess;
  // Reads or creates the settings file at the launch settings' path; false
  // when it exists but cannot be read (the reason is set), which ends the
  // start with code 1.
  std::function<bool(std::string& reason)> loadEngineConfig;
  // Takes the profile folder for this process once it is known; false, with
  // the reason, when another server holds it. Not set: nothing is locked.
  std::function<bool(std::string& why)> lockProfileFolder;
  // The job system's processor count after "cpucount" (1 to 31).
  std::function<void(int processors)> setProcessorCount;
  // "generateshaders": no message boxes, and the process ends right after
  // a crash report.
  std::function<void()> enterGenerateShadersMode;

  // The server's own actions.
  static CommandLineActions Server();
};

// The records ParseCommandLine fills.
struct CommandLineTargets {
  StartupOptions& options;
  LaunchSettings& launch;
  // The settings file's values; read for the window size after the file.
  const EngineSettings& engine;
};

// Reads the option file named by "par" (only the command line names it),
// then applies every option in a fixed order. The order matters where
// actions happen at once: "profiles" switches the user data folder; then the
// settings file path is placed in the profile folder (when the product names
// one); "donothing" exits with 0; "cfg" replaces the settings file path; the
// settings file is read (loadEngineConfig) and "x"/"y" default to its window
// size; "cpucount" sets the processor count; a "port" that is not 1..65535
// or an "ip" that is not a dotted IPv4 address ends the start with exit code
// 1. A password given on the command line itself is taken with a warning
// that other local users can read it. False only when an exit was requested
// and the exit action came back.
bool ParseCommandLine(const CommandLineParams& commandLine, const CommandLineTargets& targets,
                      const CommandLineActions& actions);
// The same for this process, its records and the server's actions.
bool ParseCommandLine(StartupOptions& options);

// Starts another process of this program with the arguments (split at blanks
// and tabs, double quotes grouping) and does not wait for it. False when it
// could not be started.
bool RunOtherInstance(const std::string& arguments);
// Reaps the other instances that have ended; the message pump calls it.
void ReapOtherInstances();
