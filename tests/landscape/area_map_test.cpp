// The world's area map: read from its file into the landscape, refused
// whole when the file holds no readable map.

#include <cstdint>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Writes each value as four bytes, lowest first, whatever the byte order of the machine. The cast
// to unsigned keeps the shifts well defined for negative values.
std::string Int32Bytes(const std::vector<int32_t>& values) {
  std::string bytes;
  for (const int32_t value : values) {
    const auto word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
  }
  return bytes;
}

class AreaMapTest : public vorn::test::LandscapeFixture {
 protected:
  vorn::test::TempDir folder_;
  // Must stay below folder_: it is built from that path, and is destroyed first, before the folder
  // it points to goes.
  vorn::test::ScopedCurrentFolder current_{folder_.Path()};
  RecordingFrameFunctions recorder_;
};

TEST_F(AreaMapTest, TheMapIsReadIntoTheLandscapeAndAnswersByPosition) {
  // 16 bits a cell, 4 x 2 cells over 400 x 200 m.
  folder_.Write("areaflags.map", Int32Bytes({16, 4, 2, 400, 200, 0x00010002, 0x00030004, 0x00050006, 0x00070008}));
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.LoadAreaMap("areaflags.map"));
  const WRLoot_AreaFlagMap& map = landscape.AreaMap();
  ASSERT_TRUE(map.HasData());
  // Cells are 100 m wide and the upper half of a word comes first. (150, 50) is column 1 of row 0,
  // the lower half of 0x00010002, so 2. (250, 150) is column 2 of row 1, cell 6, the upper half of
  // 0x00070008, so 7.
  EXPECT_EQ(map.ValueAt(150.0f, 50.0f), 2);
  EXPECT_EQ(map.ValueAt(250.0f, 150.0f), 7);
  EXPECT_EQ(map.WorldSizeX(), 400.0f);
}

TEST_F(AreaMapTest, AFileWithoutAReadableMapLeavesTheMapEmptyAndNamesTheFile) {
  Landscape& landscape = NewLandscape();
  folder_.Write("good.map", Int32Bytes({32, 1, 1, 10, 10, 5}));
  // A map is loaded first, so the first refused file shows that a failed load empties it instead
  // of keeping the old cells.
  ASSERT_TRUE(landscape.LoadAreaMap("good.map"));
  struct Case {
    const char* file;
    std::string bytes;
  };
  // The first header asks for 8 cells of 16 bits, which is 4 words, and one follows. The second
  // has 33 bits a cell, the third stops after two of the five header words.
  const Case cases[] = {
      {"short.map", Int32Bytes({16, 4, 2, 400, 200, 1})},  // words missing
      {"bits.map", Int32Bytes({33, 1, 1, 10, 10, 5})},
      {"header.map", Int32Bytes({8, 4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    folder_.Write(c.file, c.bytes);
    EXPECT_FALSE(landscape.LoadAreaMap(c.file));
    EXPECT_FALSE(landscape.AreaMap().HasData());
    EXPECT_TRUE(recorder_.Contains(Slot::LstF, std::string("Area map ") + c.file));
  }
}

TEST_F(AreaMapTest, AMissingFileOrOneOutsideTheDataIsNotOpened) {
  Landscape& landscape = NewLandscape();
  folder_.Write("sub/areaflags.map", Int32Bytes({32, 1, 1, 10, 10, 5}));
  // The file exists only under sub. The other names are missing, climb out of the current folder,
  // are absolute, or are empty.
  for (const char* name : {"absent.map", "sub/../../areaflags.map", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(landscape.LoadAreaMap(name));
  }
  EXPECT_FALSE(landscape.AreaMap().HasData());
}

}  // namespace
