// The main menu's character list: its file read with damaged records
// skipped by their end offsets, its caps on bad offsets and counts, its
// save and read-back, the update of the current character and the menu
// figure's index check.

#include "missions/menu_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A record that stores its identifier as a length and bytes; the identifier
// "bad" counts as damaged.
class NamedRecord final : public MenuCharacterRecord {
 public:
  // The length is checked before the resize: a negative one would turn into a huge size in the
  // cast, and one beyond Remaining would read past the data. The name "bad" is refused only after
  // its bytes are taken in, so it stands for a record whose content, not its layout, is wrong.
  bool Load(MenuDataReader& in, int32_t version) override {
    int32_t length = 0;
    if (version != 2 || !in.ReadInt32(length) || length < 0 || static_cast<size_t>(length) > in.Remaining())
      return false;
    identifier_.resize(static_cast<size_t>(length));
    in.ReadBytes(identifier_.data(), identifier_.size());
    return identifier_ != "bad";
  }
  void Save(std::vector<uint8_t>& out) const override {
    AppendInt32(out, static_cast<int32_t>(identifier_.size()));
    out.insert(out.end(), identifier_.begin(), identifier_.end());
  }
  std::string Identifier() const override { return identifier_; }
  void Fill(const MenuCharacterUpdate& update) override {
    identifier_ = update.identifier;
    ++fills;
  }
  // Returns null even on a real call, so the result can't tell a refused index from a record that
  // was reached; the counter can.
  Entity* CreatePerson() override {
    ++created;
    return nullptr;
  }

  int fills = 0;
  int created = 0;

 private:
  std::string identifier_;
};

class NamedRecords final : public MenuCharacterRecords {
 public:
  std::unique_ptr<MenuCharacterRecord> Create(const std::string&) override {
    return std::make_unique<NamedRecord>();
  }
};

// Stands in for the file on disk. Unset bytes mean that there is no file, which differs from a
// file with no bytes; Write replaces the whole content, and the reads counter shows whether a
// second Load went back to the file.
class MemoryFile final : public MenuDataFile {
 public:
  std::optional<std::vector<uint8_t>> Read() override {
    ++reads;
    return bytes;
  }
  bool Write(const std::vector<uint8_t>& written) override {
    bytes = written;
    return true;
  }
  std::optional<std::vector<uint8_t>> bytes;
  int reads = 0;
};

// A file of version 2 with the records' identifiers; each end offset is
// given or, when -2, the true one.
std::vector<uint8_t> File(int32_t lastPlayed, const std::vector<std::string>& names,
                          std::vector<int32_t> ends = {}, std::optional<int32_t> count = {}) {
  std::vector<uint8_t> out;
  AppendInt32(out, 2);
  AppendInt32(out, lastPlayed);
  // The count is stored apart from the names written, so a case can claim a million records, or
  // minus five, over a single real one.
  AppendInt32(out, count.value_or(static_cast<int32_t>(names.size())));
  // Each record is its end offset, the length of its name and the name. Offsets count from the
  // start of the file: after the 12 header bytes, "anna" takes 12 to 23 and its end is 24; a
  // following "bad" starts at 24 and ends at 35.
  for (size_t i = 0; i < names.size(); ++i) {
    // The end is known only once the name is appended, so a zero holds its place and is
    // overwritten below.
    const size_t placeholder = out.size();
    AppendInt32(out, 0);
    AppendInt32(out, static_cast<int32_t>(names[i].size()));
    out.insert(out.end(), names[i].begin(), names[i].end());
    // The marker for the true end is -2 because -1 has to stay usable as a stored, wrong end.
    // Records past the end of the given list get true ends too.
    const int32_t end = i < ends.size() && ends[i] != -2 ? ends[i] : static_cast<int32_t>(out.size());
    std::vector<uint8_t> patch;
    AppendInt32(patch, end);
    std::copy(patch.begin(), patch.end(), out.begin() + static_cast<std::ptrdiff_t>(placeholder));
  }
  return out;
}

std::vector<std::string> Names(const MenuData& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.Record(i).Identifier());
  return names;
}

class MenuDataTest : public ::testing::Test {
 protected:
  // The factory is installed for the whole process, so the one found here is kept and put back.
  // The destructor body runs before the members go, so no pointer to a destroyed records_ stays
  // installed.
  MenuDataTest() : previous_(InstallMenuCharacterRecords(&records_)) {}
  ~MenuDataTest() override { InstallMenuCharacterRecords(previous_); }

  // The raw pointer is taken before the move, since the list then owns the file. Each call
  // replaces the list, so a reference or file_ kept from an earlier call must not be used
  // afterwards.
  MenuData& List(std::optional<std::vector<uint8_t>> bytes) {
    auto file = std::make_unique<MemoryFile>();
    file->bytes = std::move(bytes);
    file_ = file.get();
    list_ = std::make_unique<MenuData>(std::move(file));
    return *list_;
  }

  NamedRecords records_;
  MenuCharacterRecords* previous_;
  MemoryFile* file_ = nullptr;
  std::unique_ptr<MenuData> list_;
  const ReportLinesWhileSilenced reported_;
};

// "bad" fails to load, and its end offset still leads to "carl". The stored last played index 2
// pointed at the third record; with two left it is brought down to 1, the last one.
TEST_F(MenuDataTest, ADamagedRecordIsSkippedByItsEndAndLastPlayedIsClamped) {
  MenuData& list = List(File(2, {"anna", "bad", "carl"}));
  list.Load(true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"anna", "carl"}));
  EXPECT_EQ(list.LastPlayed(), 1);
  // Loaded once only.
  file_->bytes = File(0, {"dora"});
  list.Load(true);
  EXPECT_EQ(file_->reads, 1);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(MenuDataTest, NothingIsReadWithoutTheMenuOrFromAnotherVersion) {
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> bytes;
    bool menuEnabled;
  };
  std::vector<uint8_t> version3 = File(0, {"anna"});
  // The version's low byte comes first, so changing this one byte turns 2 into 3.
  version3[0] = 3;
  const Case cases[] = {
      {"no character menu", File(0, {"anna"}), false},
      {"version 3", version3, true},
      {"no file", std::nullopt, true},
      {"three bytes", std::vector<uint8_t>{2, 0, 0}, true},
      {"empty list", File(0, {}), true},
  };
  for (const Case& c : cases) {
    MenuData& list = List(c.bytes);
    list.Load(c.menuEnabled);
    // Loaded tells that Load has run, not that a list was found: it is true even with the menu off
    // or the file absent.
    EXPECT_TRUE(list.Loaded()) << c.what;
    EXPECT_EQ(list.Count(), 0) << c.what;
    EXPECT_EQ(list.LastPlayed(), -1) << c.what;
  }
}

TEST_F(MenuDataTest, EndOffsetsOutsideTheFileAndImpossibleCountsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> kept;
    const char* line;
  };
  // The first record ends at 24, so an end of 20 for the second points back before its own start.
  // Without a usable end the start of the next record is unknown, so "carl" is lost as well, while
  // "anna" stays.
  const Case cases[] = {
      {"end before the record", File(0, {"anna", "bert", "carl"}, {-2, 20}), {"anna"}, "record 1 does not end"},
      {"end past the file", File(0, {"anna", "bert"}, {-2, 100000}), {"anna"}, "record 1 does not end"},
      {"negative end", File(0, {"anna"}, {-1}), {}, "record 0 does not end"},
      {"count above the file", File(0, {"anna"}, {}, 1000000), {}, "cannot fit"},
      {"negative count", File(0, {"anna"}, {}, -5), {}, "cannot fit"},
  };
  for (const Case& c : cases) {
    const RecordingFrameFunctions recorded;
    MenuData& list = List(c.bytes);
    list.Load(true);
    EXPECT_EQ(Names(list), c.kept) << c.what;
    EXPECT_TRUE(recorded.Contains(Slot::LstF, c.line)) << c.what;
    // One line for each file: reading stops at the first bad offset instead of reporting the
    // records after it.
    EXPECT_EQ(recorded.Texts(Slot::LstF).size(), 1u) << c.what;
  }
}

TEST_F(MenuDataTest, ASavedListReadsBackTheSame) {
  MenuData& list = List(std::nullopt);
  list.Load(true);
  // The second "anna" finds the record already there, so the list keeps two records and last
  // played goes back to index 0.
  for (const char* name : {"anna", "bert", "anna"}) list.UpdateCharacter({name, "", nullptr, 0, 0});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"anna", "bert"}));
  EXPECT_EQ(list.LastPlayed(), 0);
  ASSERT_TRUE(list.Save());
  // The bytes must equal those of the helper with its true ends, so Save has to write each end as
  // an offset from the start of the file.
  EXPECT_EQ(*file_->bytes, File(0, {"anna", "bert"}));

  MenuData again(std::make_unique<MemoryFile>(*file_));
  again.Load(true);
  EXPECT_EQ(Names(again), (std::vector<std::string>{"anna", "bert"}));
  EXPECT_EQ(again.LastPlayed(), 0);
}

TEST_F(MenuDataTest, UpdatingOneCharacterTwiceKeepsOneRecordLastPlayed) {
  MenuData& list = List(File(0, {"anna", "bert"}));
  list.Load(true);
  list.UpdateCharacter({"carl", "", nullptr, 0, 0});
  list.UpdateCharacter({"carl", "", nullptr, 1, 2});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"anna", "bert", "carl"}));
  EXPECT_EQ(list.LastPlayed(), 2);
  // The second update filled the same record again instead of adding another.
  EXPECT_EQ(static_cast<const NamedRecord&>(list.Record(2)).fills, 2);
  // Identifiers compare with case.
  list.UpdateCharacter({"Anna", "", nullptr, 0, 0});
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(MenuDataTest, AMenuFigureOutsideTheListTouchesNothing) {
  MenuData& list = List(File(0, {"anna"}));
  list.Load(true);
  // With one record only index 0 is valid; 1 is the first index past the end.
  for (const int32_t index : {-1, 1, 1000}) EXPECT_EQ(list.CreateCharacterPerson(index), nullptr);
  EXPECT_EQ(static_cast<const NamedRecord&>(list.Record(0)).created, 0);
  list.CreateCharacterPerson(0);
  EXPECT_EQ(static_cast<const NamedRecord&>(list.Record(0)).created, 1);
  // Clear takes back the loaded state together with the records.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Loaded());
}

}  // namespace
