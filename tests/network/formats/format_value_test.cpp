// The value holder: storage by data type, deep copies, typed access.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/formats/network_format_value.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::CapturedReports;
using T = NetworkDataType;
using M = NetworkCompression;

TEST(FormatValue, EveryTypeWithStorageAllocatesValueInitialised) {
  CapturedReports reports;
  for (int t = 0; t < kNetworkDataTypeCount; ++t) {
    // Skipped because the loop demands storage from each type it visits.
    if (t == static_cast<int>(T::ItemSpec)) continue;
    NetworkFormatValue value(static_cast<T>(t), M::None, false);
    value.Allocate();
    EXPECT_TRUE(value.HasStorage()) << NetworkDataTypeName(static_cast<T>(t));
  }
  // One capture spans the whole loop, so an error from any of the types visited fails here.
  EXPECT_TRUE(reports.Errors().empty());

  NetworkFormatValue integer(T::Integer, M::None, false);
  integer.Allocate();
  EXPECT_EQ(*integer.GetInteger(), 0);
  NetworkFormatValue position(T::Vector, M::None, false);
  position.Allocate();
  EXPECT_EQ(*position.GetVector(), Vector3());
  NetworkFormatValue reference(T::Ref, M::None, false);
  reference.Allocate();
  EXPECT_EQ(*reference.GetRef(), NetworkRef{});
}

// Goes through the untyped Storage pointer, so each cast must name the record that belongs to the
// data type. The copy is checked while the original is alive and again after it is destroyed.
TEST(FormatValue, Reserved24AllocatesCopiesAndDestroys) {
  NetworkFormatValue value(T::Reserved24, M::None, true);
  value.Allocate();
  auto* record = static_cast<NetworkReserved24*>(value.Storage());
  ASSERT_NE(record, nullptr);
  // These defaults are not zero, so they show that the record was properly constructed and not
  // just filled with zero bytes.
  EXPECT_EQ(record->indices[0], -1);
  EXPECT_EQ(record->indices[3], -1);
  EXPECT_EQ(record->scale, 1.0f);
  record->first = "first";
  record->value = 7;

  const NetworkFormatValue copy(value);
  const auto* copied = static_cast<const NetworkReserved24*>(copy.Storage());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, record);
  EXPECT_STREQ(copied->first.CStr(), "first");
  EXPECT_EQ(copied->value, 7);
  EXPECT_TRUE(copy.Diff());

  // This ends the life of the object behind record. The copy's string must still read back, which
  // it could not if the two shared one record.
  value.Destroy();
  EXPECT_FALSE(value.HasStorage());
  EXPECT_STREQ(copied->first.CStr(), "first");
}

// The values are cast straight to the enum, so a number without storage can reach the holder.
// Allocate must then report exactly one error and leave the pointer null, and Destroy must accept
// a holder that has nothing to free.
TEST(FormatValue, TypesWithoutStorageReportAndStayNull) {
  for (const int type : {25, 35, -1}) {
    CapturedReports reports;
    NetworkFormatValue value(static_cast<T>(type), M::None, false);
    value.Allocate();
    EXPECT_FALSE(value.HasStorage()) << type;
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Unsupported type"}) << type;
    value.Destroy();
    EXPECT_FALSE(value.HasStorage());
  }
}

// A mismatch gives null and two error lines. The second line names the type that was asked for,
// Integer, not the Float that is held. Callers have to check the result before they use it.
TEST(FormatValue, AccessorOfAnotherTypeGivesBothReportLinesAndNull) {
  CapturedReports reports;
  NetworkFormatValue value(T::Float, M::None, false);
  value.Allocate();
  EXPECT_EQ(value.GetInteger(), nullptr);
  EXPECT_EQ(reports.Errors(),
            (std::vector<std::string>{"Unexpected type", "Unexpected type: 2 Integer"}));
  // Cleared so that the last check sees only what the matching accessor reports.
  reports.recorder.Clear();
  EXPECT_NE(value.GetFloat(), nullptr);
  EXPECT_TRUE(reports.Errors().empty());
}

// The loop runs one past each end of the accepted range: 18 to 20 give a pointer, 17 and 21 give
// null. The refusal here is a single error line, where GetInteger gives two.
TEST(FormatValue, IntLikeServesOnlyTheNestedMessageTypes) {
  for (int type = 17; type <= 21; ++type) {
    CapturedReports reports;
    NetworkFormatValue value(static_cast<T>(type), M::None, false);
    value.Allocate();
    const bool nested = type >= 18 && type <= 20;
    EXPECT_EQ(value.GetIntLike() != nullptr, nested) << type;
    EXPECT_EQ(reports.Errors(),
              nested ? std::vector<std::string>{} : std::vector<std::string>{"Unexpected type"});
  }
  NetworkFormatValue message(T::OptionalMessage, M::None, false);
  message.Allocate();
  *message.GetIntLike() = 42;
  // The copy is a temporary that lives until the end of this statement, so its pointer is
  // dereferenced in time.
  EXPECT_EQ(*NetworkFormatValue(message).GetIntLike(), 42);
}

// Copying works on the held struct, not on its encoded form, so a string that is never sent still
// comes across. The changes made afterwards go to the copy, and the original must keep its one
// word at 0.5.
TEST(FormatValue, CopyIsDeepAndKeepsTheSentenceExtraString) {
  NetworkFormatValue value(T::Sentence, M::Compact, true);
  value.Allocate();
  value.GetSentence()->words.Add({RString("health"), 0.5f});
  value.GetSentence()->extra = "not sent";

  NetworkFormatValue copy;
  // Copying into a default-made holder also takes over the data type, the compression and the diff
  // flag.
  copy.Copy(value);
  EXPECT_EQ(copy.DataType(), T::Sentence);
  EXPECT_EQ(copy.Compression(), M::Compact);
  EXPECT_TRUE(copy.Diff());
  ASSERT_EQ(copy.GetSentence()->words.Size(), 1);
  EXPECT_STREQ(copy.GetSentence()->extra.CStr(), "not sent");

  copy.GetSentence()->words[0].value = 2.0f;
  copy.GetSentence()->words.Add({RString("shock"), 1.0f});
  EXPECT_EQ(value.GetSentence()->words.Size(), 1);
  EXPECT_EQ(value.GetSentence()->words[0].value, 0.5f);
}

// Here the original is changed after the copy, and one level deeper: clearing the axes inside an
// entry must leave the copy's entry with its one axis. A copy that shared the inner arrays would
// lose it.
TEST(FormatValue, InputDataCopiesHeaderAndEntries) {
  NetworkFormatValue value(T::NetworkInputMessageData, M::None, false);
  value.Allocate();
  value.GetNetworkInputMessageData()->header = 9;
  NetworkInputEntry entry;
  entry.id = 3;
  entry.axes.Add({1, 0.5f});
  value.GetNetworkInputMessageData()->entries.Add(entry);

  NetworkFormatValue copy(value);
  value.GetNetworkInputMessageData()->entries[0].axes.Clear();
  EXPECT_EQ(copy.GetNetworkInputMessageData()->header, 9);
  ASSERT_EQ(copy.GetNetworkInputMessageData()->entries.Size(), 1);
  EXPECT_EQ(copy.GetNetworkInputMessageData()->entries[0].axes.Size(), 1);
}

}  // namespace
