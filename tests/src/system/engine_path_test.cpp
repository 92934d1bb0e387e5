/*
 * Checks the helpers that classify an engine path, join it to a mount directory, match names
 * against wildcards, convert times and read lines. Most tests loop over a local table of inputs
 * and expected results, and a trace or a streamed message names the row that failed. There is no
 * shared fixture, so a test can be run alone.
 */
#include "src/system/engine_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "src/system/file_info.h"
#include "src/system/wildcard.h"
#include "tests/src/system/support/fake_file.h"

namespace zrn {
namespace {

struct ClassifyCase {
  const char* path;
  EnginePathKind kind;
  const char* mountName;
  const char* rest;
};

TEST(EnginePathClassification, EachFormGoesItsWay) {
  // One character more than a mount name may have, which turns an otherwise well-formed prefix
  // into an Invalid path whose rest is the whole text. The string must outlive the table, because
  // its row keeps only the c_str() pointer.
  const std::string longName = "$" + std::string(kMaxMountNameLength + 1, 'n') + ":x";
  const ClassifyCase cases[] = {
      {".", EnginePathKind::Physical, "", "."},
      {".\\data\\a.txt", EnginePathKind::Physical, "", ".\\data\\a.txt"},
      {"/srv/data", EnginePathKind::Physical, "", "/srv/data"},
      {"\\data", EnginePathKind::Physical, "", "\\data"},
      {"c:/data", EnginePathKind::Physical, "", "c:/data"},
      {"c:\\data", EnginePathKind::Physical, "", "c:\\data"},
      {"$saves:", EnginePathKind::Prefixed, "saves", ""},
      {"$saves:slot1\\a.bin", EnginePathKind::Prefixed, "saves", "slot1\\a.bin"},
      // A separator after the prefix's colon is no drive.
      {"$saves:\\a.bin", EnginePathKind::Prefixed, "saves", "\\a.bin"},
      {"scripts/init.c", EnginePathKind::Virtual, "", "scripts/init.c"},
      // A colon without a separator after it is part of a name.
      {"a:b", EnginePathKind::Virtual, "", "a:b"},
      {"$nocolon", EnginePathKind::Virtual, "", "$nocolon"},
      {"", EnginePathKind::Virtual, "", ""},
      {longName.c_str(), EnginePathKind::Invalid, "", longName.c_str()},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.path);
    const EnginePath parsed = ClassifyEnginePath(c.path);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.mountName, c.mountName);
    EXPECT_EQ(parsed.rest, c.rest);
  }
}

TEST(EnginePathJoin, StaysInsideItsMountAndWithinTheLimit) {
  struct Case {
    const char* mount;
    const char* path;
    const char* joined;  // null: refused
  };
  // Slashes come out as backslashes and ".." stays in the text, but the depth below the mount may
  // not drop under zero. "a/../b.txt" goes 1, 0, 1 and passes; "a/../../secret" goes 1, 0, -1 and
  // is refused. "./././.." is refused too, since "." adds no depth.
  const Case cases[] = {
      {"data", "a/b.txt", "data\\a\\b.txt"},
      {"data\\", "a.txt", "data\\a.txt"},
      {"", "a/b", "a\\b"},
      // Under an empty directory a leading separator must not make the path absolute.
      {"", "/etc/passwd", "etc\\passwd"},
      {"data", "a/../b.txt", "data\\a\\..\\b.txt"},
      {"data", "../secret", nullptr},
      {"data", "a/../../secret", nullptr},
      {"data", "..\\..", nullptr},
      {"data", "./././..", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mount) + " + " + c.path);
    const char* reason = nullptr;
    const std::optional<std::string> joined = JoinMountPath(c.mount, c.path, &reason);
    if (c.joined == nullptr) {
      EXPECT_FALSE(joined);
      EXPECT_STREQ(reason, "climbs above its mount's directory");
    } else {
      ASSERT_TRUE(joined);
      EXPECT_EQ(*joined, c.joined);
    }
  }
  const char* reason = nullptr;
  // The relative part alone uses up the whole limit, so the mount name and the separator push the
  // result over it.
  EXPECT_FALSE(JoinMountPath("data", std::string(kMaxPhysicalPathLength, 'x'), &reason))
      << "a path that does not fit fails instead of being cut";
  EXPECT_STREQ(reason, "is too long for a physical path");
}

TEST(Wildcard, MatchesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // The rows show that "*" may stand for nothing and that "?" needs one character other than a
  // dot. For "abcbc" against "*bc" the star has to grow past the first "bc" to reach the one at
  // the end.
  const Case cases[] = {
      {"Readme.TXT", "*.txt", true},
      {"readme.txt", "README.*", true},
      {"a.txt", "*", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a?c", true},
      {"a.c", "a?c", false},
      {"abc", "a**c", true},
      {"abcbc", "*bc", true},
      {"abcd", "*bc", false},
      {"mission.sqm", "m*n.*", true},
      {"ab", "abc", false},
      {"abc", "ab", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
  // Many stars over a long name that never matches finish quickly.
  EXPECT_FALSE(MatchWildcard(std::string(4000, 'a').c_str(), "*a*a*a*a*a*a*a*a*b"));
}

TEST(DateTimeRecord, FromSecondsAndOrder) {
  const std::optional<DateTime> epoch = UniversalDateTimeFromSeconds(0);
  ASSERT_TRUE(epoch);
  EXPECT_EQ(*epoch, (DateTime{1970, 1, 1, 0, 0, 0, 0}));
  const std::optional<DateTime> leap = UniversalDateTimeFromSeconds(951782400);  // 2000-02-29
  ASSERT_TRUE(leap);
  EXPECT_EQ(*leap, (DateTime{2000, 2, 29, 0, 0, 0, 0}));

  // Values no calendar record holds fail clearly instead of giving garbage.
  for (const int64_t seconds : {INT64_MAX, INT64_MIN, int64_t{1} << 50}) {
    EXPECT_FALSE(DateTimeFromSeconds(seconds)) << seconds;
    EXPECT_FALSE(UniversalDateTimeFromSeconds(seconds)) << seconds;
  }

  // The local fields depend on the machine's time zone, so only the round trip back to seconds is
  // compared.
  const std::optional<DateTime> local = DateTimeFromSeconds(1700000000);
  ASSERT_TRUE(local);
  EXPECT_EQ(SecondsFromLocalDateTime(*local), 1700000000) << "local records convert back";
  EXPECT_FALSE(SecondsFromLocalDateTime(DateTime{2020, 13, 1, 0, 0, 0, 0}));

  EXPECT_LT((DateTime{2020, 1, 1, 0, 0, 0, 999}), (DateTime{2020, 1, 1, 0, 0, 1, 0}));
  EXPECT_LT((DateTime{2019, 12, 31, 23, 59, 59, 999}), (DateTime{2020, 1, 1, 0, 0, 0, 0}));
  EXPECT_LT((DateTime{2020, 1, 1, 0, 0, 0, 1}), (DateTime{2020, 1, 1, 0, 0, 0, 2}));
}

TEST(FileLines, GetLineStopsAtNewlineCapacityOrEnd) {
  struct Case {
    const char* bytes;
    uint32_t capacity;
    const char* line;  // null: none
  };
  // The capacity counts the terminator: 4 leaves room for "abc", and 1 leaves no room for text,
  // which gives null just as 0 does. A newline that was read stays in the line.
  const Case cases[] = {
      {"abcdef", 4, "abc"}, {"ab\ncd", 10, "ab\n"}, {"ab", 10, "ab"},
      {"", 10, nullptr},    {"abc", 0, nullptr},    {"abc", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    test::FakeFile file(c.bytes);
    char buffer[16];
    // Filler other than zero, so that a missing terminator is not hidden by bytes that happen to
    // be zero.
    std::memset(buffer, 'x', sizeof buffer);
    const char* const line = file.GetLine(buffer, c.capacity);
    if (c.line == nullptr) {
      EXPECT_EQ(line, nullptr);
    } else {
      ASSERT_NE(line, nullptr);
      EXPECT_STREQ(line, c.line);
    }
  }
  test::FakeFile lines("one\ntwo\n");
  char buffer[16];
  ASSERT_NE(lines.GetLine(buffer, sizeof buffer), nullptr);
  ASSERT_NE(lines.GetLine(buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "two\n");
  // The end is reported right after the last line was read, without a further failing read.
  EXPECT_TRUE(lines.IsEOF());
}

}  // namespace
}  // namespace zrn
