/*
 * Starts real children with /bin/sh and follows them from start through wait, reap and kill. Wait
 * hands back a raw wait status, so the tests take it apart with the WIFEXITED and WIFSIGNALED
 * macros.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using platform::ChildProcess;

TEST(ChildProcessTest, RunsTheProgramWithItsArgumentsAndReapsIt) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // After -c and its command, sh takes the next argument as $0. In the third case "a b" must
  // arrive as one argument for the comparison to hold and the exit code to be 0.
  const Case cases[] = {
      {{"-c", "exit 0"}, 0},
      {{"-c", "exit 7"}, 7},
      {{"-c", "test \"$0\" = 'a b'", "a b"}, 0},  // no shell splits the arguments
  };
  for (const Case& c : cases) {
    std::optional<ChildProcess> child = ChildProcess::Start("/bin/sh", c.arguments);
    ASSERT_TRUE(child.has_value());
    const int status = child->Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.arguments.back();
    EXPECT_TRUE(child->Reap()) << "reaped already";
  }
}

TEST(ChildProcessTest, AProgramThatCannotStartGivesItsError) {
  int error = 0;
  EXPECT_FALSE(ChildProcess::Start("/no/such/program", {}, &error).has_value());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(ChildProcess::Start("", {}, &error).has_value());
}

TEST(ChildProcessTest, TheOwnerReapsWithoutWaitingForARunningChildAndCanKillIt) {
  // With exec the shell becomes sleep itself, so the kill hits the sleeping process and leaves no
  // grandchild running.
  std::optional<ChildProcess> child = ChildProcess::Start("/bin/sh", {"-c", "exec sleep 1000"});
  ASSERT_TRUE(child.has_value());
  EXPECT_FALSE(child->Reap()) << "still running";
  const int pid = child->Id();
  ASSERT_TRUE(child->Kill());
  const int status = child->Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // Once reaped the id is gone: no zombie is left behind, and no other
  // process that took the id could be signalled.
  EXPECT_NE(::waitpid(pid, nullptr, WNOHANG), pid);
  EXPECT_FALSE(child->Kill());
}

}  // namespace
