/*
 * Checks how a game project file is parsed and turned into file system mounts. The loading tests
 * build project text from small structs, write it to a temporary folder and hand its path to the
 * manager. Directories are mounted through a recording file system, so a test can read back path,
 * name, order and flags, while messages are searched in a recorder. The fixture installs its file
 * system globally and has to take it out again before it goes away.
 */
#include "core/zrn/short_string.h"
#include "src/system/game_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// What a project file holds.
struct FakeEntry {
  // Null leaves the Name property out of the text, which gives a nameless mount. The directory
  // must not be null, since it goes straight into a std::string.
  const char* name;
  const char* directory;
};
struct FakeConfiguration {
  const char* name;
  std::vector<FakeEntry> entries;
};

// The project file's text for the configurations.
std::string ProjectText(const std::vector<FakeConfiguration>& configurations) {
  std::string text = "GameProjectClass {\n ID \"Test\"\n Configurations {\n";
  for (const FakeConfiguration& configuration : configurations) {
    text += "  GameProjectConfigClass " + std::string(configuration.name) + " {\n";
    // A configuration without entries gets no FileSystem block at all, which lets the fallback
    // test give PC no paths of its own.
    if (!configuration.entries.empty()) text += "   FileSystem {\n";
    for (const FakeEntry& entry : configuration.entries) {
      text += "    FileSystemPathClass {";
      if (entry.name != nullptr) text += " Name \"" + std::string(entry.name) + "\"";
      text += " Directory \"" + std::string(entry.directory) + "\" }\n";
    }
    if (!configuration.entries.empty()) text += "   }\n";
    text += "  }\n";
  }
  return text + " }\n}\n";
}

// Records every mount asked for; paths containing "refused" are refused.
class RecordingMounts final : public IFileSystemPosix {
 public:
  RecordingMounts() : IFileSystemPosix(false, 4) {}
  struct Mount {
    std::string path;
    std::string name;
    int32_t order;
    uint32_t flags;
  };
  bool AddPath(const char* path, uint32_t flags, const char* name, int32_t order,
               uintptr_t) override {
    // The request is stored before the answer is decided, so refused mounts also appear in the
    // list. A null name is replaced because a std::string must not be built from a null pointer.
    mounts.push_back(Mount{path, name != nullptr ? name : "(null)", order, flags});
    return std::string(path).find("refused") == std::string::npos;
  }
  std::vector<Mount> mounts;
};

class GameProjectTest : public ::testing::Test {
 protected:
  GameProjectTest() {
    // All members exist by now, so silenced_ already holds the earlier setting. Logs must be on,
    // because tests look for messages.
    SetLogsSilenced(false);
    SetEngineFileSystem(&fileSystem_);
    manager_.SetFileSystem(&fileSystem_);
  }
  ~GameProjectTest() override {
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while fileSystem_ still exists.
    SetEngineFileSystem(nullptr);
    SetLogsSilenced(silenced_);
  }

  // A project file on disk.
  std::string ProjectFile(const std::vector<FakeConfiguration>& configurations,
                          const std::string& relative = "Vorn.gproj") {
    return folder_.Write(relative, ProjectText(configurations)).string();
  }

  const bool silenced_ = LogsSilenced();
  TempDir folder_;
  RecordingMounts fileSystem_;
  GameProjectManager manager_;
  RecordingFrameFunctions report_;
};

TEST_F(GameProjectTest, DefinesItsFourClasses) {
  // The fixture only constructs the manager and gives it a file system; that alone has to make it
  // the one the global getter returns.
  EXPECT_EQ(GetGameProjectManager(), &manager_);
  const ReflectedClass* const config = manager_.FindClass("GameProjectConfigClass");
  ASSERT_NE(config, nullptr);
  const BaseVariableDef* const maxCompression =
      config->Variable(GameProjectPropertyIndexes().maxCompression);
  EXPECT_EQ(maxCompression->Name(), "maxCompression");
  // The default comes back as an untyped pointer, so the cast must match the property's type:
  // int32_t here, ShortString for the title.
  EXPECT_EQ(*static_cast<const int32_t*>(maxCompression->DefaultValue()), 9);
  EXPECT_EQ(maxCompression->Range(), "0 9 1");
  const BaseVariableDef* const hardware =
      config->Variable(GameProjectPropertyIndexes().platformHardware);
  ASSERT_EQ(hardware->Choices().size(), 4u);
  EXPECT_STREQ(hardware->Choices()[2].name, "XBOX_ONE");
  const ReflectedClass* const project = manager_.FindClass("GameProjectClass");
  EXPECT_STREQ(static_cast<const ShortString*>(
                   project->Variable(GameProjectPropertyIndexes().title)->DefaultValue())
                   ->Chars(),
               "Marrowin Based Game");
  for (const char* name : {"FileSystemPathClass", "ScriptModulePathClass"})
    EXPECT_NE(manager_.FindClass(name), nullptr) << name;
}

// Lower-case pc has to match, and the XBOX configuration must stay unmounted even though it comes
// first.
TEST_F(GameProjectTest, ConfigurationPcMountsItsPathsFromMinus500) {
  ProjectFile({{"XBOX", {{"x", "xbox"}}},
               {"pc", {{"data", "data"}, {"refused", "refused"}, {nullptr, "more"}}}},
              "game/Vorn.gproj");
  const std::string file = folder_.Path().string() + "/game\\Vorn.gproj";
  ASSERT_TRUE(manager_.Load(file.c_str()));
  ASSERT_EQ(fileSystem_.mounts.size(), 3u);
  // The folder of a backslashed path gets forward slashes and one slash.
  const std::string prefix = folder_.Path().string() + "/game/";
  EXPECT_EQ(fileSystem_.mounts[0].path, prefix + "data");
  EXPECT_EQ(fileSystem_.mounts[0].name, "data");
  EXPECT_EQ(fileSystem_.mounts[0].flags, 1u);
  // Orders start at -500 and rise by one per entry, giving -500, -499 and -498.
  EXPECT_EQ(fileSystem_.mounts[0].order, -500);
  EXPECT_EQ(fileSystem_.mounts[1].order, -499) << "a refused mount still counts";
  EXPECT_EQ(fileSystem_.mounts[2].order, -498);
  EXPECT_EQ(fileSystem_.mounts[2].name, "(null)");
  EXPECT_TRUE(
      report_.Contains(Slot::LstF, "Can't add filesystem directory \"" + prefix + "refused\""));
  EXPECT_EQ(manager_.Project()->CurrentConfiguration()->Name(), "pc");
}

TEST_F(GameProjectTest, ALaterConfigurationFallsBackToTheFirst) {
  // PC lists no directories, so the single mount comes from base, its ancestor. Finding BASE below
  // shows that names compare without regard to case.
  ASSERT_TRUE(manager_.Load(ProjectFile({{"base", {{"a", "a"}}}, {"PC", {}}}).c_str()));
  ASSERT_EQ(fileSystem_.mounts.size(), 1u);
  const GameProjectData& project = *manager_.Project();
  EXPECT_EQ(project.CurrentConfiguration()->GetAncestor(), project.FirstConfiguration());
  EXPECT_STREQ(project.GetString(GameProjectPropertyIndexes().id), "Test");
  EXPECT_EQ(project.FindConfiguration("BASE"), project.FirstConfiguration());
  EXPECT_EQ(project.FindConfiguration("nothing"), nullptr);
}

// A bare file name has no folder, so the directory stays as it is, and an absolute directory
// ignores the folder. An empty directory yields the folder with its trailing slash.
TEST(GameProjectPaths, DirectoriesFollowTheProjectFilesFolder) {
  const struct {
    const char* project;
    const char* directory;
    const char* expected;
  } cases[] = {{"Vorn.gproj", "data", "data"},
               {"Vorn.gproj", "/abs/data", "/abs/data"},
               {"game\\sub\\Vorn.gproj", "data", "game/sub/data"},
               {"/p/Vorn.gproj", "x", "/p/x"},
               {"/p/Vorn.gproj", "", "/p/"}};
  for (const auto& c : cases)
    EXPECT_EQ(GameProjectDirectoryPath(c.project, c.directory), c.expected) << c.project;
}

TEST_F(GameProjectTest, WithoutPcNothingIsMountedAndAWarningSaysSo) {
  // Load succeeds although no configuration fits, so a true result does not promise a current
  // configuration.
  ASSERT_TRUE(manager_.Load(ProjectFile({{"XBOX", {{"x", "xbox"}}}}).c_str()));
  EXPECT_TRUE(fileSystem_.mounts.empty());
  EXPECT_EQ(manager_.Project()->CurrentConfiguration(), nullptr);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "has no configuration \"PC\""));
}

TEST_F(GameProjectTest, OverlongPathsAreRefusedNotCut) {
  // This directory alone has kMaxPathLength characters, and the folder prefix comes on top. It is
  // a named local because FakeEntry keeps just the pointer.
  const std::string longName(GameProjectManager::kMaxPathLength, 'd');
  ASSERT_TRUE(
      manager_.Load(ProjectFile({{"PC", {{"long", longName.c_str()}, {"ok", "ok"}}}}).c_str()));
  ASSERT_EQ(fileSystem_.mounts.size(), 1u) << "the long path never reaches the file system";
  // The dropped path used up -500, the same numbering as for a refused mount.
  EXPECT_EQ(fileSystem_.mounts[0].order, -499);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "longer than 259 characters"));
}

TEST_F(GameProjectTest, MissingFileOrMissingProjectObjectLoadsNothing) {
  EXPECT_FALSE(manager_.Load(folder_.File("absent.gproj").string().c_str()));
  EXPECT_FALSE(manager_.FileFound());
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Can't find game project file"));
  // The file is readable but its one object has an unknown class. FileFound is what tells this
  // failure from an absent file.
  const std::string other = folder_.Write("other.gproj", "NoSuchClass { ID \"x\" }\n").string();
  EXPECT_FALSE(manager_.Load(other.c_str()));
  EXPECT_TRUE(manager_.FileFound());
  EXPECT_EQ(manager_.Project(), nullptr);
}

TEST_F(GameProjectTest, AnErrorNamesTheFileAndLineAndKeepsWhatWasRead) {
  std::string text = ProjectText({{"PC", {{"data", "data"}}}});
  text.insert(text.rfind('}'), "  # stray\n");
  const std::string file = folder_.Write("Vorn.gproj", text).string();
  ASSERT_TRUE(manager_.Load(file.c_str()));
  EXPECT_EQ(fileSystem_.mounts.size(), 1u);
  EXPECT_TRUE(report_.Contains(Slot::LstF, file + "(10): error: a property name expected"));
  EXPECT_TRUE(report_.Contains(Slot::LstF, "mounted as \"data\""));
}

}  // namespace
}  // namespace zrn
