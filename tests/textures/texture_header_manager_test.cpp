// The texture header cache: its buckets, the "texHeaders.bin" layout in
// both directions, merging files with a prefix, and texture sources that
// answer from it instead of their file.
#include "textures/texture_header_manager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/texture_source_pac.h"
#include "tools/texture_builder/texture_builder.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Exercises the texture header cache from its hash buckets up to the texture sources that ask it.
// Helpers build entries, write a manager to bytes and merge bytes into another, so much of the
// checking compares files held in memory. Later tests fill the global cache behind
// TextureHeaders() and use sources that count how often they open their file, where zero opens
// prove that the cache answered. That cache is shared, so what a test inserts or switches off has
// to be undone before the next one.
TextureHeader Entry(const std::string& name, int16_t width = 64, int32_t fileSize = 100) {
  TextureHeader header;
  header.name = RString(name.c_str());
  header.format = static_cast<int32_t>(PacFormat::DXT1);
  header.mipCount = 1;
  header.initialized = 1;
  header.isPaa = 1;
  PacLevelMem level;
  level.width = level.height = width;
  level.srcFormat = static_cast<int8_t>(PacFormat::DXT1);
  level.start = 32;
  header.levels = {level};
  // The size takes part in the comparison when files are merged, so a test can make two entries
  // differ by this argument alone.
  header.fileSize = fileSize;
  return header;
}

std::string Written(const TextureHeaderManager& manager) {
  QOStrStream out;
  SerializeBinStream stream(out);
  manager.Write(stream);
  // The length is passed explicitly because the file contains zero bytes, at which a plain C
  // string would end.
  return std::string(out.GetData(), out.GetTotal());
}

// Reads file bytes into the manager as a merge.
LSError AddBytes(TextureHeaderManager& manager, const std::string& bytes, bool mustBeInBank = false,
                 const char* prefix = "") {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  // Add returns nothing to look at here; a refused file shows only in the stream's error, so that
  // is what the helper hands back.
  manager.Add(stream, mustBeInBank, prefix);
  return stream.GetError();
}

// Entries pass through a manager, so a repeated name is written once and the order in the file is
// the manager's, not the argument's.
std::string FileOf(std::vector<TextureHeader> entries) {
  TextureHeaderManager manager;
  for (const TextureHeader& entry : entries) manager.Insert(entry);
  return Written(manager);
}

TEST(TextureHeaderManagerTest, BucketsGrowByTheRuleAndResetWhenEmpty) {
  TextureHeaderManager manager;
  EXPECT_EQ(manager.BucketCount(), 15);
  // 240 entries in 15 buckets are 16 for each, the most allowed. The 241st makes the table grow to
  // 2 * 15 + 1 = 31.
  for (int i = 0; i < 240; ++i) manager.Insert(Entry("t" + std::to_string(i)));
  EXPECT_EQ(manager.BucketCount(), 15);
  manager.Insert(Entry("t240"));
  EXPECT_EQ(manager.BucketCount(), 31);
  EXPECT_EQ(manager.Count(), 241);
  // The bucket of a name is its byte-by-byte hash modulo the count.
  for (int i = 0; i < 241; i += 7) {
    const std::string name = "t" + std::to_string(i);
    uint32_t hash = 0;
    // For "t0" this is 116 * 33 + 48 = 3876, and 3876 % 31 = 1, so Insert must answer bucket 1.
    // The arithmetic is unsigned, so long names wrap without harm.
    for (const char c : name) hash = hash * 33 + static_cast<unsigned char>(c);
    // Insert returns the bucket index. These names are already present, so the calls overwrite and
    // the count stays at 241.
    EXPECT_EQ(manager.Insert(Entry(name)), static_cast<int32_t>(hash % 31)) << name;
  }
  // Overwriting a present name adds nothing.
  manager.Insert(Entry("t7", 128));
  EXPECT_EQ(manager.Count(), 241);
  EXPECT_EQ(manager.Find("t7")->levels[0].width, 128);
  for (int i = 0; i < 241; ++i) {
    ASSERT_NE(manager.Find(("t" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_TRUE(manager.Remove(("t" + std::to_string(i)).c_str()));
  }
  EXPECT_EQ(manager.Count(), 0);
  // Removing the last entry returns the table to its starting size, so a manager emptied by hand
  // equals a new one.
  EXPECT_EQ(manager.BucketCount(), 15);
  // Removing a name that is not there answers false and changes nothing.
  EXPECT_FALSE(manager.Remove("t0"));
}

TEST(TextureHeaderManagerTest, NamesAreExactAndTexturesFoundLowerCased) {
  TextureHeaderManager manager;
  // A lookup before any insertion must cope with empty buckets.
  EXPECT_EQ(manager.FindTexture("a.paa"), nullptr);
  manager.Insert(Entry("data\\a.paa"));
  EXPECT_NE(manager.Find("data\\a.paa"), nullptr);
  // Find compares bytes as they are. FindTexture lowers only the name it is asked for, so an entry
  // stored with capitals would not be found through it.
  EXPECT_EQ(manager.Find("DATA\\a.paa"), nullptr);
  EXPECT_NE(manager.FindTexture("DATA\\A.PAA"), nullptr);
}

TEST(TextureHeaderManagerTest, ATextureIsFoundWhateverItsNamesLengthAndCase) {
  // The lengths from 1 to 17 end at each place of an eight-byte step; the
  // names of 248 and 249 bytes are the longest lowered on the stack and the
  // shortest lowered off it.
  std::vector<std::string> names = {std::string(248, 'y'), std::string(249, 'z'),
                                    std::string(300, 'x') + ".paa"};
  const std::string letters = "abcdefghijklmnopq";
  for (size_t length = 1; length <= letters.size(); ++length)
    names.push_back(letters.substr(0, length));
  // Enough entries that the buckets grow and hold more than one each.
  TextureHeaderManager manager;
  // 300 entries pass the limit of 240, so the table has grown before the interesting names go in.
  for (int i = 0; i < 300; ++i) manager.Insert(Entry("f" + std::to_string(i)));
  for (const std::string& name : names) manager.Insert(Entry(name));
  for (const std::string& name : names) {
    std::string upper = name;
    // The cast to unsigned char is required: toupper has no defined result for a negative char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Starts as the opposite of what the first lookup must report, so a call that never writes it
    // fails the test. The second lookup then has to turn it back.
    bool wasLowerCase = true;
    const TextureHeader* const found = manager.FindTexture(upper.c_str(), wasLowerCase);
    ASSERT_NE(found, nullptr) << name.size();
    EXPECT_EQ(found->name.CStr(), name) << name.size();
    EXPECT_FALSE(wasLowerCase) << name.size();
    EXPECT_EQ(manager.FindTexture(name.c_str(), wasLowerCase), found) << name.size();
    EXPECT_TRUE(wasLowerCase) << name.size();
    // One letter more than a stored name must miss, so a match of the leading bytes alone is not
    // enough.
    EXPECT_EQ(manager.FindTexture((upper + "z").c_str()), nullptr) << name.size();
  }
  // Removing entries keeps the others found.
  for (size_t i = 0; i < names.size(); i += 2) EXPECT_TRUE(manager.Remove(names[i].c_str()));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(manager.FindTexture(names[i].c_str()) != nullptr, i % 2 == 1) << names[i].size();
}

// Insertions, overwrites, removals and rehashes in a long mixed run, each
// checked against a plain map: an entry stays found (by its exact and its
// upper-cased name, with its own levels) exactly while it is present,
// whatever was removed before or after it and however the buckets grew.
TEST(TextureHeaderManagerTest, EntriesStayFoundThroughAMixedRunOfChanges) {
  const auto nameOf = [](uint32_t k) {
    // Zero to twelve extra letters vary the length, so the names end at different places of an
    // eight-byte step.
    return "d\\n" + std::to_string(k) + std::string(k % 13, 'x') + ".paa";
  };
  const auto upper = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  TextureHeaderManager manager;
  std::map<std::string, int16_t> present;
  const auto check = [&](int round) {
    ASSERT_EQ(manager.Count(), static_cast<int32_t>(present.size())) << round;
    // All 700 possible names are asked for, not just those present, so an entry that survives its
    // removal is noticed as well.
    for (uint32_t k = 0; k < 700; ++k) {
      const std::string name = nameOf(k);
      const auto expected = present.find(name);
      const TextureHeader* const exact = manager.Find(name.c_str());
      ASSERT_EQ(exact != nullptr, expected != present.end()) << round << " " << name;
      // Both lookups must give the same pointer, or both null, so the lower-casing path cannot
      // reach another entry than the exact one.
      EXPECT_EQ(manager.FindTexture(upper(name).c_str()), exact) << round << " " << name;
      if (exact != nullptr) {
        EXPECT_EQ(exact->levels[0].width, expected->second) << name;
      }
    }
    // ForEach walks the storage, not the buckets a lookup uses. An entry listed twice makes this
    // count exceed the map's size.
    size_t listed = 0;
    manager.ForEach([&](const TextureHeader& entry) {
      ++listed;
      EXPECT_EQ(present.count(entry.name.CStr()), 1u) << entry.name.CStr();
    });
    EXPECT_EQ(listed, present.size()) << round;
  };
  // A fixed seed makes each run repeat the same changes, so a failure can be reproduced.
  uint32_t state = 12345;
  const auto next = [&state](uint32_t below) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are dropped because in a generator of this kind, taken modulo a power of
    // two, they repeat after short periods.
    return (state >> 8) % below;
  };
  for (int round = 0; round < 40; ++round) {
    // Mostly insertions early on, mostly removals late, so that the count
    // passes every growth step both ways.
    const uint32_t removeShare = round < 20 ? 3 : 7;
    for (int change = 0; change < 150; ++change) {
      const std::string name = nameOf(next(700));
      if (next(10) < removeShare) {
        // map::erase returns how many keys it removed, 1 or 0, which is the answer Remove must
        // agree with.
        EXPECT_EQ(manager.Remove(name.c_str()), present.erase(name) == 1) << name;
      } else {
        const auto width = static_cast<int16_t>(1 + next(4000));
        manager.Insert(Entry(name, width));
        present[name] = width;
      }
    }
    // Rounds 4, 13, 22 and 31 also force a table of 7 to 206 buckets, sizes that the growth rule
    // itself would not pick.
    if (round % 9 == 4) manager.Rehash(static_cast<int32_t>(7 + next(200)));
    check(round);
  }
  // Without buckets nothing is found; with them again all is.
  manager.Insert(Entry("d\\kept.paa"));
  present["d\\kept.paa"] = 64;
  // Entries are kept while the bucket table is empty; they only cannot be reached. The next Rehash
  // has to link each of them again from the stored names.
  manager.Rehash(0);
  EXPECT_EQ(manager.Find("d\\kept.paa"), nullptr);
  manager.Rehash(61);
  // The name added above is outside the 700 asked for, but the count and the walk over all entries
  // include it. The -1 only marks this call in a failure message.
  check(-1);
}

TEST(TextureHeaderManagerTest, AFileWrittenAndReadBackIsIdentical) {
  TextureHeader rich = Entry("data\\rich_co.paa");
  rich.palette.count = 2;
  // Palette, usage class and a second level are given values of their own, so that a field read
  // from the wrong place changes the result.
  rich.palette.entries.Set(0, 0x123456);
  rich.palette.entries.Set(1, 0xABCDEF);
  rich.palette.averagePacked = 0x80102030;
  rich.palette.averageColor[1] = 0.25f;
  rich.palette.maxColor = 0xFFEEDDCC;
  rich.palette.hasMaxColor = 1;
  rich.palette.isAlpha = 1;
  rich.palette.transparentIndex = 1;
  rich.usageClass = 3;
  rich.levels.push_back(rich.levels[0]);
  rich.levels[1].width = 32;
  rich.mipCount = 2;
  const std::string file = FileOf({rich, Entry("data\\plain.paa")});
  EXPECT_EQ(file.substr(0, 4), "0DHT");
  TextureHeaderManager read;
  ASSERT_EQ(AddBytes(read, file), LSOK);
  EXPECT_EQ(read.Count(), 2);
  // Writing what was read must give the same bytes, order included. The field checks below add
  // that the values arrived where they belong, which equal bytes alone would not show.
  EXPECT_EQ(Written(read), file);
  const TextureHeader* const back = read.Find("data\\rich_co.paa");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->palette.entries[1], 0xABCDEFu);
  EXPECT_EQ(back->levels[1].width, 32);
  EXPECT_EQ(back->valid, 1);
}

TEST(TextureHeaderManagerTest, AnEntrysColoursStayAsTheyWereWhenACopyIsChanged) {
  TextureHeader entry = Entry("data\\palette.pac");
  entry.palette.count = 2;
  entry.palette.entries.Set(1, 0x102030);
  // The copy may share its colours with the entry until one of them changes, so each Set on the
  // copy has to leave the entry's colours alone.
  PacPalette copy = entry.palette;
  copy.entries.Set(1, 0xFFFFFF);
  copy.entries.Set(0, 0x0000FF);
  EXPECT_EQ(entry.palette.entries[1], 0x102030u);
  // A colour that was never set reads as zero, and setting that place in the copy must not bring
  // it into being here.
  EXPECT_EQ(entry.palette.entries[0], 0u);
  // Reset empties the copy only; its colours then read as zero while the entry keeps its own.
  copy.entries.Reset();
  EXPECT_EQ(copy.entries[1], 0u);
  EXPECT_EQ(entry.palette.entries[1], 0x102030u);
}

TEST(TextureHeaderManagerTest, DamagedFilesAreRefused) {
  std::string file = FileOf({Entry("a.paa"), Entry("b.paa")});
  {
    TextureHeaderManager manager;
    std::string wrongMagic = file;
    // The magic is the first thing in the file, so nothing is taken from it once that fails.
    wrongMagic[0] = 'X';
    EXPECT_NE(AddBytes(manager, wrongMagic), LSOK);
    EXPECT_EQ(manager.Count(), 0);
  }
  {
    // A count the remaining bytes cannot hold.
    TextureHeaderManager manager;
    std::string huge = file;
    // The count is stored in bytes 8 to 11, lowest byte first. With 0x7F in the first and 0x10 in
    // the last it becomes 0x1000007F, about 268 million entries.
    huge[8] = '\x7F';
    huge[11] = '\x10';
    // The count has to be measured against the bytes left before anything is sized by it, or this
    // file would ask for a huge allocation.
    EXPECT_NE(AddBytes(manager, huge), LSOK);
    EXPECT_EQ(manager.Count(), 0);
  }
  {
    // Cut inside the second entry: the first one stays.
    TextureHeaderManager manager;
    // Entries are added as they are read, so an error does not undo the earlier ones. A caller who
    // needs all or nothing has to clear the manager after a failure.
    EXPECT_NE(AddBytes(manager, file.substr(0, file.size() - 10)), LSOK);
    EXPECT_EQ(manager.Count(), 1);
  }
}

TEST(TextureHeaderManagerTest, MergingKeepsIdenticalEntriesAndDropsDifferingOnes) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  TextureHeaderManager manager;
  ASSERT_EQ(AddBytes(manager, FileOf({Entry("same.paa"), Entry("moved.paa")})), LSOK);
  // Only the file size of "moved.paa" differs, 200 against 100, and that is enough to count as a
  // different header.
  ASSERT_EQ(AddBytes(manager, FileOf({Entry("same.paa"), Entry("moved.paa", 64, 200)})), LSOK);
  EXPECT_NE(manager.Find("same.paa"), nullptr);
  // The older entry goes and the newer is not put in its place, so the name has no header at all
  // after the merge.
  EXPECT_EQ(manager.Find("moved.paa"), nullptr);
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{
                "Texture header \"moved.paa\" already in the manager and new header is different! "
                "Removing header from the manager."});
}

TEST(TextureHeaderManagerTest, APrefixGoesBeforeNamesThatLackIt) {
  TextureHeaderManager manager;
  TextureHeader normal = Entry("rock_no.paa");
  ASSERT_EQ(AddBytes(manager, FileOf({Entry("TEX\\Data\\a.paa"), normal, Entry("")}), true,
                     "TEX\\Data\\"),
            LSOK);
  // This name already begins with the prefix and keeps its capitals, as the exact lookup shows.
  EXPECT_NE(manager.Find("TEX\\Data\\a.paa"), nullptr);  // not prefixed twice
  // A name that receives the prefix is stored in lower case as a whole, the prefix included, which
  // is the form FindTexture needs.
  const TextureHeader* const prefixed = manager.Find("tex\\data\\rock_no.paa");
  ASSERT_NE(prefixed, nullptr);
  EXPECT_EQ(prefixed->usageClass, 3);  // recomputed from the new name
  EXPECT_EQ(prefixed->mustBeInBank, 1);
  EXPECT_NE(manager.Find("tex\\data\\"), nullptr);  // an empty name never has the prefix
}

// A PAA source over bytes that counts how often its file is opened.
class CountingSource final : public TextureSourcePacBase {
 public:
  // Only a reference is kept, so the vector must outlive the source and a temporary must not be
  // passed.
  explicit CountingSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  std::unique_ptr<QIStream> OpenStream() override {
    ++opens;
    // Each call makes a new stream over the same bytes, so a second opening starts from the
    // beginning again.
    return std::make_unique<QIStrStream>(bytes_.data(), static_cast<int32_t>(bytes_.size()));
  }
  int opens = 0;

 private:
  const std::vector<uint8_t>& bytes_;
};

class TextureSourceHeaderTest : public ::testing::Test {
 protected:
  // The global cache outlives the test, and entries left in it would answer for sources in later
  // tests.
  ~TextureSourceHeaderTest() override { TextureHeaders().Clear(true); }
  std::vector<uint8_t> Paa(uint32_t side) {
    texture_builder::SourceImage image;
    image.format = 71;
    image.bitsPerPixel = 16;
    image.width = image.height = side;
    // DXT1 packs a block of 4 x 4 pixels into eight bytes, half a byte for each pixel: a side of
    // 64 needs 64 * 64 / 2 = 2048.
    image.faces = {{std::vector<uint8_t>(side * side / 2, 0x5A)}};
    return texture_builder::WritePaa(image, {});
  }
};

TEST_F(TextureSourceHeaderTest, ASourceAnswersFromTheCacheWithoutOpeningItsFile) {
  const std::vector<uint8_t> file = Paa(64);
  CountingSource scanned(file);
  scanned.SetName("data\\wall_co.paa");
  PacLevelMem levels[10];
  ASSERT_TRUE(scanned.Init(levels, 10));
  // The cache has no entry for this name yet, so the file has to be read. This is the control for
  // the zero expected further down.
  EXPECT_EQ(scanned.opens, 1);
  // The cache says 128: the answer shows where it came from.
  TextureHeader header =
      TextureHeaderManager::HeaderOf(scanned, levels, static_cast<int32_t>(file.size()));
  header.levels[0].width = 128;
  TextureHeaders().Insert(header);
  CountingSource cached(file);
  // The capitals test that a source finds its entry by the lowered name.
  cached.SetName("DATA\\Wall_co.paa");
  PacLevelMem fromCache[10];
  ASSERT_TRUE(cached.Init(fromCache, 10));
  EXPECT_EQ(cached.opens, 0);
  EXPECT_EQ(fromCache[0].width, 128);
  EXPECT_EQ(cached.GetFormat(), PacFormat::DXT1);
  // A name in other case takes the entry's.
  EXPECT_STREQ(cached.GetName().CStr(), "data\\wall_co.paa");
  // Switched off, the file answers again.
  TextureHeaders().SetEnabled(false);
  // A new source is used because the earlier ones already hold their answer and their count of
  // openings.
  CountingSource off(file);
  off.SetName("data\\wall_co.paa");
  PacLevelMem fromFile[10];
  ASSERT_TRUE(off.Init(fromFile, 10));
  TextureHeaders().SetEnabled(true);
  EXPECT_EQ(off.opens, 1);
  EXPECT_EQ(fromFile[0].width, 64);
}

TEST_F(TextureSourceHeaderTest, ASourcesSerializedHeaderIsTheMiddleOfItsEntryAndRestoresIt) {
  const std::vector<uint8_t> file = Paa(64);
  CountingSource scanned(file);
  scanned.SetName("data\\leaf_ca.paa");
  PacLevelMem levels[10];
  ASSERT_TRUE(scanned.Init(levels, 10));
  // A value set by hand, so finding it in the restored source shows that the flags travel with the
  // state.
  scanned.SetFlags(5);
  QOStrStream out;
  SerializeBinStream writing(out);
  scanned.SerializeHeader(writing);
  const std::string state(out.GetData(), out.GetTotal());
  // A headers file of the same source: magic, version, count and the
  // entry's version lie before the state, its levels and file size after.
  const std::string entryFile =
      FileOf({TextureHeaderManager::HeaderOf(scanned, levels, static_cast<int32_t>(file.size()))});
  // Strictly greater, because the levels and the file size still have to follow the state.
  ASSERT_GT(entryFile.size(), 16 + state.size());
  // Byte equality ties the two formats together: a field added to a source's header also changes
  // the layout of the headers file.
  EXPECT_EQ(entryFile.substr(16, state.size()), state);

  CountingSource restored(file);
  QIStrStream in(state.data(), static_cast<int32_t>(state.size()));
  SerializeBinStream reading(in);
  restored.SerializeHeader(reading);
  ASSERT_EQ(reading.GetError(), LSOK);
  // The restored source is usable without a call to Init and without having touched its file.
  EXPECT_EQ(restored.opens, 0);
  EXPECT_STREQ(restored.GetName().CStr(), "data\\leaf_ca.paa");
  EXPECT_EQ(restored.GetFormat(), PacFormat::DXT1);
  EXPECT_EQ(restored.GetMipmapCount(), scanned.GetMipmapCount());
  EXPECT_EQ(restored.GetAverageColor(), scanned.GetAverageColor());
  EXPECT_EQ(restored.GetFlags(), 5);
  EXPECT_TRUE(restored.IsInitialized());
  EXPECT_TRUE(restored.IsPaa());

  // A damaged state (a format past the last) leaves the source as it was.
  std::string damaged = state;
  // Counted from the end: 4 bytes, the name with its closing zero (17 bytes), 2 bytes, and the 4
  // of the format itself, so the format begins 27 bytes before the end. A change to the fields
  // after it has to be followed here.
  const size_t formatAt = state.size() - 4 - (std::strlen("data\\leaf_ca.paa") + 1) - 2 - 4;
  // Only the lowest byte changes, which makes the stored format 99.
  damaged[formatAt] = 99;
  CountingSource untouched(file);
  QIStrStream badIn(damaged.data(), static_cast<int32_t>(damaged.size()));
  SerializeBinStream badReading(badIn);
  untouched.SerializeHeader(badReading);
  EXPECT_NE(badReading.GetError(), LSOK);
  // Other fields come before the format and have been read by the time it is refused, so the
  // source may take values over only once the whole state has proved good.
  EXPECT_FALSE(untouched.IsInitialized());
  EXPECT_EQ(untouched.GetMipmapCount(), 0);
}

TEST_F(TextureSourceHeaderTest, EntriesOutOfTheBanksOrInvalidAreIgnored) {
  const std::vector<uint8_t> file = Paa(32);
  TextureHeader banked = Entry("data\\gone.paa", 128);
  // This entry is tied to the banks, so it is ignored for a file that is in none, even without
  // being marked invalid.
  banked.mustBeInBank = 1;
  TextureHeaders().Insert(banked);
  TextureHeader stale = Entry("data\\stale.paa", 128);
  TextureHeaders().Insert(stale);
  // Neither file is in a bank: the second one counts as changed.
  EXPECT_FALSE(TextureHeaders().CheckFiles());
  EXPECT_EQ(TextureHeaders().Find("data\\stale.paa")->valid, 0);
  for (const char* name : {"data\\gone.paa", "data\\stale.paa"}) {
    CountingSource source(file);
    source.SetName(name);
    PacLevelMem levels[10];
    ASSERT_TRUE(source.Init(levels, 10));
    // One opening each and the file's own width of 32, not the 128 of the entries: an unusable
    // entry makes the source fall back to its file instead of failing.
    EXPECT_EQ(source.opens, 1) << name;
    EXPECT_EQ(levels[0].width, 32) << name;
  }
}

TEST(TextureHeaderFileTest, LoadReportsFilesItCannotUse) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  vorn::test::BankDataFolder data;
  data.WriteFile("good/texHeaders.bin", FileOf({Entry("a.paa")}));
  data.WriteFile("bad/texHeaders.bin", "0DHT\1\0\0\0\xFF\xFF\0\0");
  TextureHeaderManager manager;
  EXPECT_TRUE(manager.Load("good\\texHeaders.bin", true, false, "good\\"));
  // The file stores the bare name "a.paa"; the prefix passed to Load puts the folder before it.
  EXPECT_NE(manager.Find("good\\a.paa"), nullptr);
  EXPECT_FALSE(manager.Load("bad\\texHeaders.bin", true, false, "bad\\"));
  EXPECT_FALSE(manager.Load("none\\texHeaders.bin", true, false, ""));
  // A path that leads out of the data folder is reported in the same words as a file that does not
  // exist.
  EXPECT_FALSE(manager.Load("..\\texHeaders.bin", true, false, ""));
  // The lines come in the order of the calls, and the successful load writes none.
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Failed to load TextureHeaderManager from file "
                                      "\"bad\\texHeaders.bin\" - invalid file structure.",
                                      "Failed to load TextureHeaderManager from file "
                                      "\"none\\texHeaders.bin\" - failed to open the file.",
                                      "Failed to load TextureHeaderManager from file "
                                      "\"..\\texHeaders.bin\" - failed to open the file."}));
  // Without merge the manager starts empty.
  EXPECT_TRUE(manager.Load("good\\texHeaders.bin", false, false, "other\\"));
  // The entry merged earlier under "good\\" is gone, and the same file now appears under the other
  // prefix alone.
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_NE(manager.Find("other\\a.paa"), nullptr);
}

// A file source that counts how often it opens its file through the banks.
class CountingBankSource final : public TextureSourcePacBase {
 public:
  // The name is set at once, so the source can be asked right after construction.
  explicit CountingBankSource(const char* name) { SetName(name); }
  std::unique_ptr<QIStream> OpenStream() override {
    ++opens;
    // The real opening is left to an ordinary file source of the same name, so only the counting
    // differs from normal use.
    TextureSourcePac file;
    file.SetName(GetName());
    return file.OpenStream();
  }
  int opens = 0;
};

TEST(SampleTextureHeadersTest, TheSampleBanksHeadersAnswerWithoutOpeningTheTexture) {
  std::ifstream in(std::string(VORN_SAMPLE_FOLDER) + "/addons/structures.pbo", std::ios::binary);
  ASSERT_TRUE(in) << "the sample bank is built with the tests";
  // The bank is binary, so it is read byte by byte through stream buffer iterators, which skip no
  // white space as formatted reading would.
  const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  vorn::test::BankDataFolder data;
  data.WriteFile("structures.pbo", image);
  const Ref<QFBank> bank = data.Open("structures");
  ASSERT_STREQ(bank->GetPrefix().CStr(), "structures\\");
  // The bank must be registered before the headers are loaded, because Load and the sources find
  // their files through the registered banks.
  AddBank(bank.Get());
  TextureHeaderManager& headers = TextureHeaders();
  ASSERT_TRUE(headers.Load("structures\\data\\texHeaders.bin", true, true, "structures\\data\\"));
  // True means that no entry was found changed against the files in the bank, so the cache may
  // answer for them.
  EXPECT_TRUE(headers.CheckFiles());
  // A lower bound, not an exact number, so textures can be added to the sample without a change
  // here.
  EXPECT_GE(headers.Count(), 30);
  struct Answer {
    int opens;
    PacFormat format;
    int mips;
    int16_t width;
    int16_t height;
  };
  // Each question gets a new source, so its count starts at zero. The answer holds copies, since
  // the source and its levels end with the call.
  auto ask = [](const char* name) {
    CountingBankSource source(name);
    PacLevelMem levels[10];
    // EXPECT and not ASSERT, because ASSERT leaves with a bare return, which a lambda that returns
    // a value cannot have.
    EXPECT_TRUE(source.Init(levels, 10)) << name;
    return Answer{source.opens, source.GetFormat(), source.GetMipmapCount(), levels[0].width,
                  levels[0].height};
  };
  // The crate's LZO-packed DXT1, 128 x 64 down to 8 x 4.
  const Answer cached = ask("structures\\data\\crate_co.paa");
  EXPECT_EQ(cached.opens, 0);
  EXPECT_EQ(cached.format, PacFormat::DXT1);
  EXPECT_EQ(cached.width, 128);
  EXPECT_EQ(cached.height, 64);
  // 128 x 64, 64 x 32, 32 x 16, 16 x 8 and 8 x 4 make five levels.
  EXPECT_EQ(cached.mips, 5);
  // Off (the server's "noTexHeaders"), the file gives the same answer.
  headers.SetEnabled(false);
  const Answer read = ask("structures\\data\\crate_co.paa");
  headers.SetEnabled(true);
  // Empties the shared cache for later tests and also means that the last question below is
  // answered from the file.
  headers.Clear(true);
  EXPECT_EQ(read.opens, 1);
  // Entry and file must agree in each field, or a texture would change its size or format with the
  // cache switched on or off.
  EXPECT_EQ(read.format, cached.format);
  EXPECT_EQ(read.width, cached.width);
  EXPECT_EQ(read.height, cached.height);
  EXPECT_EQ(read.mips, cached.mips);
  EXPECT_EQ(ask("structures\\data\\water_ca.paa").format, PacFormat::DXT5);
}

}  // namespace
