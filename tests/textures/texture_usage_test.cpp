// The usage class a texture's file name gives, and the factory its name
// picks.
#include "textures/texture_usage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/texture_source.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Class 0 is the answer both for some known suffixes and for a name with no suffix or an unknown
// one, so a 0 alone does not tell which case was met.
TEST(TextureUsageTest, SuffixesGiveTheirClasses) {
  struct Case {
    const char* name;
    int32_t usageClass;
  };
  // A longer suffix must win over a shorter one within it: "_dtsmdi" gives 11, not the 2 of "_dt",
  // and "_ti_ca" gives 13, not the 0 of "_ca". Directories do not count, so
  // "ca\\s_001_002_lco.paa" still has nine characters before its suffix. "ab_001_002" has ten and
  // gives 1.
  const Case cases[] = {
      {"wall_ti_ca.paa", 13},   {"wall_ca.paa", 0},        {"data\\walls\\wall_ti_ca.paa", 13},
      {"s_001_002_lco.paa", 0},  // nine characters before the suffix, "s_" first
      {"s_01_lco.paa", 1},      {"ab_001_002_lco.paa", 1}, {"ca\\s_001_002_lco.paa", 0},
      {"rock_no.paa", 3},       {"rock_normalmap.paa", 3}, {"rock_nohq.paa", 3},
      {"rock_NO.paa", 0},  // the comparison is case-sensitive
      {"rock_dt.paa", 2},       {"rock_dtsmdi.paa", 11},   {"rock_smdi.paa", 9},
      {"rock_mask.paa", 12},    {"rock_as.paa", 8},        {"rock_mc.paa", 7},
      {"sky_sky.paa", 1},       {"rock.paa", 0},           {"rock_co", 0},
      {"c:rock_no.paa", 3},     {"rock_x.paa", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(UsageClassFromFileName(c.name), c.usageClass) << c.name;
}

TEST(TextureUsageTest, UrlsAndPaaNames) {
  EXPECT_TRUE(IsUrl("http://a/b.jpg"));
  // The scheme and its colon are enough; no slashes are needed.
  EXPECT_TRUE(IsUrl("gopher:x"));
  EXPECT_FALSE(IsUrl("HTTP://a"));
  EXPECT_FALSE(IsUrl("data\\http.jpg"));
  // The answer is a number, 4 on a match and 0 otherwise, so it must not be compared with true.
  // Only the end of the name counts, in lower case.
  EXPECT_EQ(IsPaaName("data\\a.paa"), 4);
  EXPECT_EQ(IsPaaName("data\\a.PAA"), 0);
  EXPECT_EQ(IsPaaName("data.paa\\a"), 0);
}

TEST(TextureUsageTest, NamesPickTheirFactoryByExtension) {
  const ReportLinesWhileSilenced lines;
  ITextureSourceFactory* const pac = &BuiltInTextureSourceFactory(TextureSourceKind::Pac);
  ITextureSourceFactory* const procedural =
      &BuiltInTextureSourceFactory(TextureSourceKind::Procedural);
  ITextureSourceFactory* const jpeg = &BuiltInTextureSourceFactory(TextureSourceKind::Jpeg);
  ITextureSourceFactory* const video = &BuiltInTextureSourceFactory(TextureSourceKind::Video);
  struct Case {
    const char* name;
    ITextureSourceFactory* factory;
    const char* report;  // null: none
  };
  // The paa, pac and jpeg extensions match in any casing, the video ones only in lower case. A dot
  // in a directory starts no extension, which is why "data.paa\\a" is reported with an empty one.
  const Case cases[] = {
      {"data\\a.paa", pac, nullptr},
      {"data\\a.PAA", pac, nullptr},
      {"data\\a.Pac", pac, nullptr},
      {"#(argb,8,8,3)color(1,1,1,1)", procedural, nullptr},
      {"data\\a.jpg", jpeg, nullptr},
      {"data\\a.JPEG", jpeg, nullptr},
      {"data\\a.ogv", video, nullptr},
      {"data\\a.ogg", video, nullptr},
      {"data\\a.OGV", nullptr, "Unrecognized texture type '.OGV': 'data\\a.OGV'"},
      {"data.paa\\a", nullptr, "Unrecognized texture type '': 'data.paa\\a'"},
      {"data\\a.tga", nullptr, "Unrecognized texture type '.tga': 'data\\a.tga'"},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so that a line reported for one name is not counted against
    // the next.
    RecordingFrameFunctions log;
    EXPECT_EQ(GetTextureType(c.name), c.factory) << c.name;
    if (c.report != nullptr) {
      EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{c.report}) << c.name;
    } else {
      // A name that finds its factory must report nothing.
      EXPECT_TRUE(log.Texts(Slot::LstF).empty()) << c.name;
    }
  }
  // A null name is answered with null and must not be read.
  EXPECT_EQ(GetTextureType(nullptr), nullptr);
}

}  // namespace
