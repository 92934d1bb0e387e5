/*
 * Asks IsScriptPathAllowed about paths as plain text, for reading, writing and appending, without
 * opening a file. One table holds paths whose answer depends on the mode, the other holds paths
 * that are refused whatever the mode. Append is expected to answer as write does.
 */
#include "src/script/vm/script_path_rule.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

struct PathCase {
  // A null path is a row of its own, so code that walks the table must test path before using it.
  const char* path;
  bool read;
  bool write;
};

TEST(ScriptPathRule, ReadsAnywhereRelativeWritesOnlyBelowTheWritableRoots) {
  const PathCase cases[] = {
      {"scripts/game.c", true, false},
      {"$profile:settings.txt", true, true},
      {"$saves:slot1/world.bin", true, true},
      {"$profile:sub\\file.txt", true, true},
      {"$mission:data.xml", true, false},
      {"$Profile:settings.txt", true, false},  // prefixes are exact
      {"$profile:a:b", true, true},            // a colon without a root after it
      {"profile:settings.txt", true, false},
      {"", true, false},
      {nullptr, true, false},
  };
  for (const PathCase& each : cases) {
    // Gives the null row a readable label for failure messages.
    const char* name = each.path != nullptr ? each.path : "(null)";
    EXPECT_EQ(IsScriptPathAllowed(each.path, kScriptFileRead), each.read) << name;
    EXPECT_EQ(IsScriptPathAllowed(each.path, kScriptFileWrite), each.write) << name;
    EXPECT_EQ(IsScriptPathAllowed(each.path, kScriptFileAppend), each.write) << name;
  }
}

TEST(ScriptPathRule, EscapesAreRefusedInEveryMode) {
  // A colon alone is no reason to refuse: "$profile:a:b" passes above, while "$profile:a:\\b" and
  // "scripts/x:/y" fail here because a slash or backslash follows the colon and starts a new root.
  const char* const refused[] = {
      "../secret.txt",
      "scripts/../../etc/passwd",
      "$profile:../escape.txt",
      "$saves:a\\..\\..\\b",
      "/etc/passwd",
      "\\etc\\passwd",
      "./local.txt",
      ".hidden",
      "C:/Windows/win.ini",
      "c:\\boot.ini",
      "file:///etc/passwd",
      "$profile:/etc/passwd",
      "$saves:\\root",
      "scripts/x:/y",
      "x:y:/z",
      "$profile:a:\\b",
      "$profile:sub/../../x",
  };
  for (const char* path : refused) {
    for (uint32_t mode :
         {uint32_t{kScriptFileRead}, uint32_t{kScriptFileWrite}, uint32_t{kScriptFileAppend}}) {
      EXPECT_FALSE(IsScriptPathAllowed(path, mode)) << path << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace zrn
