// The sample server with its economy started online against a storage back
// end on loopback: a back end that no longer supports this build ends the
// server through the termination countdown, and the process exits with 0.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/server/server_process_support.h"

namespace {

using namespace server_process_test;

constexpr auto kTerminationLimit = std::chrono::seconds(120);

// A port range of this run's own, clear of the other process tests'.
uint16_t BackEndRunPort() {
  return static_cast<uint16_t>(40000 + (::getpid() % 1000) * 24 + 12);
}

std::string Bytes(const ValuePackWriter& out) {
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The environment's answer: the back end itself for both phases.
std::string EnvironmentAnswer(const std::string& host) {
  ValuePackWriter out;
  out.WriteString(host);
  out.WriteString(host);
  return Bytes(out);
}

// A sync answer that requires a later build than this one, strictly.
std::string StrictlyNewerRequiredAnswer() {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteInt(0);
  out.WriteString("");
  for (int i = 0; i < 2; ++i) {
    out.WriteContainerHeader(3);
    out.WriteRawInt32(9);
    out.WriteRawInt32(0);
    out.WriteRawInt32(0);
  }
  out.WriteBool(true);
  out.WriteBool(false);
  out.WriteRawInt32(0);
  return Bytes(out);
}

// Replaces the first occurrence of `from` in the file by `to`.
bool ReplaceInFile(const std::filesystem::path& file, const std::string& from,
                   const std::string& to) {
  std::string text = TempDir::Read(file);
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return true;
}

TEST(EconomyBackEndProcess, AStrictVersionMismatchCountsDownAndTheServerExitsWithZero) {
  FakeBackEnd backEnd;
  ASSERT_TRUE(backEnd.Running());
  const std::string host = backEnd.BaseUrl() + "/";
  backEnd.Answer(404, "");
  backEnd.AnswerPath("/enviroment", 200, EnvironmentAnswer(host));
  backEnd.AnswerPath("/process", 200, StrictlyNewerRequiredAnswer());

  TempDir dir;
  CopySample(dir);
  // The mission asks for the economy on the configured hosts.
  ASSERT_TRUE(ReplaceInFile(dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf",
                            "dbInitEconomy [true];", "dbInitEconomy [];"));
  std::ofstream(dir.File("server.cfg"), std::ios::app)
      << "\nstorageHostPrimary = \"" << host << "\";\n";
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(BackEndRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());

  const std::optional<int> status = server.WaitForExit(kTerminationLimit);
  ASSERT_TRUE(status) << server.Output();
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << server.Output();
  const std::string output = server.Output();
  EXPECT_NE(output.find("is not supported anymore on current hive."), std::string::npos)
      << output;
  size_t from = 0;
  for (int left = 5; left >= 1; --left) {
    const std::string line = "Server termination in:" + std::to_string(left);
    const size_t at = output.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << "\n" << output;
    from = at + line.size();
  }
  bool processed = false;
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    processed |= request.path == "/0062/rest/init/process/";
  }
  EXPECT_TRUE(processed);
}

}  // namespace
