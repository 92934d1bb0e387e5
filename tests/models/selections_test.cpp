/*
 * Checks index lists with optional weights, the named selections and properties of a level, and
 * the binary record of a named selection. The list tests compare plain values, while the level
 * tests share a fixture of four triangles whose byte offsets and section limits their expected
 * numbers come from. The record tests write one prepared selection to memory, sometimes alter the
 * bytes, and read them back through the same SerializeBin. The version is handed in by the caller
 * on both sides, so a reader must be given the version whose layout the bytes really have.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "models/shape.h"
#include "tests/models/level_builder.h"

namespace {

using models_test::LevelBuilder;
using models_test::Surface;

// Copies into a standard vector, which the test macros can compare and print element by element.
std::vector<int16_t> IndicesOf(const IndexSelection& selection) {
  return std::vector<int16_t>(selection.Indices().begin(), selection.Indices().end());
}

// The vector ends with this call, so the tests count on the selection holding its own copy of the
// indices.
IndexSelection List(std::vector<int16_t> indices) {
  return IndexSelection(indices.data(), static_cast<int32_t>(indices.size()));
}

// A weight of 254 still counts as full, so {255, 254, 255} stores no weights, while a single 253
// makes the selection keep all three. An empty selection has nothing to keep.
TEST(SelectionTest, WeightsAreKeptUnlessEveryMemberHasFullWeight) {
  const struct {
    std::vector<uint8_t> weights;
    bool kept;
  } cases[] = {
      {{255, 254, 255}, false},
      {{255, 253, 255}, true},
      {{0}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::vector<WeightedIndex> entries;
    for (size_t i = 0; i < c.weights.size(); ++i) entries.push_back({static_cast<int16_t>(i * 2), c.weights[i]});
    const Selection selection(entries.data(), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(selection.Size(), static_cast<int32_t>(c.weights.size()));
    // The weight list is either empty or exactly as long as the index list; no length in between
    // is valid.
    EXPECT_EQ(selection.Weights().Size(), c.kept ? static_cast<int32_t>(c.weights.size()) : 0);
    if (c.kept) {
      EXPECT_EQ(selection.WeightAt(0), c.weights[0]);
    }
  }
}

TEST(SelectionTest, InsertKeepsTheListAscendingAndANewEqualIndexGoesLast) {
  const WeightedIndex weighted[] = {{2, 10}, {5, 20}, {9, 30}};
  Selection withWeights(weighted, 3);
  // The 5 already present stays at position 1 with its weight 20, and the new one follows at
  // position 2 with 99. Indices and weights have to shift together, or the 9 would lose its 30.
  withWeights.Insert(5, 99);
  EXPECT_EQ(IndicesOf(withWeights.Indices()), (std::vector<int16_t>{2, 5, 5, 9}));
  EXPECT_EQ(withWeights.WeightAt(1), 20);
  EXPECT_EQ(withWeights.WeightAt(2), 99);
  // One insert before the first element and one after the last. The weights then read 7, 10, 20,
  // 99, 30, 8.
  withWeights.Insert(1, 7);
  withWeights.Insert(12, 8);
  EXPECT_EQ(IndicesOf(withWeights.Indices()), (std::vector<int16_t>{1, 2, 5, 5, 9, 12}));
  EXPECT_EQ(withWeights.WeightAt(0), 7);
  EXPECT_EQ(withWeights.WeightAt(5), 8);

  const int16_t plain[] = {2, 5, 9};
  Selection fullWeight(plain, 3);
  // A selection without stored weights stays that way, even though the weight given here is 1: the
  // index goes in and the weight is dropped.
  fullWeight.Insert(5, 1);
  EXPECT_EQ(IndicesOf(fullWeight.Indices()), (std::vector<int16_t>{2, 5, 5, 9}));
  EXPECT_TRUE(fullWeight.Weights().Empty());

  Selection copy;
  // The copy takes over all six weights, and clearing must empty both lists, since a leftover
  // weight would no longer belong to an index.
  copy.Assign(withWeights);
  EXPECT_EQ(copy.Weights().Size(), 6);
  copy.Clear();
  EXPECT_EQ(copy.Size(), 0);
  EXPECT_TRUE(copy.Weights().Empty());
}

// Duplicates are counted, not merged: {5} does not contain {5, 5}, because the second 5 finds no
// element left. In {3, 8} against {1, 3} the search runs off the end of the list, and the negative
// indices check that the order is a signed one. All the lists here are ascending.
TEST(IndexSelectionTest, ContainsMatchesEveryIndexSoughtWithAnElementOfItsOwn) {
  const struct {
    std::vector<int16_t> list;
    std::vector<int16_t> sought;
    bool contains;
  } cases[] = {
      {{1, 3, 5, 7}, {3, 7}, true},
      {{1, 3, 5, 7}, {3, 4}, false},
      {{1, 3, 5, 7}, {}, true},
      {{}, {}, true},
      {{}, {1}, false},
      {{5}, {5, 5}, false},
      {{5, 5}, {5, 5}, true},
      {{1, 3}, {3, 8}, false},
      {{-4, -2, 0}, {-4, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(List(c.list).Contains(List(c.sought)), c.contains) << c.list.size() << " " << c.sought.size();
  }
  const IndexSelection list = List({4, 8, 8, 15});
  // Of equal indices the first position is returned, so 8 is found at 1 and not at 2.
  EXPECT_EQ(list.Find(8), 1);
  EXPECT_EQ(list.Find(15), 3);
  EXPECT_EQ(list.Find(3), -1);
  // A negative count is taken as an empty list, and the null pointer is not read.
  EXPECT_EQ(IndexSelection(nullptr, -2).Size(), 0);
}

// A level of four triangles in two sections, (0, 1) and (2, 3).
class LevelSelectionsTest : public ::testing::Test {
 protected:
  LevelSelectionsTest() : builder(level) {
    for (int i = 0; i < 6; ++i) builder.Vertex({static_cast<float>(i), 0.0f, 0.0f});
    // Each triangle takes 8 bytes of face data, so the faces start at 0, 8, 16 and 24. Close ends
    // a section over the faces added since the previous one, giving the byte ranges 0 to 16 and 16
    // to 32.
    builder.Face({0, 1, 2});
    builder.Face({1, 2, 3});
    builder.Close(Surface(LoadTexture("selections\\a.paa").Get()));
    builder.Face({2, 3, 4});
    builder.Face({3, 4, 5});
    builder.Close(Surface(LoadTexture("selections\\b.paa").Get()));
  }

  // Makes a selection without points that keeps the faces in the order given, sorted or not.
  NamedSelection Faces(const char* name, std::vector<int16_t> faces) {
    return NamedSelection(name, nullptr, 0, faces.data(), static_cast<int32_t>(faces.size()));
  }

  // Must stay declared before the builder, which is constructed from it: members are initialised
  // in the order of their declaration.
  Shape level;
  LevelBuilder builder;
};

// The alternative is tried only when the first name finds nothing, so "DOOR_1" wins over a proxy
// name that exists as well. An empty or null name counts as not found, and names must match in
// full: "door" does not find "Door_1".
TEST_F(LevelSelectionsTest, NamesAreFoundWithoutRegardToCaseAndAnEmptyNameFindsNothing) {
  level.AddNamedSel(Faces("Door_1", {0}));
  level.AddNamedSel(Faces("proxy:gun.01", {1}));
  const struct {
    const char* name;
    const char* alternative;
    int32_t found;
  } cases[] = {
      {"door_1", nullptr, 0},     {"DOOR_1", "proxy:gun.01", 0}, {"", "Proxy:Gun.01", 1},
      {nullptr, "door_1", 0},     {"window", "door_1", 0},       {"window", nullptr, -1},
      {"door", nullptr, -1},      {"", "", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(level.FindNamedSelAlt(c.name, c.alternative), c.found) << (c.name ? c.name : "(null)");
  }
  EXPECT_EQ(level.FindNamedSel(""), -1);
  EXPECT_EQ(level.FindNamedSel(nullptr), -1);
}

TEST_F(LevelSelectionsTest, SetPropertyReplacesByNameAndStoresBothTextsLowerCase) {
  level.SetProperty("class", "house");
  level.SetProperty("Autocenter", "0");
  // This replaces the value in the entry made first, so the count stays 2 and "autocenter" keeps
  // position 1.
  level.SetProperty("Class", "Vehicle");
  ASSERT_EQ(level.properties.Size(), 2);
  EXPECT_STREQ(level.properties[0].name.CStr(), "class");
  EXPECT_STREQ(level.properties[0].value.CStr(), "vehicle");
  EXPECT_STREQ(level.properties[1].name.CStr(), "autocenter");
  EXPECT_EQ(level.FindProperty("CLASS"), 0);
  EXPECT_EQ(level.FindProperty(RString("autoCenter")), 1);
  EXPECT_EQ(level.FindProperty("lodnoshadow"), -1);
  EXPECT_STREQ(level.GetPropertyValue("class").CStr(), "vehicle");
  // A missing property gives an empty text, so the value alone does not tell that it is missing;
  // FindProperty does, with -1.
  EXPECT_STREQ(level.GetPropertyValue(RString("missing")).CStr(), "");
  // Both texts are interned: equal texts share one block.
  InternedString vehicle("vehicle");
  EXPECT_TRUE(level.properties[0].value == vehicle);
}

TEST_F(LevelSelectionsTest, SectionListsHoldTheSectionsWhoseFacesAreAllSelected) {
  // Offsets follow the order of the selection, 3 * 8 = 24 before 2 * 8 = 16, and the unsorted
  // faces still complete section 1.
  NamedSelection second = Faces("second", {3, 2});
  const AutoArray<int32_t> offsets = second.GetFaceOffsets(level);
  EXPECT_EQ(std::vector<int32_t>(offsets.begin(), offsets.end()), (std::vector<int32_t>{24, 16}));
  second.ComputeSections(level);
  EXPECT_EQ(std::vector<int32_t>(second.Sections().begin(), second.Sections().end()), std::vector<int32_t>{1});

  // Section 0 is left out because face 1 is not selected. Face 40 does not exist: its offset is
  // -1, which must not keep section 1 from matching.
  NamedSelection partial = Faces("partial", {0, 2, 3, 40});
  EXPECT_EQ(partial.GetFaceOffsets(level)[3], -1);
  partial.ComputeSections(level);
  EXPECT_EQ(std::vector<int32_t>(partial.Sections().begin(), partial.Sections().end()), std::vector<int32_t>{1});

  // A section without faces belongs to every selection, also to one without
  // faces.
  ShapeSection empty;
  // Equal begin and end make an empty byte range behind the last face; the section gets index 2.
  empty.begin = empty.end = level.Faces()->ByteLength();
  level.AddSection(empty);
  NamedSelection none = Faces("none", {});
  none.ComputeSections(level);
  EXPECT_EQ(std::vector<int32_t>(none.Sections().begin(), none.Sections().end()), std::vector<int32_t>{2});

  NamedSelection wanted = Faces("wanted", {0, 1, 2, 3});
  wanted.SetNeedsSections(true);
  NamedSelection unwanted = Faces("unwanted", {0, 1});
  NamedSelection faceless = Faces("faceless", {});
  faceless.SetNeedsSections(true);
  level.AddNamedSel(wanted);
  level.AddNamedSel(unwanted);
  level.AddNamedSel(faceless);
  // This pass is stricter than calling ComputeSections directly. "unwanted" covers section 0 but
  // lacks the flag, and "faceless" has the flag but no faces, so both stay empty; "wanted" gets
  // sections 0, 1 and 2.
  level.ComputeSelectionSections();
  EXPECT_EQ(level.namedSelections[0].Sections().Size(), 3);
  EXPECT_EQ(level.namedSelections[1].Sections().Size(), 0);
  EXPECT_EQ(level.namedSelections[2].Sections().Size(), 0);
  // Four face indices of two bytes each.
  EXPECT_EQ(wanted.GetMemoryUsed(), 8);
}

// A selection with weights on its points and faces and a section list.
NamedSelection Weighted(int pointCount) {
  std::vector<WeightedIndex> points;
  for (int i = 0; i < pointCount; ++i) {
    // Point 0 gets weight 100 whatever the count, so a selection with at least one point keeps its
    // weights and the record has some to carry.
    points.push_back({static_cast<int16_t>(i), static_cast<uint8_t>(i % 7 == 0 ? 100 : 255)});
  }
  const int16_t faces[] = {0, 2, 9};
  NamedSelection selection("Component01", points.data(), pointCount, faces, 3);
  // The faces were given without weights, so these go straight into the list, one for each of the
  // three indices to keep both lists equally long.
  selection.Faces().Weights().Add(1);
  selection.Faces().Weights().Add(2);
  selection.Faces().Weights().Add(3);
  selection.Sections().Add(4);
  selection.Sections().Add(6);
  selection.SetNeedsSections(true);
  return selection;
}

// SerializeBin writes here because the stream was made on an output; made on an input, the same
// call reads. The length is passed along because the record contains zero bytes.
std::string Write(NamedSelection& selection, int32_t version) {
  QOStrStream out;
  SerializeBinStream stream(out);
  selection.SerializeBin(stream, version);
  return std::string(out.GetData(), out.Tell());
}

void ExpectEqualSelections(const NamedSelection& a, const NamedSelection& b) {
  EXPECT_STREQ(a.GetName().CStr(), b.GetName().CStr());
  EXPECT_EQ(IndicesOf(a.Points().Indices()), IndicesOf(b.Points().Indices()));
  EXPECT_EQ(std::vector<uint8_t>(a.Weights().begin(), a.Weights().end()),
            std::vector<uint8_t>(b.Weights().begin(), b.Weights().end()));
  EXPECT_EQ(IndicesOf(a.Faces().Indices()), IndicesOf(b.Faces().Indices()));
  EXPECT_EQ(std::vector<uint8_t>(a.Faces().Weights().begin(), a.Faces().Weights().end()),
            std::vector<uint8_t>(b.Faces().Weights().begin(), b.Faces().Weights().end()));
  EXPECT_EQ(std::vector<int32_t>(a.Sections().begin(), a.Sections().end()),
            std::vector<int32_t>(b.Sections().begin(), b.Sections().end()));
  EXPECT_EQ(a.NeedsSections(), b.NeedsSections());
}

TEST(NamedSelectionRecordTest, OldVersionsCarryAnEmptyBlockBeforeTheSectionFlag) {
  NamedSelection selection = Weighted(5);
  const std::string current = Write(selection, 13);
  const std::string old = Write(selection, 12);
  // name, face indices (4 + 6), face weights (4 + 3), then the flag.
  const size_t flagAt = sizeof("Component01") + 10 + 7;
  ASSERT_EQ(old.size(), current.size() + 4);
  EXPECT_EQ(current[flagAt], 1);
  EXPECT_EQ(old.substr(flagAt, 4), std::string(4, '\0'));
  EXPECT_EQ(old[flagAt + 4], 1);
  EXPECT_EQ(old.substr(flagAt + 4), current.substr(flagAt));

  for (const auto& [bytes, version] : {std::pair{current, 13}, std::pair{old, 12}}) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream stream(in);
    NamedSelection read;
    read.SerializeBin(stream, version);
    EXPECT_EQ(stream.GetError(), LSOK) << version;
    // Having read exactly to the end shows that the reader consumed the block in the old version
    // and did not look for one in the new.
    EXPECT_EQ(in.Tell(), bytes.size()) << version;
    ExpectEqualSelections(read, selection);
  }
}

TEST(NamedSelectionRecordTest, AnOldFilesBlockIsSkippedWhateverItHolds) {
  NamedSelection selection = Weighted(3);
  std::string bytes = Write(selection, 13);
  const size_t flagAt = sizeof("Component01") + 10 + 7;
  // A count of 2 and two elements of four bytes, 12 bytes in all. The literal is split because a
  // hex escape takes in all the hex digits that follow it, so "abcdef" would become part of the
  // last zero. The explicit length is needed because the text contains zeros.
  const std::string block("\x02\x00\x00\x00" "abcdefgh", 12);
  bytes.insert(flagAt, block);
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  NamedSelection read;
  read.SerializeBin(stream, 11);
  EXPECT_EQ(stream.GetError(), LSOK);
  ExpectEqualSelections(read, selection);
}

TEST(NamedSelectionRecordTest, LargeBlocksTravelCompressedAndReadBackEqual) {
  // 3000 points make 6000 bytes of indices and 3000 of weights. The reading stream must be given
  // the same LZO setting as the writing one.
  NamedSelection selection = Weighted(3000);
  for (const bool lzo : {false, true}) {
    QOStrStream out;
    {
      SerializeBinStream stream(out);
      stream.SetUseLzo(lzo);
      selection.SerializeBin(stream, 13);
    }
    QIStrStream in(out.GetData(), static_cast<int32_t>(out.Tell()));
    SerializeBinStream stream(in);
    stream.SetUseLzo(lzo);
    NamedSelection read;
    read.SerializeBin(stream, 13);
    EXPECT_EQ(stream.GetError(), LSOK) << lzo;
    ExpectEqualSelections(read, selection);
  }
}

TEST(NamedSelectionRecordTest, ACountBeyondTheDataIsRefusedBeforeAnythingIsAllocated) {
  NamedSelection selection = Weighted(3);
  const std::string bytes = Write(selection, 13);
  // The count of face indices comes directly after the name. The three values cover a negative
  // count, one whose size in bytes overflows 32 bits, and one that is a valid number but asks for
  // far more than the record holds.
  const size_t countAt = sizeof("Component01");
  const int32_t counts[] = {-1, 0x7FFFFFFF, 5000000};
  for (const int32_t count : counts) {
    std::string bad = bytes;
    std::memcpy(bad.data() + countAt, &count, sizeof count);
    QIStrStream in(bad.data(), static_cast<int32_t>(bad.size()));
    SerializeBinStream stream(in);
    NamedSelection read;
    read.SerializeBin(stream, 13);
    EXPECT_NE(stream.GetError(), LSOK) << count;
    EXPECT_EQ(read.Faces().Size(), 0) << count;
  }
  // A record cut short is an error too.
  for (const size_t cut : {size_t{5}, bytes.size() - 1}) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(cut));
    SerializeBinStream stream(in);
    NamedSelection read;
    read.SerializeBin(stream, 13);
    EXPECT_NE(stream.GetError(), LSOK) << cut;
  }
}

}  // namespace
