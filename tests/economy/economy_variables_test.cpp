/*
 * Fills a table of named variables in two ways, entry by entry through Insert and from a packed
 * stream through Read, and looks the entries up again by name. The helpers build single entries,
 * whose ownership passes to the table, and streams made of a raw count followed by name and value
 * pairs. The checks cover how the slots grow, that names match whatever their case, which kinds of
 * value are kept, and that a malformed stream makes Read fail.
 */
#include "economy/economy_variables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/value_pack.h"

namespace {

std::unique_ptr<EconomyVariable> IntEntry(int32_t value) {
  auto entry = std::make_unique<EconomyVariable>();
  // The kind has to go with the field that is filled: GetInt answers from intValue only for an
  // integer entry and otherwise returns the caller's default.
  entry->kind = EconomyVariable::kInt;
  entry->intValue = value;
  return entry;
}

std::unique_ptr<EconomyVariable> FloatEntry(float value) {
  auto entry = std::make_unique<EconomyVariable>();
  entry->kind = EconomyVariable::kFloat;
  entry->floatValue = value;
  return entry;
}

// A stream of count entries named V0, V1, ... with integer values.
std::vector<uint8_t> IntStream(int32_t count) {
  ValuePackWriter writer;
  // The count goes in raw, unlike the packed names and values that follow it, because Read expects
  // it in that form.
  writer.WriteRawInt32(count);
  for (int32_t i = 0; i < count; ++i) {
    writer.WriteString("V" + std::to_string(i));
    writer.WriteInt(i * 1000);
  }
  return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
}

TEST(EconomyVariablesTest, TableSizingAndKeysFollowTheirRules) {
  struct Case {
    const char* what;
    std::function<void(EconomyVariables&)> fill;
    uint32_t capacity;
    uint32_t used;
  };
  const std::vector<Case> cases = {
      {"first insert allocates 8 slots",
       [](auto& t) { EXPECT_TRUE(t.Insert("A", IntEntry(1))); }, 8, 1},
      {"a name differing only in case is refused",
       [](auto& t) {
         EXPECT_TRUE(t.Insert("QueueTimeSameServer", IntEntry(1)));
         // The refused insert leaves the first entry as it was, so the lookup below gives 1, not
         // 2, and one slot stays used.
         EXPECT_FALSE(t.Insert("queuetimesameSERVER", IntEntry(2)));
         EXPECT_EQ(t.GetInt("QUEUETIMESAMESERVER", -1), 1);
       },
       8, 1},
      {"capacity 4 with 2 used grows to 8",
       [](auto& t) {
         const std::vector<uint8_t> two = IntStream(2);
         ValuePackReader reader(two.data(), two.size());
         ASSERT_TRUE(t.Read(reader));
         // Two entries read from a stream take 4 slots, so the table is already half full and the
         // next insert has to double it.
         ASSERT_EQ(t.Capacity(), 4u);
         EXPECT_TRUE(t.Insert("Third", IntEntry(3)));
       },
       8, 3},
      {"a read of 5 entries sizes 16",
       [](auto& t) {
         // Five entries would fill 8 slots beyond half, so the read goes straight to 16.
         const std::vector<uint8_t> five = IntStream(5);
         ValuePackReader reader(five.data(), five.size());
         ASSERT_TRUE(t.Read(reader));
       },
       16, 5},
      {"four inserts into 8 slots grow to 16",
       [](auto& t) {
         // The names a to d fill half of the 8 slots; e is the insert that doubles them.
         for (const char* name : {"a", "b", "c", "d", "e"}) EXPECT_TRUE(t.Insert(name, IntEntry(0)));
       },
       16, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EconomyVariables table;
    c.fill(table);
    EXPECT_EQ(table.Capacity(), c.capacity);
    EXPECT_EQ(table.Used(), c.used);
  }
}

TEST(EconomyVariablesTest, ManyNamesAreAllFoundAfterGrowing) {
  EconomyVariables table;
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(table.Insert("Name" + std::to_string(i), IntEntry(i)));
  // Looking up in capitals what was inserted in mixed case also shows that growing kept each entry
  // reachable under its case-blind key.
  for (int i = 0; i < 500; ++i) EXPECT_EQ(table.GetInt("NAME" + std::to_string(i), -1), i);
  EXPECT_EQ(table.Find("Name500"), nullptr);
  // A cleared table can be used again at once and accepts a name it held before. Destroy also
  // gives up the slots, and a lookup with a capacity of 0 must still answer null.
  table.Clear();
  EXPECT_EQ(table.Find("Name1"), nullptr);
  EXPECT_TRUE(table.Insert("Name1", IntEntry(7)));
  EXPECT_EQ(table.GetInt("name1", -1), 7);
  table.Destroy();
  EXPECT_EQ(table.Capacity(), 0u);
  EXPECT_EQ(table.Find("Name1"), nullptr);
}

TEST(EconomyVariablesTest, ReadGivesEachKindAndGetIntOnlyIntegers) {
  ValuePackWriter writer;
  writer.WriteRawInt32(4);
  writer.WriteString("QueueTimeSameServer");
  writer.WriteInt(90);
  writer.WriteString("Ratio");
  writer.WriteFloat(2.5f);
  // A string value: its header, then the complete string.
  writer.WriteString("Mode");
  const uint8_t header = 0xA4;
  ASSERT_TRUE(writer.Buffer().Put(&header, 1));
  writer.WriteString("hard");
  writer.WriteString("Flag");
  writer.WriteBool(true);
  EconomyVariables table;
  ValuePackReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(table.Read(reader));
  EXPECT_EQ(table.GetInt("queuetimesameserver", -1), 90);
  // The float is not converted: the default comes back, not 2.
  EXPECT_EQ(table.GetInt("Ratio", -1), -1);
  ASSERT_NE(table.Find("Ratio"), nullptr);
  EXPECT_EQ(table.Find("Ratio")->floatValue, 2.5f);
  ASSERT_NE(table.Find("mode"), nullptr);
  EXPECT_EQ(table.Find("mode")->kind, EconomyVariable::kString);
  EXPECT_EQ(table.Find("mode")->text, "hard");
  // A boolean is read past but not stored. It still counts among the four entries, and nothing
  // remaining below shows that its value was consumed.
  EXPECT_EQ(table.Find("Flag"), nullptr);
  EXPECT_EQ(reader.Remaining(), 0u);

  EconomyVariables floats;
  ASSERT_TRUE(floats.Insert("F", FloatEntry(1.0f)));
  EXPECT_EQ(floats.GetInt("F", 42), 42);
}

TEST(EconomyVariablesTest, MalformedStreamsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"no count", {1, 0}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 0xA1, 'a', 0x01}},
      {"count above half the bytes", {0x00, 0x00, 0x00, 0x40, 0xA1, 'a', 0x01}},
      {"cut value", {0x01, 0, 0, 0, 0xA1, 'a', 0xD2, 1}},
      {"cut string value", {0x01, 0, 0, 0, 0xA1, 'a', 0xA3, 0xA3, 'x'}},
      {"container value", {0x01, 0, 0, 0, 0xA1, 'a', 0x81, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EconomyVariables table;
    ValuePackReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(table.Read(reader));
    // Where a case gets as far as a name, that name is a, so this shows that the entry that broke
    // off was not left in the table.
    EXPECT_EQ(table.Find("a"), nullptr);
  }
}

}  // namespace
