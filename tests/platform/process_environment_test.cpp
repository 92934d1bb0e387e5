/*
 * Covers setting environment variables as std::getenv then sees them, including overwriting a
 * value.
 */
#include "platform/process_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProcessEnvironmentTest, SetsAndReplacesAndRefusesBadNames) {
  const std::string name = "VORN_PROCESS_ENVIRONMENT_TEST";
  ASSERT_TRUE(platform::SetProcessEnvironment(name, "first"));
  EXPECT_STREQ(std::getenv(name.c_str()), "first");
  ASSERT_TRUE(platform::SetProcessEnvironment(name, "second"));
  EXPECT_STREQ(std::getenv(name.c_str()), "second");
  EXPECT_FALSE(platform::SetProcessEnvironment("", "x"));
  EXPECT_FALSE(platform::SetProcessEnvironment("A=B", "x"));
  // Stored unchecked, the entry "A=B=x" would read back as a variable A holding "B=x".
  EXPECT_EQ(std::getenv("A"), nullptr);
}

}  // namespace
