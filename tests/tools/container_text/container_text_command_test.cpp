// Runs the container text command the build uses to write the run folder's
// game project from its source.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/command_line.h"

namespace {

using vorn::test::CommandResult;

// Runs the built tool as a separate process, so the tests see what the build sees: its exit code,
// its output and the files it leaves.
CommandResult RunCommand(const std::string& arguments) {
  return vorn::test::RunCommandLine(VORN_CONTAINER_TEXT_PATH, arguments);
}

// Gives each test an empty working folder and deletes it again afterwards, whatever the outcome of
// the checks.
class ProjectCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("container_text_command_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Returns the full path, ready to go on the command line. The unnamed stream closes the file
  // before the return, so the command reads complete text, and binary mode keeps line ends as
  // given.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path folder_;
};

TEST_F(ProjectCommand, WritesTheProjectItReadIntoTheOutputFile) {
  // Only the comment line differs from the written form; the rest already has the writer's layout,
  // so the output can be compared byte for byte.
  const std::string source = Write("source.gproj",
                                   "// a comment the written form drops\n"
                                   "GameProjectClass {\n  ID \"Vorn\"\n  TITLE \"T\"\n}\n");
  const std::string output = (folder_ / "Vorn.gproj").string();
  const CommandResult run = RunCommand(source + " " + output);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Read(output), "GameProjectClass {\n  ID \"Vorn\"\n  TITLE \"T\"\n}\n");
}

// A build must not go on mounting the project an earlier source gave.
TEST_F(ProjectCommand, ASourceTheReaderRefusesRemovesTheStaleOutput) {
  const std::string output = Write("Vorn.gproj", "GameProjectClass {\n  ID \"Old\"\n}\n");
  const struct {
    const char* name;
    // The first source breaks off inside open braces and fails to parse. The second closes its
    // braces but holds a different class, so the refusal comes from the missing project.
    const char* text;
    const char* error;
  } cases[] = {
      {"unclosed.gproj", "GameProjectClass {\n  ID \"Vorn\"\n  {\n", "error"},
      {"no_project.gproj", "GameProjectConfigClass \"PC\" {\n}\n", "no GameProjectClass"},
  };
  for (const auto& c : cases) {
    // Each refused run deletes the output, so the old project has to be put back or the next case
    // would pass without proving anything.
    Write("Vorn.gproj", "GameProjectClass {\n  ID \"Old\"\n}\n");
    const CommandResult run = RunCommand(Write(c.name, c.text) + " " + output);
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_NE(run.output.find(c.error), std::string::npos) << c.name << ": " << run.output;
    // A failing exit code is not enough: the old file must be gone as well.
    EXPECT_FALSE(std::filesystem::exists(output)) << c.name;
  }
}

}  // namespace
