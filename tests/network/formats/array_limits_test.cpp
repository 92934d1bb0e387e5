// Array counts from the wire are checked against the bytes left before
// anything is allocated.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/memory/global_allocator.h"
#include "network/formats/network_value_codec.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::CapturedReports;
using vorn::test::Holder;
using T = NetworkDataType;
using M = NetworkCompression;

// Whatever the decode does, the number of live heap blocks it leaves.
int64_t BlocksAllocatedBy(const std::function<void()>& work) {
  // The result is a difference, so it turns negative when the work frees more blocks than it
  // leaves behind.
  const int64_t before = MemAllocatedBlocks();
  work();
  return MemAllocatedBlocks() - before;
}

// Each row starts from a count that the bytes after it cannot satisfy. Large counts come as groups
// of seven bits, lowest first: FF FF FF FF 07 gives 2147483647, and 80 80 80 80 08 sets only the
// top bit, which reads as -2147483648. The BoolArray row claims 17 bits, which need three bytes,
// and two follow.
TEST(ArrayCounts, ACountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
  struct Case {
    T type;
    M method;
    Bytes bytes;
    // Kept as text because it is pasted into the expected report line.
    const char* count;
    int64_t keptBlocks = 0;  // blocks of the elements that were accepted
  };
  const Case cases[] = {
      {T::IntArray, M::Compact, {0x04, 0x02, 0x02, 0x02}, "4"},
      {T::RawData, M::None, {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01}, "2147483647"},
      {T::FloatArray, M::UnitByte, {0x80, 0x80, 0x80, 0x80, 0x08}, "-2147483648"},
      {T::Block16Array,
       M::None,
       {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00},
       "2"},
      {T::RefArray, M::None, {0x02, 0x00, 0x00, 0x00}, "2"},
      {T::Sentence, M::None, {0x03, 0x00, 0x00, 0x00, 0x00, 0x00}, "3"},
      {T::LocalizedStringArray, M::None, {0x02, 0x00, 0x00, 0x00}, "2"},
      {T::BoolArray, M::None, {0x11, 0x00, 0x00}, "17"},
      {T::StringBArray, M::None, {0xFF, 0xFF, 0xFF, 0x7F}, "268435455"},
      {T::TransferAmmoInfoArray, M::None, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "2147483647"},
      {T::SynchronizedVariables, M::None, {0x02, 0x01}, "2"},
      {T::Variables, M::None, {0x00, 0x00, 0x02, 0x01}, "2"},
      {T::NetworkInputMessageData, M::None, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "2147483647"},
      // An entry whose button list claims more elements than bytes follow.
      {T::NetworkInputMessageData, M::None, {0x00, 0x01, 0x05, 0x04, 0x05, 0x00}, "5", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NetworkDataTypeName(c.type));
    // Declared inside the loop so that each row is compared with its own report lines only.
    CapturedReports reports;
    // The holder allocates its storage before the measurement starts, so its blocks are not
    // charged to the decode.
    NetworkFormatValue value = Holder(c.type, c.method);
    const NetworkValueContext context{"NetworkMessageTest", "items"};
    // Starts as true so that the check below passes only if the read really returned false.
    bool ok = true;
    const int64_t blocks = BlocksAllocatedBy([&] {
      NetworkMessageReader reader(c.bytes.data(), static_cast<int>(c.bytes.size()));
      ok = NetworkReadValue(reader, c.type, c.method, value.Storage(), context);
    });
    EXPECT_FALSE(ok);
    // Not zero only in the last row: there the outer count of one entry was accepted and its
    // storage stays, although the list inside the entry is refused.
    EXPECT_EQ(blocks, c.keptBlocks);
    EXPECT_EQ(reports.Lines(),
              std::vector<std::string>{std::string("Unexpected array size (size=") + c.count +
                                       " message NetworkMessageTest, item items)"});
  }
}

// The count of 2147483647 has no bytes behind it. The read must fail before it clears or resizes
// the array, so the element added beforehand is still there with its value.
TEST(ArrayCounts, ARefusedCountLeavesTheArrayUntouched) {
  NetworkFormatValue value = Holder(T::IntArray, M::None);
  value.GetIntArray()->Add(5);
  const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x07};
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  CapturedReports reports;
  EXPECT_FALSE(NetworkReadValue(reader, T::IntArray, M::None, value.Storage(), {}));
  ASSERT_EQ(value.GetIntArray()->Size(), 1);
  EXPECT_EQ((*value.GetIntArray())[0], 5);
}

// The size check asks for eight bytes per string even though a short string takes fewer, so a
// well-formed list can be refused when too little follows it. Anything that writes such a list
// must leave enough bytes after it.
TEST(ArrayCounts, StringListWantsEightBytesPerElement) {
  // Three one-character strings take 6 bytes after the count; 24 are needed.
  Bytes bytes = {0x03, 'a', 0x00, 'b', 0x00, 'c', 0x00};
  {
    CapturedReports reports;
    NetworkFormatValue value = Holder(T::StringList, M::None);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(NetworkReadValue(reader, T::StringList, M::None, value.Storage(), {}));
    EXPECT_EQ(reports.Lines().size(), 1u);
  }
  // Keeps the seven bytes above and pads with 18 zeros, giving exactly the 24 bytes after the
  // count that three elements call for.
  bytes.resize(1 + 24, 0x00);
  NetworkFormatValue value = Holder(T::StringList, M::None);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(NetworkReadValue(reader, T::StringList, M::None, value.Storage(), {}));
  // Storage is untyped, so this cast has to match the data type the holder was made with.
  const auto& list = *static_cast<NetworkStringArray*>(value.Storage());
  ASSERT_EQ(list.Size(), 3);
  EXPECT_STREQ(list[2].CStr(), "c");
}

// The count 3 is followed by 0xFD, which is 11111101 in binary. Taken from the lowest bit up, the
// elements are 1, 0 and 1; the five set bits above them must not add elements or fail the read.
TEST(ArrayCounts, BoolArrayNeedsTheWholeBitBlockAndIgnoresSpareBits) {
  const Bytes bytes = {0x03, 0xFD};
  NetworkFormatValue value = Holder(T::BoolArray, M::None);
  NetworkMessageReader reader(bytes.data(), 2);
  ASSERT_TRUE(NetworkReadValue(reader, T::BoolArray, M::None, value.Storage(), {}));
  const auto& bits = *value.GetBoolArray();
  ASSERT_EQ(bits.Size(), 3);
  EXPECT_TRUE(bits[0]);
  EXPECT_FALSE(bits[1]);
  EXPECT_TRUE(bits[2]);
}

// The same bytes are read twice, first with an empty context and then with one that has a compile
// hook. The expression text arrives without the hook too, but code is compiled only when the
// reader's context supplies it.
TEST(SynchronizedVariables, TheExpressionIsKeptAndCompiledOnlyByAnInstalledHook) {
  NetworkFormatValue sent = Holder(T::SynchronizedVariables, M::None);
  NetworkSynchronizedVariable variable;
  variable.name = "health";
  variable.value = 0.5f;
  variable.expression = "player setDamage 1";
  sent.GetSynchronizedVariables()->Add(variable);
  const vorn::test::Bytes bytes = vorn::test::Encode(sent);

  NetworkFormatValue received = Holder(T::SynchronizedVariables, M::None);
  NetworkMessageReader serverReader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(
      NetworkReadValue(serverReader, T::SynchronizedVariables, M::None, received.Storage(), {}));
  // Used only before the second read, which fills the same array again and may replace the element
  // this refers to.
  const auto& got = (*received.GetSynchronizedVariables())[0];
  EXPECT_STREQ(got.expression.CStr(), "player setDamage 1");
  EXPECT_EQ(got.compiledCode, nullptr);

  // Static, so the lambda below can count without capturing anything. The separate assignment
  // resets it when the test is repeated in one process, as the initialiser runs only once.
  static int compiled = 0;
  compiled = 0;
  NetworkValueContext client;
  client.compileExpression = [](NetworkSynchronizedVariable& v) {
    ++compiled;
    v.flag = true;
  };
  NetworkMessageReader clientReader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(NetworkReadValue(clientReader, T::SynchronizedVariables, M::None, received.Storage(),
                               client));
  EXPECT_EQ(compiled, 1);
  // Entry 0 carrying the hook's flag shows that the second read replaced the earlier contents
  // instead of adding behind them.
  EXPECT_TRUE((*received.GetSynchronizedVariables())[0].flag);
}

}  // namespace
