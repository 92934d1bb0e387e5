/*
 * Starts the engine without a window on temporary profile and save folders and checks its
 * start-up, settings file, events and shutdown. Create makes the engine object, LoadInitScript
 * then gives it its modules, and Destroy takes it down and saves changed settings. The engine, the
 * active mod list and the module factories are shared by the whole process, so a test has to put
 * back what it changes. Results are read from the engine itself, from the log files in the profile
 * folder and from the recorded report lines.
 */
#include "src/system/engine_link/engine_link.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "app/mods/mod_list.h"
#include "app/startup_record.h"
#include "config/addons/vorn_addon_manager.h"
#include "core/diagnostics.h"
#include "src/system/engine_start_up.h"
#include "src/system/file_system.h"
#include "src/system/file_system_core.h"
#include "src/system/game_project.h"
#include "src/system/log_print.h"
#include "src/system/screen_text.h"
#include "src/system/string_table.h"
#include "src/system/thread_manager.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

constexpr size_t kBufferBytes = 0x800000;

// A profile and a save folder, a link that mounts them, and the logs heard.
class EngineStartUp : public ::testing::Test {
 protected:
  // The logs are switched on because tests read the files they write. Both folders are made here,
  // before a test calls Create; the link has been given just their paths by then.
  EngineStartUp() {
    SetLogsSilenced(false);
    std::filesystem::create_directories(Profile());
    std::filesystem::create_directories(Saves());
  }
  // Destroy runs while the temporary folder still exists and the logs are still on. Tests that
  // have already called it reach it a second time here, so it has to accept a link without an
  // engine.
  ~EngineStartUp() override {
    link_.Destroy();
    SetLogsSilenced(silenced_);
  }

  std::filesystem::path Profile() const { return folder_.File("profile"); }
  std::filesystem::path Saves() const { return folder_.File("saves"); }
  std::string ProfileLog(const char* name) const { return TempDir::Read(Profile() / name); }
  // The engine object early in the start-up, its content with the init
  // script.
  bool Start(const std::string& commandLine) {
    // LoadInitScript is reached only if Create succeeded, and it reports success as 1 rather than
    // as a bool.
    return link_.Create("Marrowin game engine", commandLine, kBufferBytes) &&
           link_.LoadInitScript(record_) == 1;
  }

  // Initialised before the constructor body switches the logs on, so it holds the state to restore
  // afterwards.
  const bool silenced_ = LogsSilenced();
  TempDir folder_;
  RecordingFrameFunctions report_;
  StartupRecord record_;
  // Has to stay below folder_, because its initialiser asks that member for both paths. Members
  // are destroyed in reverse order, so the link also goes before the folder is removed.
  ServerEngineLink link_{Profile().string(), Saves().string()};
};

TEST_F(EngineStartUp, StartsHeadlessWithItsMountsLogsAndJobManagers) {
  ASSERT_TRUE(Start("-cfg=" + folder_.File("absent.xml").string()));
  ASSERT_TRUE(link_.Exists());
  zrn::Engine& engine = *zrn::GetEngine();
  EXPECT_EQ(engine.GetWindow(), nullptr);
  EXPECT_EQ(engine.GetMonitorIndex(), 0);
  EXPECT_EQ(engine.GetWindowState(), 0) << "no update yet";
  EXPECT_EQ(engine.Desktop().width, 1280u);
  EXPECT_EQ(engine.Video().width, 1280) << "no settings: the desktop size";
  EXPECT_FALSE(zrn::TheEngineSwitches().graphicsEnabled);

  zrn::FileSystem& fileSystem = *engine.GetFileSystemModule();
  std::vector<std::string> names;
  for (int32_t i = 0; i < fileSystem.GetFileSystemCount(); ++i)
    names.push_back(fileSystem.GetFileSystemName(i));
  EXPECT_EQ(names, (std::vector<std::string>{"CurrentDir", "profile", "saves", ""}))
      << "no project mounts without a container reader";
  std::string resolved;
  // The prefix between the dollar sign and the colon picks the mount by name. No x.txt is ever
  // written, so a path resolves without its file having to exist.
  ASSERT_TRUE(fileSystem.ResolvePath("$profile:x.txt", resolved, false));
  EXPECT_EQ(std::filesystem::path(resolved), Profile() / "x.txt");

  // The missing settings file is reported in the profile folder's error log.
  EXPECT_NE(ProfileLog("error.log").find("Marrowin setting file load failed"), std::string::npos);
  // Type and channel decide the file: the engine warning goes to error.log, the script information
  // to script.log. Both are read back at once, so a line has to reach the disk when it is printed.
  zrn::LogPrint(zrn::kLogWarning, zrn::kLogChannelEngine, "a warning of the test");
  zrn::LogPrint(zrn::kLogInformation, zrn::kLogChannelScript, "a script line of the test");
  EXPECT_NE(ProfileLog("error.log").find("a warning of the test"), std::string::npos);
  EXPECT_NE(ProfileLog("script.log").find("a script line of the test"), std::string::npos);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Can't find game project file"));

  // The lookup uses the base class's type information but has to return the game's derived
  // manager, which the cast below proves.
  zrn::Module* const addons = engine.FindModule(zrn::AddonManager::kTypeInfo);
  ASSERT_NE(addons, nullptr);
  EXPECT_NE(dynamic_cast<VornAddonManager*>(addons), nullptr) << "the game's own was swapped in";
  EXPECT_EQ(static_cast<zrn::AddonManager*>(addons)->Value(), 2000);

  struct Job final : zrn::CThreadJob {
    int32_t Run(int32_t) override { return 5; }
  };
  // These plain pointers are used again after Done, which ends the threads but leaves the manager
  // objects in place.
  zrn::CThreadManager* const managers[] = {engine.JobManager(0), engine.JobManager(1)};
  for (zrn::CThreadManager* manager : managers) {
    zrn::JobTicket ticket = manager->Enqueue(std::make_unique<Job>());
    // Wait blocks until the job has run and hands back the value its Run returned.
    EXPECT_EQ(ticket.Wait(), 5);
  }

  const auto* const core = dynamic_cast<const zrn::IFileSystem*>(&fileSystem);
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(core->OpenHandleCount(), 0u) << "start-up and logging left a file handle open";

  // Done closes the modules and threads while the engine object lives on until Destroy, so its
  // window state can still be asked. The references fileSystem and core must not be used past this
  // call.
  engine.Done();
  for (zrn::CThreadManager* manager : managers) EXPECT_TRUE(manager->HasThreadEnded());
  EXPECT_EQ(engine.GetWindowState(), 2) << "no window: 2 at shutdown";
  EXPECT_EQ(zrn::GetEngineFileSystem(), nullptr) << "the file system went with its module";
  link_.Destroy();
  EXPECT_FALSE(link_.Exists());
}

// The engine object comes early in the start-up; its content waits for the
// init script, when the mods are known, and then takes every mod's script
// module definitions into the game's addon manager.
TEST_F(EngineStartUp, TheContentStartsWithTheInitScriptAndReadsTheModsDefinitions) {
  folder_.Write("@mod/mod.cpp",
                "class CfgMods { class samplemod { name = \"Sample\";\n"
                "  class defs { class gameScriptModule { value = \"CreateGame\"; "
                "files[] = {\"mod/scripts/Game\"}; }; }; }; };\n");
  // A reference to the process-wide list, so the changes below are what the engine sees. The copy
  // in before is put back at the end of the test.
  ModList& mods = TheModLists().active;
  const ModList before = mods;
  ModRecord mod;
  mod.folder = folder_.File("@mod").string().c_str();
  mod.directoryName = "samplemod";
  // The record without a folder comes first in the list, so reading the definitions has to step
  // over it to reach the real mod at index 1.
  ModRecord withoutFolder;
  withoutFolder.directoryName = "nothing";
  mods.Clear();
  mods.Add(withoutFolder);
  mods.Add(mod);

  // Create and LoadInitScript are called separately here instead of through Start, so that the
  // state between the two can be checked.
  ASSERT_TRUE(link_.Create("Marrowin game engine", "-cfg=" + folder_.File("absent.xml").string(),
                           kBufferBytes));
  EXPECT_EQ(zrn::GetEngine()->GetFileSystemModule(), nullptr) << "no content before the init script";
  EXPECT_FALSE(report_.Contains(Slot::LstF, "Marrowin engine successfully created"));
  EXPECT_EQ(link_.LoadInitScript(record_), 1);
  EXPECT_NE(zrn::GetEngine()->GetFileSystemModule(), nullptr);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Marrowin engine successfully created"));
  EXPECT_TRUE(mods[1].hasDescriptionFile);

  const auto* const addons =
      dynamic_cast<VornAddonManager*>(zrn::GetEngine()->FindModule(zrn::AddonManager::kTypeInfo));
  ASSERT_NE(addons, nullptr);
  // The class in mod.cpp and the mod's directory name are both samplemod, so this lookup does not
  // tell which of the two names the plugin.
  const zrn::CPlugin* const plugin = addons->FindPlugin("samplemod");
  ASSERT_NE(plugin, nullptr);
  const zrn::AddonDef* const def = plugin->FindDef("gameScriptModule");
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->value.Chars(), "CreateGame");
  ASSERT_EQ(def->files.size(), 1u);
  EXPECT_STREQ(def->files[0].Chars(), "mod/scripts/Game");

  EXPECT_EQ(link_.LoadInitScript(record_), 1) << "a second call starts nothing again";
  // The unchanged address shows that the second call kept the existing manager instead of building
  // another.
  EXPECT_EQ(addons, zrn::GetEngine()->FindModule(zrn::AddonManager::kTypeInfo));
  mods = before;
}

// Hears the engine's events, as a module or a script handler would.
class VoiceStateListener final : public zrn::EventHandler {
 public:
  int32_t OnEvent(const zrn::Event& event) override {
    // Other kinds of event are passed over before anything is checked. The static_cast further
    // down is valid only because of this test.
    if (!event.IsKindOf(&zrn::VONStateEvent::kTypeInfo)) return 0;
    EXPECT_TRUE(event.IsKindOf(&zrn::Event::kTypeInfo));
    EXPECT_FALSE(event.IsKindOf(&zrn::ConsoleEvent::kTypeInfo));
    EXPECT_STREQ(event.GetClassName(), "VONStateEvent");
    states.push_back(static_cast<const zrn::VONStateEvent&>(event).state);
    return 0;
  }
  std::vector<int32_t> states;
};

TEST_F(EngineStartUp, AVoiceStateReachesTheEnginesListenersOnlyWhileTheEngineRuns) {
  EXPECT_FALSE(link_.BroadcastVoiceState(1)) << "no engine yet";
  ASSERT_TRUE(Start("-cfg=" + folder_.File("absent.xml").string()));
  VoiceStateListener listener;
  // The engine gets a plain pointer to a local object, so the listener is removed again below
  // before it goes out of scope.
  ASSERT_TRUE(zrn::GetEngine()->AddEventHandler(&listener));
  EXPECT_TRUE(link_.BroadcastVoiceState(1));
  EXPECT_EQ(listener.states, std::vector<int32_t>{1});
  EXPECT_STREQ(zrn::VONStateEvent::kTypeInfo.name, "VONStateEvent");
  zrn::GetEngine()->RemoveEventHandler(&listener);
  link_.Destroy();
  // The link outlives the engine and then answers false again, just as it did before Create.
  EXPECT_FALSE(link_.BroadcastVoiceState(1));
}

TEST_F(EngineStartUp, OurSettingsFileIsReadAndWrittenBack) {
  const std::filesystem::path settings =
      folder_.Write("VornSetting.xml",
                    "<?xml version=\"1.0\" ?>\n<config version=\"1.0\">"
                    "<video screenwidth=\"800\" screenheight=\"600\" windowmode=\"1\" "
                    "gamma=\"250\"/></config>\n");
  ASSERT_TRUE(Start("-cfg=" + settings.string()));
  zrn::Engine& engine = *zrn::GetEngine();
  EXPECT_EQ(engine.Video().width, 800);
  EXPECT_EQ(engine.Video().windowMode, 1);
  // The file says 250, which is limited to 100 on reading; width and window mode are taken as
  // written.
  EXPECT_EQ(engine.Video().gamma, 100);
  EXPECT_EQ(engine.SettingsPath(), settings.string());
  // The order matters: the attribute is changed in the document, ApplySettings marks the settings
  // as changed, and Destroy writes them. Reading the file any earlier would miss the new position.
  engine.VideoElement().SetAttribute("posX", 42);
  engine.ApplySettings();
  link_.Destroy();
  EXPECT_NE(TempDir::Read(settings).find("posX=\"42\""), std::string::npos)
      << "changed settings are saved at shutdown";
}

TEST_F(EngineStartUp, AFileOfAnotherFormatIsNeitherDeletedNorWritten) {
  const std::string older = "class CfgOlder { value = 1; };\n";
  const std::filesystem::path named = folder_.Write("server.cfg", older);
  ASSERT_TRUE(Start("-cfg=" + named.string()));
  zrn::Engine& engine = *zrn::GetEngine();
  // The path stays empty when the named file is not accepted as settings, which leaves the save at
  // shutdown without a target.
  EXPECT_TRUE(engine.SettingsPath().empty());
  engine.ApplySettings();  // settings changed: shutdown would save them
  link_.Destroy();
  EXPECT_EQ(TempDir::Read(named), older);
  EXPECT_NE(ProfileLog("error.log").find("is kept as it is"), std::string::npos);
}

// A settings root holding elements nested that deep, one a line.
std::string DeepSettings(int depth) {
  std::string text = "<config version=\"1.0\">\n";
  for (int i = 0; i < depth; ++i) text += "<video>\n";
  for (int i = 0; i < depth; ++i) text += "</video>";
  return text + "</config>\n";
}

// Only what follows the leading blanks tells a settings document from a
// file of another format, which is then not read further.
TEST_F(EngineStartUp, TheFirstByteAfterBlanksTellsASettingsDocumentFromAnotherFormat) {
  // The width of 640 differs from the 1280 used without settings, so it shows that the document
  // was really read.
  const std::string document =
      "<?xml version=\"1.0\" ?>\n<config version=\"1.0\">"
      "<video screenwidth=\"640\" screenheight=\"480\"/></config>\n";
  // The first case of another format carries a complete document behind 300,000 other characters.
  // It still has to fail, which shows that the text is not searched for a document further on.
  const struct {
    const char* name;
    std::string text;
    bool loaded;
    const char* reason;  // in the error log when not loaded
  } cases[] = {
      {"a document", document, true, nullptr},
      {"a document after blank lines and tabs", " \r\n\t\n" + document, true, nullptr},
      {"a document after a byte-order mark", "\xEF\xBB\xBF" + document, true, nullptr},
      {"another format", "language=\"English\";\n" + std::string(300000, 'x') + document, false,
       "because of 'Error document empty.'"},
      {"another format after blanks", "\n\n  class CfgOlder {};\n", false,
       "because of 'Error document empty.'"},
      {"blanks only", " \n\t \n", false, "because of 'Error document empty.'"},
      {"a document nested 100,000 deep", DeepSettings(100000), false,
       "because of 'line 257, column 1: elements nested deeper than 256 levels'"},
  };
  // Each round overwrites the same file and starts a new engine through the same link, so Destroy
  // has to run before the next Start.
  for (const auto& c : cases) {
    const std::filesystem::path named = folder_.Write("settings.cfg", c.text);
    ASSERT_TRUE(Start("-cfg=" + named.string())) << c.name;
    zrn::Engine& engine = *zrn::GetEngine();
    EXPECT_EQ(!engine.SettingsPath().empty(), c.loaded) << c.name;
    if (c.loaded) {
      EXPECT_EQ(engine.Video().width, 640) << c.name;
    }
    // The log is read while the engine runs, the settings file after Destroy, so anything written
    // at shutdown would show in the last comparison. Loaded documents stay unchanged too, as no
    // round calls ApplySettings.
    const std::string log = ProfileLog("error.log");
    link_.Destroy();
    if (c.reason != nullptr) {
      EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << "\n" << log;
    }
    EXPECT_EQ(TempDir::Read(named), c.text) << c.name;
  }
}

// The file is accepted at start-up, so the path is set and a save is due. Saving has to look at
// the file again, since the check made on loading no longer holds for what lies there now.
TEST_F(EngineStartUp, SavingNeverWritesOverAFileThatIsNotOurs) {
  const std::filesystem::path named = folder_.Write(
      "settings.xml", "<?xml version=\"1.0\" ?>\n<config version=\"1.0\"></config>\n");
  ASSERT_TRUE(Start("-cfg=" + named.string()));
  // Another program replaces the file while the engine runs.
  const std::string replaced = "<other/>\n";
  folder_.Write("settings.xml", replaced);
  zrn::GetEngine()->ApplySettings();
  link_.Destroy();
  EXPECT_EQ(TempDir::Read(named), replaced);
}

// The root must be named config and carry a version attribute, whose value does not matter: 2
// passes as well as 1.0. A good beginning is not enough, since the last two texts break off or
// turn invalid after it. The 0xC3 byte announces a second byte that never comes, so reading must
// stop at the end of the text.
TEST(EngineSettingsText, OnlyWholeDocumentsWithOurRootAreOurs) {
  const struct {
    std::string text;
    bool ours;
  } cases[] = {{"<config version=\"1.0\"/>", true},
               {"<?xml version=\"1.0\" ?><config version=\"2\"><video/></config>", true},
               {"<config/>", false},
               {"<settings version=\"1.0\"/>", false},
               {"class CfgOlder {};", false},
               {"", false},
               {"<config version=\"1.0\" \xC3", false},  // a cut UTF-8 sequence
               {"<config version=\"1.0\"><n\xFF\xFF=\"1\"/></config>", false}};
  for (const auto& c : cases) EXPECT_EQ(zrn::IsEngineSettingsText(c.text), c.ours) << c.text;
}

TEST_F(EngineStartUp, WithoutAProjectFileTheEngineStartsWithoutProjectDirectories) {
  ASSERT_TRUE(Start("-cfg=" + folder_.File("absent.xml").string()));
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Can't find game project file \"Vorn.gproj\""));
  EXPECT_FALSE(report_.Contains(Slot::LstF, "Cannot find game project settings!"));
}

// The widget manager's factory sees the engine's read-only string table
// and keeps a reference to it.
zrn::Item* gWidgetStrings = nullptr;
// Taken inside the factory, while the engine still holds its own reference; a count taken after
// the start-up would be one lower.
int32_t gWidgetStringsCount = 0;

// Factories are plain function pointers without a context, hence the globals. The reference taken
// here keeps the table alive after the engine lets go of it. Returning null provides no module,
// and the start-up succeeds all the same.
zrn::Module* KeepWidgetStrings(zrn::Engine& engine) {
  gWidgetStrings = static_cast<zrn::WinEngine&>(engine).WidgetStringTable();
  if (gWidgetStrings != nullptr) {
    gWidgetStrings->AddRef();
    gWidgetStringsCount = gWidgetStrings->RefCount();
  }
  return nullptr;
}

TEST_F(EngineStartUp, DeviceSetUpHandsOverTheStringTable) {
  zrn::SetStandardModuleFactory(zrn::StandardModule::kWidgetManager, &KeepWidgetStrings);
  // The result is kept and asserted only after the factory has been reset, so a failed start
  // cannot leave this factory behind for later tests.
  const bool started = Start("-cfg=" + folder_.File("absent.xml").string());
  zrn::SetStandardModuleFactory(zrn::StandardModule::kWidgetManager, nullptr);
  ASSERT_TRUE(started);
  auto& engine = static_cast<zrn::WinEngine&>(*zrn::GetEngine());

  ASSERT_NE(gWidgetStrings, nullptr);
  EXPECT_NE(dynamic_cast<zrn::IStringTableRO*>(gWidgetStrings), nullptr);
  EXPECT_EQ(gWidgetStringsCount, 2) << "the engine's reference and the widget manager's";
  // Release returns the references left. At 0 the table is gone, so the checks that use the
  // pointer have to come before this line.
  EXPECT_EQ(gWidgetStrings->Release(), 0) << "the engine released its reference";
  EXPECT_EQ(engine.WidgetStringTable(), nullptr);

  EXPECT_EQ(engine.DebugText().ListCount(), 1u) << "the base list exists from the start";
}

}  // namespace
