#pragma once
// The economy's start-up, run once per mission when its script asks for
// the economy ("dbInitEconomy"): the loader is made and connected, then in a
// fixed order the base data, the proxy file, the core storage, the dynamic
// events, the class statistics and the stored contents are loaded (each
// failed load only changes what is built from the configuration instead),
// the initial data is read, a first estimate and a first save of the
// storage are made, and the server is opened to connecting players. Only a
// failed connect and a failed save stop it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/hive_loader.h"

class IEconomyStartupSteps;

// What the script command hands to the start-up.
struct HiveStartParams {
  // Empty: the configured back-end hosts.
  std::string host;
  // At least 1.
  int32_t retryCount = 1;
  bool offline = false;
  // Restores every storage category, the players' too.
  bool allCategories = false;
  // Set when the script named the host.
  bool customHost = false;
};

// One element of the argument array of "dbInitEconomy" ("[bool, string,
// string]"), as its handler converted it.
struct HiveStartArgument {
  enum Kind { kBool, kString, kOther };
  Kind kind = kOther;
  bool flag = false;
  std::string text;
};

// The start-up's parameters from the command's arguments: exactly one bool
// sets offline; exactly one string names the back end's host (short paths,
// no status, process or sync), and one that is not an allowed storage host
// runs the economy offline with a line naming it; every other shape runs
// online against the configured hosts, offline with a line when none is
// configured. The retry count is the settings', at least 1.
HiveStartParams HiveStartParamsFromArguments(const std::vector<HiveStartArgument>& arguments);

// One performed start-up step, as the autotests report it.
struct HiveInitStep {
  std::string key;
  std::string name;
  std::string parameter;
  int32_t value = 0;
};

// The init steps as the back end's autotest export takes them:
// {"count":N,"0":[name,parameter,value],...} without white space.
std::string HiveInitStepsJson(const std::vector<HiveInitStep>& steps);

class HiveStartUp {
 public:
  // The back end's loader (null when it cannot be made); the offline one
  // is made here.
  using LoaderFactory = std::function<std::unique_ptr<HiveLoader>(const HiveStartParams&)>;
  // Posts the JSON of the init steps; true when the back end took it.
  using AutotestPost = std::function<bool(const std::string& json)>;
  // Whether the process's command line has the option.
  using OptionTest = std::function<bool(std::string_view option)>;

  HiveStartUp(IEconomyStartupSteps& steps, LoaderFactory backEndLoader, AutotestPost postAutotest,
              OptionTest hasOption);

  // The sequence; true when the server may accept players.
  bool StartUp(const HiveStartParams& params);
  // Replaces the loader: the offline one, or the back end's.
  bool CreateLoader(const HiveStartParams& params);
  void ClearInitSteps() { initSteps_.clear(); }
  // The end of a mission: the init steps cleared, the economy destroyed,
  // the server closed to players until the next start-up.
  bool Reset();
  // The init steps to the back end; true at once when offline.
  bool ExportAutotest();

  HiveLoader* Loader() const { return loader_.get(); }
  const std::vector<HiveInitStep>& InitSteps() const { return initSteps_; }
  bool IsReady() const { return ready_; }
  bool SeparateData() const { return separateData_; }

 private:
  // The loot spawn definitions from the mission's XML file or the
  // configuration; with onlyWhenMissing not when the loot manager has them.
  void ReadLootSpawns(bool onlyWhenMissing);
  bool LoadContent(bool allCategories);

  IEconomyStartupSteps& steps_;
  LoaderFactory backEndLoader_;
  AutotestPost postAutotest_;
  OptionTest hasOption_;
  std::unique_ptr<HiveLoader> loader_;
  std::vector<HiveInitStep> initSteps_;
  bool ready_ = false;
  bool separateData_ = false;
};
