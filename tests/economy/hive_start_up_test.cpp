/*
 * Drives a server's start-up and checks what it called, logged, posted, saved and left in the
 * settings. Many cases put RecordingSteps and FakeLoader in place of the real steps and back end,
 * so their evidence gathers in the fixture: the recorded calls, the loader's log, the posted JSON
 * and the report lines. The restart cases run the economy's own steps on a temporary folder, where
 * the files one start saves are the input of the next, so the order of the starts decides what is
 * on disk. A start also changes the shared settings, which is why some cases set them again before
 * the next one. The last group turns start arguments into parameters without starting anything.
 */
#include "economy/hive_start_up.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_startup_steps.h"
#include "economy/hive_offline_loader.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Records every row called; the rows' answers are the test's.
class RecordingSteps final : public IEconomyStartupSteps {
 public:
  // A row is recorded under its own name before it answers. Of the rows that return Call's answer
  // this is the one that says false, and the tests looking for a LoadLootSpawns row run with that
  // answer.
  bool HasLootSpawns(CentralEconomy&) override { return Call("HasLootSpawns", false); }
  bool LoadLootSpawnsXml(CentralEconomy&) override { return Call("LoadLootSpawnsXml", true); }
  bool LoadLootSpawnsConfig(CentralEconomy&) override { return Call("LoadLootSpawnsConfig", true); }
  ProxyFileImport LoadProxyFile(CentralEconomy&) override {
    // Call's answer is dropped, as the import has more outcomes than a bool can carry. proxyLoads
    // wins over proxyAnswer, and with both at their defaults the file counts as absent.
    Call("LoadProxyFile", true);
    return {proxyLoads ? ProxyFileImport::kLoaded : proxyAnswer, "proxyexport.W"};
  }
  bool RegisterLootSpawns(CentralEconomy&) override { return Call("RegisterLootSpawns", true); }
  bool ExportAreaSpawnableTypes(CentralEconomy&) override {
    return Call("ExportAreaSpawnableTypes", true);
  }
  bool ExportProxyFile(CentralEconomy&) override { return Call("ExportProxyFile", true); }
  bool LoadStatistics(CentralEconomy&) override { return Call("LoadStatistics", true); }
  void InitStatistics(CentralEconomy&) override { Call("InitStatistics", true); }
  bool LoadEventTypes(CentralEconomy&) override { return Call("LoadEventTypes", true); }
  void InitSpawners(CentralEconomy&) override { Call("InitSpawners", true); }
  bool LoadEventSpawnsXml(CentralEconomy&) override { return Call("LoadEventSpawnsXml", true); }
  bool LoadEventSpawnsConfig(CentralEconomy&) override {
    return Call("LoadEventSpawnsConfig", true);
  }
  void ShuffleEventPositions(CentralEconomy&) override { Call("ShuffleEventPositions", true); }
  void DumpEvents(CentralEconomy&) override { Call("DumpEvents", true); }
  void BindDefinitions(CentralEconomy&) override { Call("BindDefinitions", true); }
  void CollectDefinitionStatistics(CentralEconomy&) override {
    Call("CollectDefinitionStatistics", true);
  }
  void LinkGroups(CentralEconomy&) override { Call("LinkGroups", true); }
  void OnLootInit(CentralEconomy&) override { Call("OnLootInit", true); }
  bool InitTypes(CentralEconomy&) override { return Call("InitTypes", true); }
  // The mask becomes part of the recorded name, so that a test can tell one storage pass from
  // another: mask 1114110 is recorded as "LoadStorage:1114110", and a search for plain
  // "LoadStorage" finds nothing.
  bool LoadStorage(CentralEconomy&, int32_t mask, EconomyStorageRestore& counted) override {
    counted.total = 3;
    return Call("LoadStorage:" + std::to_string(mask), true);
  }
  // Being asked for the count leaves no entry in calls; a test that cares about the autotests
  // looks for the RunAutotests row instead.
  int32_t AutotestCount(CentralEconomy&) override { return autotests; }
  void RunAutotests(CentralEconomy&) override { Call("RunAutotests", true); }
  void RemoveOutsideMap(CentralEconomy&, int32_t) override { Call("RemoveOutsideMap", true); }
  void RemoveDamaged(CentralEconomy&, float) override { Call("RemoveDamaged", true); }

  // Compares whole names and tells that a row ran at least once since calls was last emptied, not
  // how often or in which order.
  bool Called(const std::string& row) const {
    for (const std::string& call : calls) {
      if (call == row) return true;
    }
    return false;
  }

  bool proxyLoads = false;
  ProxyFileImport::Result proxyAnswer = ProxyFileImport::kAbsent;
  int32_t autotests = 1;
  Strings calls;

 private:
  bool Call(const std::string& row, bool answer) {
    calls.push_back(row);
    return answer;
  }
};

// A back end's loader that answers as told.
class FakeLoader final : public HiveLoader {
 public:
  // The log is held by reference and belongs to the test, so its entries can still be read once
  // the loader is gone. It has to outlive the loader.
  FakeLoader(Strings& log, bool connects) : log_(log), connects_(connects) {}
  bool LoadTypes() override { return true; }
  // The flag is written into the entry, which lets a test check both that the load ran and which
  // kind of host it was told of.
  bool LoadInit(bool customHost) override {
    log_.push_back(std::string("LoadInit:") + (customHost ? "custom" : "built-in"));
    return true;
  }
  bool Connect(bool) override {
    // Logged before the answer is given, so a refused connect leaves an entry too.
    log_.push_back("Connect");
    return connects_;
  }

 private:
  Strings& log_;
  bool connects_;
};

// A save that cannot write its files.
class FailingWriter final : public EconomyStorageWriter {
 public:
  // Each part of the save refuses, so the outcome does not depend on which part the start-up tries
  // first.
  bool SaveCategories(int32_t) override { return false; }
  bool SaveCoreFile() override { return false; }
  bool SaveTypesFile() override { return false; }
  bool SaveDynamicEventsFile() override { return false; }
  bool SaveBaseFile() override { return false; }
};

class HiveStartUpTest : public StorageFolderFixture {
 protected:
  // The start-up is given callbacks rather than values. They hold the fixture, so a change to
  // postSucceeds_ or options_ after this call still takes effect, while connects is copied here
  // and stays fixed. For the same reason the start-up must not outlive the fixture. The loader
  // factory makes a new FakeLoader each time it is called.
  HiveStartUp MakeStartUp(bool connects = true) {
    return HiveStartUp(
        steps_,
        [this, connects](const HiveStartParams&) {
          return std::make_unique<FakeLoader>(loaderLog_, connects);
        },
        [this](const std::string& json) {
          posted_.push_back(json);
          return postSucceeds_;
        },
        [this](std::string_view option) { return options_.count(std::string(option)) != 0; });
  }
  HiveStartParams Online() const {
    HiveStartParams params;
    params.retryCount = 3;
    return params;
  }
  // The "[initseq]" lines in the order logged.
  Strings Sequence() const {
    // rfind with position 0 can match at the start of the line and nowhere else, so a line that
    // merely mentions the tag further in is left out.
    Strings lines;
    for (const std::string& line : report_.lines) {
      if (line.rfind("[initseq]", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // Needs the whole line to be equal. An expected text must therefore carry its leading blanks and
  // trailing dots, and an EXPECT_FALSE on it says nothing about longer lines that contain it.
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }
  Strings StepNames(const HiveStartUp& startUp) const {
    Strings names;
    for (const HiveInitStep& step : startUp.InitSteps()) names.push_back(step.name);
    return names;
  }

  RecordingSteps steps_;
  Strings loaderLog_;
  Strings posted_;
  // Answers each post of the step export; false makes the start-up try again.
  bool postSucceeds_ = true;
  std::set<std::string> options_;
};

TEST_F(HiveStartUpTest, WithoutProxyImportTheTreeIsBuiltFromTheConfigurationAndStillSaved) {
  GetCentralEconomySettings().proxyImport = false;
  // Every post is refused, which is what brings out the repeated tries and the dropping of the
  // steps checked further down.
  postSucceeds_ = false;
  Economy();
  HiveStartUp startUp = MakeStartUp();
  ASSERT_TRUE(startUp.StartUp(Online()));
  for (const char* run : {"RegisterLootSpawns", "ExportAreaSpawnableTypes", "ExportProxyFile",
                          "InitTypes", "LoadLootSpawnsConfig", "RemoveOutsideMap"}) {
    EXPECT_TRUE(steps_.Called(run)) << run;
  }
  // The two storage names include the masks and match only as a whole, so they have to follow if
  // the masks of the storage passes change.
  for (const char* skipped : {"LoadProxyFile", "LoadStatistics", "LoadEventTypes",
                              "LoadStorage:1114110", "LoadStorage:1179646"}) {
    EXPECT_FALSE(steps_.Called(skipped)) << skipped;
  }
  // The start leaves the import switch as it found it and records its decision in
  // rebuildFromConfiguration instead.
  EXPECT_FALSE(GetCentralEconomySettings().proxyImport);
  EXPECT_TRUE(GetCentralEconomySettings().rebuildFromConfiguration);
  EXPECT_FALSE(saves_.empty());
  // The base file has to be the last one saved. A check that saves_ is not empty comes first,
  // since back() on an empty vector is undefined.
  EXPECT_EQ(saves_.back(), "base");
  // Three tries of the export, each of the same steps; then they are dropped.
  ASSERT_EQ(posted_.size(), 3u);
  rapidjson::Document json;
  json.Parse(posted_[0].c_str());
  // Stops the test here if the text did not parse, because rapidjson asserts when something other
  // than an object is indexed by name.
  ASSERT_TRUE(json.IsObject());
  // The export is compact JSON, and none of the step names or texts may bring in a blank either.
  EXPECT_EQ(posted_[0].find(' '), std::string::npos);
  ASSERT_EQ(json["count"].GetInt(), 5);
  Strings exported;
  for (int i = 0; i < 5; ++i) {
    // Steps are stored as members named "0" to "4" beside "count", not as a JSON array. Each value
    // is a triple of name, text and number, so step 0 here is "InitBase" with an empty text and 0.
    const rapidjson::Value& step = json[std::to_string(i).c_str()];
    ASSERT_TRUE(step.IsArray() && step.Size() == 3u);
    exported.push_back(step[0].GetString());
    EXPECT_STREQ(step[1].GetString(), "");
    EXPECT_EQ(step[2].GetInt(), 0);
  }
  EXPECT_EQ(exported,
            (Strings{"InitBase", "InitProxy", "InitCore", "InitEvent", "InitStatistics"}));
  // The steps are gone although no post succeeded, and the checks below show that a refused export
  // does not keep the server closed.
  EXPECT_TRUE(startUp.InitSteps().empty());
  EXPECT_TRUE(startUp.IsReady());
  EXPECT_TRUE(GetCentralEconomySettings().playerConnectEnabled);
  EXPECT_TRUE(GetCentralEconomySettings().economyActive);
}

TEST_F(HiveStartUpTest, AProxyFileWithoutAUsableCoreFileBuildsTheCoreAndLoadsNoContent) {
  steps_.proxyLoads = true;
  // With no autotests there is nothing to run and nothing to post, which the last two checks of
  // this test rely on.
  steps_.autotests = 0;
  HiveStartUp startUp = MakeStartUp();
  ASSERT_TRUE(startUp.StartUp(Online()));
  EXPECT_TRUE(steps_.Called("LoadProxyFile"));
  // This line shows that the core load was entered; without it the missing LoadStatistics row
  // could also mean that the storage was never looked at.
  EXPECT_TRUE(Logged("Loading core data..."));
  EXPECT_FALSE(steps_.Called("RegisterLootSpawns"));
  EXPECT_FALSE(steps_.Called("LoadStatistics"));
  EXPECT_TRUE(steps_.Called("InitTypes"));
  // A proxy file that loads settles the matter for the groups, so an unusable core file alone must
  // not switch the start to a rebuild from the configuration.
  EXPECT_FALSE(GetCentralEconomySettings().rebuildFromConfiguration);
  EXPECT_FALSE(steps_.Called("RunAutotests"));
  EXPECT_TRUE(posted_.empty());
}

TEST_F(HiveStartUpTest, AProxyFileNotWrittenYetIsSaidPlainlyAndOneThatDoesNotReadFails) {
  const struct {
    ProxyFileImport::Result answer;
    const char* line;
  } cases[] = {
      {ProxyFileImport::kAbsent,
       "[ProxyFile] \"proxyexport.W\": no proxy file yet: it is written at this start"},
      {ProxyFileImport::kFailed, "!!! Import of [ProxyFile] \"proxyexport.W\" failed..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh object empties the calls and puts proxyLoads back to false, so that ExportProxyFile
    // found below belongs to this case's start.
    steps_ = RecordingSteps();
    steps_.proxyAnswer = c.answer;
    // A start can change these settings, as the case without the proxy import shows for the
    // rebuild flag. Both are set again so that the second case does not inherit the outcome of the
    // first.
    GetCentralEconomySettings().proxyImport = true;
    GetCentralEconomySettings().rebuildFromConfiguration = false;
    HiveStartUp startUp = MakeStartUp();
    ASSERT_TRUE(startUp.StartUp(Online()));
    EXPECT_TRUE(Logged(c.line));
    // Either way the groups are built and the file written at this start.
    EXPECT_TRUE(steps_.Called("ExportProxyFile"));
    startUp.Reset();
  }
  // The failure line has to name its file. Logged compares whole lines, so this refuses the short
  // form without catching the one with the name.
  EXPECT_FALSE(Logged("!!! Import of [ProxyFile] failed..."));
}

TEST_F(HiveStartUpTest, ASeparateDataStartReadsTheMissionsXmlFilesUnlessTheyAreToBeWritten) {
  struct Case {
    std::set<std::string> options;
    const char* lootSpawns;
    const char* eventSpawns;
  };
  const Case cases[] = {
      {{"sepdata"}, "LoadLootSpawnsXml", "LoadEventSpawnsXml"},
      {{"sepdata", "createMissionXML"}, "LoadLootSpawnsConfig", "LoadEventSpawnsConfig"},
      {{}, "LoadLootSpawnsConfig", "LoadEventSpawnsConfig"},
  };
  for (const Case& c : cases) {
    // The recorder is shared by the three starts, so without this a row called in an earlier case
    // would satisfy a later one.
    steps_.calls.clear();
    // Set before the start because the option callback reads this set whenever it is asked.
    // "createMissionXML" turns the choice back: with "sepdata" alone the XML rows run, with both
    // options the configuration rows run.
    options_ = c.options;
    HiveStartUp startUp = MakeStartUp();
    ASSERT_TRUE(startUp.StartUp(Online()));
    EXPECT_TRUE(steps_.Called(c.lootSpawns)) << c.lootSpawns;
    EXPECT_TRUE(steps_.Called(c.eventSpawns)) << c.eventSpawns;
    // SeparateData follows "sepdata" alone, so it stays true in the second case although the
    // configuration rows were used there.
    EXPECT_EQ(startUp.SeparateData(), c.options.count("sepdata") == 1);
    // Separate data registers no building classes of the configuration.
    EXPECT_EQ(steps_.Called("RegisterLootSpawns"), c.options.count("sepdata") == 0);
    startUp.Reset();
  }
}

TEST_F(HiveStartUpTest, AFailingSaveFailsTheStartUpAfterEveryLoadStep) {
  // The writer is put on the economy before the start, so the start-up has to go on with an
  // economy that already exists instead of replacing it.
  Economy().SetStorageWriter(std::make_unique<FailingWriter>());
  HiveStartUp startUp = MakeStartUp();
  EXPECT_FALSE(startUp.StartUp(Online()));
  EXPECT_TRUE(steps_.Called("InitTypes"));
  // The connect comes first and the load after it, both done by the time the save fails.
  EXPECT_EQ(loaderLog_, (Strings{"Connect", "LoadInit:built-in"}));
  EXPECT_TRUE(Logged("!!! Save of storage file failed..."));
  // The sequence ends at the initial spawners: the "finished" and "player connect enabled" lines
  // that a whole start logs must not follow a failed save.
  EXPECT_EQ(Sequence().back(), "[initseq][initialspawners]  ...");
  EXPECT_FALSE(startUp.IsReady());
  EXPECT_FALSE(GetCentralEconomySettings().playerConnectEnabled);
}

TEST_F(HiveStartUpTest, ACustomHostRecordsAndExportsNoSteps) {
  HiveStartParams params = Online();
  params.host = "http://127.0.0.1:8080/";
  // The parameter is set by hand here; for real arguments HiveStartParamsFromArguments sets it
  // together with the host.
  params.customHost = true;
  HiveStartUp startUp = MakeStartUp();
  ASSERT_TRUE(startUp.StartUp(params));
  EXPECT_EQ(loaderLog_, (Strings{"Connect", "LoadInit:custom"}));
  EXPECT_TRUE(posted_.empty());
  // Not even the heading of the export may appear. An empty posted_ alone would also fit an export
  // that was begun and found nothing to send.
  EXPECT_FALSE(Logged("[initseq][autotest export...]"));
  EXPECT_TRUE(startUp.IsReady());
}

TEST_F(HiveStartUpTest, AFailedConnectStopsBeforeTheSequence) {
  HiveStartUp startUp = MakeStartUp(false);
  EXPECT_FALSE(startUp.StartUp(Online()));
  EXPECT_TRUE(Logged("Error: hive data loader failed"));
  // Nothing of the economy may have run yet, neither a line of the sequence nor a single row, so a
  // refused connect leaves no half-loaded state behind.
  EXPECT_TRUE(Sequence().empty());
  EXPECT_TRUE(steps_.calls.empty());
  EXPECT_FALSE(GetCentralEconomySettings().economyActive);
}

TEST_F(HiveStartUpTest, NoBackEndLoaderMarksPersistenceFailed) {
  // Without a loader factory an online start has nothing to connect with. It must come back with
  // false and the flag set instead of calling an empty function.
  HiveStartUp startUp(steps_, nullptr, nullptr, [](std::string_view) { return false; });
  EXPECT_FALSE(startUp.StartUp(Online()));
  EXPECT_TRUE(GetCentralEconomySettings().persistenceFailed);
  EXPECT_TRUE(Logged("Error: hive data loader failed"));
}

TEST_F(HiveStartUpTest, TheBackEndLoaderIsMadeWithTheServerConfigurationInTheSettings) {
  TheEconomySettings().shard = ValidateShardId("abc123");
  TheEconomySettings().environmentType = "stable";
  TheEconomySettings().instanceId = 7;
  // No economy exists before the start, so the values seen by the factory must have been carried
  // into the settings by StartUp itself, ahead of making the loader.
  ASSERT_EQ(CentralEconomy::Get(), nullptr);
  // These start values differ from the expected ones, so a factory that is never called fails the
  // checks as surely as one called too early.
  int32_t environment = kEnvironmentNotSet;
  std::string shard;
  int32_t instance = -1;
  HiveStartUp startUp(
      steps_,
      [&](const HiveStartParams&) {
        const CentralEconomySettings& settings = GetCentralEconomySettings();
        environment = settings.environmentType;
        shard = settings.shard.Text();
        instance = settings.instanceId;
        return std::make_unique<FakeLoader>(loaderLog_, true);
      },
      nullptr, [](std::string_view) { return false; });
  ASSERT_TRUE(startUp.StartUp(Online()));
  EXPECT_EQ(environment, kEnvironmentStable);
  // The shard was given as "abc123" and is held in capitals, so a comparison with the configured
  // text has to allow for that.
  EXPECT_EQ(shard, "ABC123");
  EXPECT_EQ(instance, 7);
}

TEST_F(HiveStartUpTest, TheEnvironmentBannerNamesTheType) {
  const std::pair<int32_t, const char*> cases[] = {
      {kEnvironmentInternal, "  Enviroment is: \"internal\""},
      {kEnvironmentExperimental, "  Enviroment is: \"experimental\""},
      {kEnvironmentStable, "  Enviroment is: \"stable\""},
      {kEnvironmentNotSet, nullptr},
  };
  for (const auto& [type, banner] : cases) {
    // The report gathers lines over all four starts; a banner left from an earlier type would
    // otherwise be found for the type that should have none.
    report_.lines.clear();
    GetCentralEconomySettings().environmentType = type;
    HiveStartUp startUp = MakeStartUp();
    ASSERT_TRUE(startUp.StartUp(Online()));
    bool found = false;
    for (const std::string& line : report_.lines) found |= line.rfind("  Enviroment is:", 0) == 0;
    // Looks for a banner of whatever type, which is how the unset type, with a null banner, is
    // shown to log no such line at all.
    EXPECT_EQ(found, banner != nullptr);
    if (banner != nullptr) {
      EXPECT_TRUE(Logged(banner)) << banner;
    }
  }
}

// The offline start of a mission with its db files, over the economy's own
// steps: the storage is made on disk and the server opened.
TEST_F(HiveStartUpTest, AnOfflineStartWritesTheStorageAndOpensTheServer) {
  const std::string db = "mpmissions/M.W/db/";
  // Each file holds just an empty root element: enough for the economy's own steps to read, while
  // no types or events come from it.
  dir_.Write(db + "economy.xml", "<economy/>");
  dir_.Write(db + "events.xml", "<events/>");
  dir_.Write(db + "globals.xml", "<variables/>");
  dir_.Write(db + "types.xml", "<types/>");
  HiveStartUp startUp(TheEconomyStartupSteps(), nullptr, nullptr,
                      [](std::string_view) { return false; });
  HiveStartParams params;
  params.offline = true;
  ASSERT_TRUE(startUp.StartUp(params));
  // The whole sequence of a successful start in its order. Players are let in last, after the line
  // that says the start has finished.
  EXPECT_EQ(Sequence(),
            (Strings{"[initseq][startup...]", "[initseq][world content setup...]",
                     "[initseq][load...]", "[initseq][init...]", "[initseq][initialspawners]  ...",
                     "[initseq][finished...]", "[initseq][player connect enabled...]"}));
  // No factory was passed and yet a loader exists: for an offline start the start-up makes its
  // own.
  EXPECT_NE(dynamic_cast<HiveOfflineLoader*>(startUp.Loader()), nullptr);
  const std::filesystem::path storage = dir_.Path() / "storage_1" / "M.W";
  EXPECT_TRUE(std::filesystem::is_directory(storage / "000"));
  bool base = false;
  bool core = false;
  // Searches the whole tree by part of the name, since the base file lies in the storage folder
  // itself and the core file in the folder of its copy.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(storage)) {
    const std::string name = entry.path().filename().string();
    base |= name.find("base") != std::string::npos;
    core |= name.find("core") != std::string::npos;
  }
  EXPECT_TRUE(base);
  EXPECT_TRUE(core);
  EXPECT_TRUE(startUp.IsReady());
  EXPECT_TRUE(GetCentralEconomySettings().playerConnectEnabled);
  EXPECT_FALSE(GetCentralEconomySettings().backEndConnected);
  // The mission's end closes the server and drops the economy.
  EXPECT_TRUE(startUp.Reset());
  EXPECT_EQ(CentralEconomy::Get(), nullptr);
  EXPECT_FALSE(startUp.IsReady());
  EXPECT_FALSE(GetCentralEconomySettings().playerConnectEnabled);
}

// Offline starts on one storage folder, one after another, as restarts of
// the server would make them.
class HiveStorageRestartTest : public HiveStartUpTest {
 protected:
  void SetUp() override {
    HiveStartUpTest::SetUp();
    const std::string db = "mpmissions/M.W/db/";
    dir_.Write(db + "economy.xml", "<economy/>");
    dir_.Write(db + "events.xml", "<events/>");
    dir_.Write(db + "globals.xml", "<variables/>");
    dir_.Write(db + "types.xml", "<types/>");
    // A proxy file of no groups: the core is read only after one.
    std::string proxy("\x17\0\0\0\x16\0", 6);
    proxy += "BINARIZED_PROXY_EXPORT";
    proxy += std::string(16, '\0');
    dir_.Write("proxyexport.W", proxy);
  }
  bool Start(int32_t lootHistory, bool rebuild = false) {
    // The start-up lives for this one call, so the next Start can know nothing but what the files
    // and the settings tell it.
    HiveStartUp startUp(TheEconomyStartupSteps(), nullptr, nullptr,
                        [](std::string_view) { return false; });
    HiveStartParams params;
    params.offline = true;
    CentralEconomySettings& settings = GetCentralEconomySettings();
    // Set on every call, since the start before may have changed them. lootHistory is the number
    // of core copies kept in turn: 1 uses folder 000 alone, 3 uses 000, 001 and 002.
    settings.lootHistory = lootHistory;
    settings.proxyImport = true;
    settings.rebuildFromConfiguration = rebuild;
    const bool started = startUp.StartUp(params);
    // Done whether or not the start succeeded, so that a failed one leaves no economy standing in
    // the way of the next.
    startUp.Reset();
    return started;
  }
  std::filesystem::path Storage() const { return dir_.Path() / "storage_1" / "M.W"; }
  // The folders beside the storage that a start moved it to.
  std::vector<std::filesystem::path> MovedAside() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "storage_1")) {
      // The dash keeps the live folder "M.W" out of the result. The storage_1 folder has to exist,
      // since the iterator throws when it does not.
      if (entry.path().filename().string().rfind("M.W-", 0) == 0) found.push_back(entry.path());
    }
    return found;
  }
  Strings Matching(const std::string& part) const {
    Strings lines;
    for (const std::string& line : report_.lines) {
      // Finds the text anywhere in a line, unlike Logged, which suits lines that carry a path or a
      // reason the test does not spell out.
      if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(HiveStorageRestartTest, AStorageThatCannotBeReadIsMovedAsideWholeBeforeTheFirstSave) {
  ASSERT_TRUE(Start(1));
  ASSERT_TRUE(Start(1));
  // Two starts but one load: the first found nothing to read and wrote the storage, the second
  // read it.
  EXPECT_EQ(Matching("Loading core file").size(), 1u);
  EXPECT_EQ(Matching("!!! Refused"), Strings{});
  const std::filesystem::path core = Storage() / "000" / "core.bin";
  std::string damaged = vorn::test::TempDir::Read(core);
  // Cut to 30 bytes, so the file is still there but cannot be read whole. The text is kept to
  // compare it with the copy moved aside.
  damaged.resize(30);
  std::ofstream(core, std::ios::binary | std::ios::trunc) << damaged;
  report_.lines.clear();

  // Capturing covers the start alone and ends before the first ASSERT. An ASSERT leaves the test
  // at once, which would leave stderr captured for the tests after it.
  testing::internal::CaptureStderr();
  const bool started = Start(1);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  const Strings refused = Matching("!!! Refused [Storage] data file");
  ASSERT_EQ(refused.size(), 1u);
  // Checks the line up to the bracket; the reason that follows may be worded freely.
  EXPECT_EQ(refused[0].rfind("!!! Refused [Storage] data file \"storage_1/M.W/000/core.bin\" (", 0),
            0u)
      << refused[0];
  const std::vector<std::filesystem::path> aside = MovedAside();
  ASSERT_EQ(aside.size(), 1u);
  const Strings moved = Matching("could not be read: it is kept whole as");
  ASSERT_EQ(moved.size(), 1u);
  // The new folder's name is read back from disk rather than spelled out, since the test knows
  // only its "M.W-" beginning. The message must name the very folder that exists.
  EXPECT_EQ(moved[0], "!!! [Storage] \"storage_1/M.W\" could not be read: it is kept whole as "
                      "\"storage_1/" + aside[0].filename().string() +
                          "\", and a new storage starts in its place");
  EXPECT_NE(stderrText.find(moved[0] + "\n"), std::string::npos)
      << "an admin watching the process sees it too";
  // The set is kept as it was, damaged file and all, and a new one is
  // written in its place.
  EXPECT_EQ(vorn::test::TempDir::Read(aside[0] / "000" / "core.bin"), damaged);
  EXPECT_TRUE(std::filesystem::exists(aside[0] / "base.bin"));
  // The new core file is in the old place with other content, so the damaged one was moved and not
  // written over.
  EXPECT_NE(vorn::test::TempDir::Read(core), damaged);
  report_.lines.clear();
  ASSERT_TRUE(Start(1));
  EXPECT_EQ(Matching("Loading core file").size(), 1u);
  EXPECT_EQ(Matching("!!! Refused"), Strings{});
}

TEST_F(HiveStorageRestartTest, AStorageNotLoadedForWantOfTheProxyFileIsMovedAsideWholeBeforeTheFirstSave) {
  const struct {
    const char* what;
    bool removeProxyFile;
    bool rebuild;
  } cases[] = {
      {"the proxy file removed", true, false},
      {"a rebuild from the configuration", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the storage together with the folder the case before moved aside, or the second case
    // would count two of them.
    std::filesystem::remove_all(dir_.Path() / "storage_1");
    ASSERT_TRUE(Start(1));
    ASSERT_TRUE(Start(1));
    ASSERT_EQ(Matching("Loading core file").size(), 1u);
    // Contents are read before the start under test, because the folder they lie in is moved by
    // it. The proxy file is kept as well, to put it back later.
    const std::string base = vorn::test::TempDir::Read(Storage() / "base.bin");
    const std::string core = vorn::test::TempDir::Read(Storage() / "000" / "core.bin");
    const std::string proxy = vorn::test::TempDir::Read(dir_.Path() / "proxyexport.W");
    if (c.removeProxyFile) std::filesystem::remove(dir_.Path() / "proxyexport.W");
    report_.lines.clear();

    ASSERT_TRUE(Start(1, c.rebuild));
    const std::vector<std::filesystem::path> aside = MovedAside();
    ASSERT_EQ(aside.size(), 1u);
    // The reason given differs from that of a damaged storage: these files were never tried, so
    // the message must not call them unreadable.
    EXPECT_EQ(Matching("it is kept whole as"),
              Strings{"!!! [Storage] \"storage_1/M.W\" was not loaded, as no proxy file was read: it "
                      "is kept whole as \"storage_1/" + aside[0].filename().string() +
                      "\", and a new storage starts in its place"});
    EXPECT_EQ(vorn::test::TempDir::Read(aside[0] / "base.bin"), base);
    EXPECT_EQ(vorn::test::TempDir::Read(aside[0] / "000" / "core.bin"), core);
    EXPECT_TRUE(std::filesystem::exists(Storage() / "base.bin")) << "a new storage is written";
    // The next start reads the new storage as usual and moves nothing.
    if (c.removeProxyFile) dir_.Write("proxyexport.W", proxy);
    report_.lines.clear();
    ASSERT_TRUE(Start(1));
    EXPECT_EQ(Matching("Loading core file").size(), 1u);
    // Still the one folder from the start before. The new storage was read and so had no reason to
    // be moved.
    EXPECT_EQ(MovedAside().size(), 1u);
    // The next case counts "Loading core file" lines from its own two starts and expects exactly
    // one.
    report_.lines.clear();
  }
}

TEST_F(HiveStorageRestartTest, WithThreeCopiesTheNewestWholeOneLoadsAndCopiesNotWrittenAreNoError) {
  // The first start finds no storage; each start's save writes the next
  // copy, and the copies not written yet are no error.
  ASSERT_TRUE(Start(3));
  ASSERT_TRUE(Start(3));
  EXPECT_EQ(Matching("!!! Refused"), Strings{});
  EXPECT_EQ(Matching("Loading core file"), (Strings{"Loading core file [storage_1/M.W/000/core.bin]"}));
  report_.lines.clear();
  ASSERT_TRUE(Start(3));
  EXPECT_EQ(Matching("Loading core file"), (Strings{"Loading core file [storage_1/M.W/001/core.bin]"}));
  // Copies 000, 001 and 002 are there; the oldest (000, written next) is
  // cut, the two newer are whole.
  const std::filesystem::path oldest = Storage() / "000" / "core.bin";
  // A damaged copy that is not the newest must go unnoticed: copy 002 is tried first and is whole,
  // so no refusal is logged and nothing is moved aside.
  std::filesystem::resize_file(oldest, 30);
  report_.lines.clear();
  ASSERT_TRUE(Start(3));
  EXPECT_EQ(Matching("Loading core file"), (Strings{"Loading core file [storage_1/M.W/002/core.bin]"}));
  EXPECT_EQ(Matching("!!! Refused"), Strings{});
  EXPECT_TRUE(MovedAside().empty());
}

TEST_F(HiveStorageRestartTest, ADamagedBaseFileLeavesTheNewestCopyByItsTimeToBeRead) {
  // Four saves of three copies: 000 is the newest, 002 the one before.
  for (int start = 0; start < 4; ++start) ASSERT_TRUE(Start(3));
  const auto now = std::filesystem::file_time_type::clock::now();
  // The times are set by hand because the four saves follow each other so quickly that their own
  // times might not differ. They keep the real order: 001 oldest, then 002, then 000.
  std::filesystem::last_write_time(Storage() / "001" / "core.bin", now - std::chrono::seconds(30));
  std::filesystem::last_write_time(Storage() / "002" / "core.bin", now - std::chrono::seconds(20));
  std::filesystem::last_write_time(Storage() / "000" / "core.bin", now - std::chrono::seconds(10));
  // With the base file cut to 12 bytes it cannot say which copy was written last, and the files'
  // times have to decide.
  std::filesystem::resize_file(Storage() / "base.bin", 12);
  report_.lines.clear();
  ASSERT_TRUE(Start(3));
  EXPECT_EQ(Matching("Loading core file"), (Strings{"Loading core file [storage_1/M.W/000/core.bin]"}));
  // One refusal, for the base file; the core copies themselves are whole.
  ASSERT_EQ(Matching("!!! Refused").size(), 1u);
  EXPECT_EQ(Matching("!!! Refused")[0].rfind(
                "!!! Refused [Storage] data file \"storage_1/M.W/base.bin\" (", 0),
            0u);
  // The set it was read from is kept as it was.
  ASSERT_EQ(MovedAside().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(MovedAside()[0] / "base.bin"));
}

}  // namespace

namespace {

class HiveStartArgumentsTest : public StorageFolderFixture {
 protected:
  // The text of a bool argument stays empty, as the flag of a text argument stays false; the kind
  // says which of the two counts.
  static HiveStartArgument Bool(bool flag) {
    return HiveStartArgument{HiveStartArgument::kBool, flag, {}};
  }
  static HiveStartArgument Text(const char* text) {
    return HiveStartArgument{HiveStartArgument::kString, false, text};
  }
  void SetUp() override {
    StorageFolderFixture::SetUp();
    // With a primary host configured, a case that comes out offline does so because of its
    // arguments and not for want of a host.
    TheEconomySettings().storageHostPrimary = "https://primary.example.org/";
    GetCentralEconomySettings().shardInitRetryCount = 0;
  }
};

TEST_F(HiveStartArgumentsTest, TheShapeOfTheArgumentsChoosesOfflineAHostOrTheConfiguredHosts) {
  struct Case {
    std::vector<HiveStartArgument> arguments;
    bool offline;
    const char* host;
  };
  // One bool decides offline or not, and one text is taken as a custom host. Any other shape, such
  // as two arguments or one of no set kind, falls back to the configured hosts, so even a leading
  // true does not make the start offline when a text follows it.
  const Case cases[] = {
      {{Bool(true)}, true, ""},
      {{Bool(false)}, false, ""},
      {{Text("https://127.0.0.1:8443/")}, false, "https://127.0.0.1:8443/"},
      {{Text("http://127.0.0.1:8080/")}, false, "http://127.0.0.1:8080/"},
      {{}, false, ""},
      {{Bool(true), Text("https://127.0.0.1:8443/")}, false, ""},
      {{Text("https://127.0.0.1:8443/"), Text("x")}, false, ""},
      {{HiveStartArgument{}}, false, ""},
  };
  for (const Case& c : cases) {
    const HiveStartParams params = HiveStartParamsFromArguments(c.arguments);
    EXPECT_EQ(params.offline, c.offline) << c.arguments.size();
    EXPECT_EQ(params.host, c.host);
    EXPECT_EQ(params.customHost, std::string(c.host) != "");
    // The settings hold 0 here, and a start has to be tried at least once, so 0 is raised to 1.
    EXPECT_EQ(params.retryCount, 1);
    EXPECT_FALSE(params.allCategories);
  }
  EXPECT_TRUE(report_.lines.empty());
}

TEST_F(HiveStartArgumentsTest, ARefusedHostOrNoConfiguredHostRunsOfflineWithALine) {
  // A host with a user and password in it is refused. The start then runs offline instead of going
  // on to the configured host.
  const HiveStartParams refused = HiveStartParamsFromArguments({Text("http://user:pw@10.0.0.1/")});
  EXPECT_TRUE(refused.offline);
  EXPECT_FALSE(refused.customHost);
  ASSERT_EQ(report_.lines.size(), 1u);
  // The line repeats the refused host with everything before the @ replaced by ***, so the
  // password does not reach the log.
  EXPECT_NE(report_.lines[0].find("\"http://***@10.0.0.1/\""), std::string::npos);
  EXPECT_EQ(report_.lines[0].find("pw"), std::string::npos);

  // The configured count holds before any economy has taken it into the
  // settings, and it is at least 1.
  for (const auto& [configured, used] : {std::pair{3, 3}, std::pair{0, 1}}) {
    TheEconomySettings().shardInitRetryCount = configured;
    EXPECT_EQ(HiveStartParamsFromArguments({}).retryCount, used) << configured;
  }
  // Once the configured count is unset, the count in the economy's settings is used, which is how
  // the 4 below comes through.
  TheEconomySettings().shardInitRetryCount.reset();

  report_.lines.clear();
  TheEconomySettings().storageHostPrimary.clear();
  GetCentralEconomySettings().shardInitRetryCount = 4;
  const HiveStartParams unconfigured = HiveStartParamsFromArguments({});
  EXPECT_TRUE(unconfigured.offline);
  EXPECT_EQ(unconfigured.retryCount, 4);
  EXPECT_EQ(report_.lines.size(), 1u);
  // The secondary host alone is enough to go online, so a start is offline only when both are
  // empty.
  TheEconomySettings().storageHostSecondary = "https://secondary.example.org/";
  EXPECT_FALSE(HiveStartParamsFromArguments({}).offline);
}

}  // namespace
