// The remote animation debugger is never on in the dedicated server: the
// server running on the sample data listens on none of its ports.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/socket.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The TCP ports the process listens on, from its sockets' inodes and the
// kernel's socket tables.
std::set<uint16_t> ListeningPorts(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    const std::string target = fs::read_symlink(entry.path(), ignored).string();
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<uint16_t> ports;
  for (const char* table : {"tcp", "tcp6"}) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      // 0A: listening.
      if (state != "0A" || inodes.count(inode) == 0) continue;
      ports.insert(static_cast<uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
    }
  }
  return ports;
}

TEST(AnimDebuggerPortsProcess, TheServerOnTheSampleListensOnNoneOfTheAnimationDebuggersPorts) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(120))) << server.Output();
  // A listener of this process is seen, so the tables are read right.
  platform::Socket probe;
  ASSERT_TRUE(probe.CreateTcp() && probe.Bind("127.0.0.1", 0) && probe.Listen(1));
  EXPECT_EQ(ListeningPorts(getpid()).count(probe.LocalPort()), 1u);
  const std::set<uint16_t> ports = ListeningPorts(server.Pid());
  for (const uint16_t port : {48974, 48975, 48976}) EXPECT_EQ(ports.count(port), 0u) << port;
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value());
}

}  // namespace
