// Script values as message bytes: the bytes each kind of value becomes, what
// reads back, and the values the writer refuses.

#include "bindings/commands/handlers/value_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_links.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_data_core.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace vorn::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Script values are written to bytes, compared with bytes built by hand, and read back. The small
// builders append integers lowest byte first, floats as they lie in memory and names behind their
// length. The fixture wraps the two transfer calls so that a failed write, or bytes left over
// after a read, fails the test. It installs its own table of value types for each test and puts
// the earlier table back afterwards. Simple values start with a negative tag, objects and sides
// with the length and text of their type name.
void Int32(Bytes& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}
// Copies the float's own memory, so the result has the same byte order as Int32 only on a
// little-endian machine.
void Float(Bytes& out, float value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  out.insert(out.end(), raw, raw + 4);
}
// The length counts characters without a terminating zero: "SIDE" becomes 4, 0, 0, 0 and then four
// letters.
void Name(Bytes& out, const std::string& name) {
  Int32(out, static_cast<int32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

class ScriptObjectStandIn final : public ScriptObject {
 public:
  RString GetDebugName() const override { return "gone"; }
  ScriptNetworkId GetNetworkId() const override { return {2, 77}; }
};

class ValueTransferTest : public GameCommandsTest {
 protected:
  // The table is installed twice. Only the first call's result is kept, so previousTypes_ is the
  // table from before the test; the second call makes types_ current whatever InstallValueTransfer
  // put in place.
  void SetUp() override {
    previousTypes_ = InstallScriptValueTypes(&types_);
    InstallValueTransfer();
    InstallScriptValueTypes(&types_);
  }
  // The earlier table must return before types_ is destroyed with the fixture, or the installed
  // pointer would outlive it. The loader is cleared rather than restored.
  void TearDown() override {
    InstallScriptValueTypes(previousTypes_);
    InstallScriptArchivedValueLoader(nullptr);
    GameCommandsTest::TearDown();
  }

  static Bytes Encode(const GameValue& value) {
    Bytes out;
    EXPECT_TRUE(SerializeGameValueForTransfer(value, out));
    return out;
  }
  // The reader moves position and counts remaining down, so a successful read must end at exactly
  // zero. No sender is given and the two trailing flags keep their defaults. After an expected
  // refusal the leftover is not checked.
  static GameValue Decode(const Bytes& bytes, bool expectRead = true) {
    GameValue value;
    const uint8_t* position = bytes.data();
    size_t remaining = bytes.size();
    EXPECT_EQ(DeserializeGameValueForTransfer(value, position, remaining, nullptr), expectRead);
    if (expectRead) {
      EXPECT_EQ(remaining, 0u);
    }
    return value;
  }

  InterpreterScriptValueTypes types_;
  ReportLogOpen open_;
  RecordingFrameFunctions log_;

 private:
  const ScriptValueTypeTable* previousTypes_ = nullptr;
};

TEST_F(ValueTransferTest, SimpleValuesHaveTheirFixedBytesAndReadBack) {
  Bytes number;
  Int32(number, -3);
  Float(number, 1.5f);
  Bytes truth;
  Int32(truth, -4);
  truth.push_back(1);
  Bytes empty;
  Int32(empty, -6);
  empty.push_back(0);
  // An array is its tag, the element count and then each element as a whole value with its own
  // tag: [1, 2] takes 4 + 4 + 2 * 8 = 24 bytes.
  Bytes pair;
  Int32(pair, -5);
  Int32(pair, 2);
  for (const float element : {1.0f, 2.0f}) {
    Int32(pair, -3);
    Float(pair, element);
  }
  Bytes nil;
  Int32(nil, -8);
  nil.push_back(1);
  const struct {
    const char* text;
    const Bytes& bytes;
    const char* readBack;
  } cases[] = {
      {"1.5", number, "1.5"},
      {"true", truth, "true"},
      {"\"\"", empty, "\"\""},
      {"[1, 2]", pair, "[1,2]"},
      {"nil", nil, "any"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const GameValue value = Run(c.text);
    EXPECT_EQ(Encode(value), c.bytes);
    // Reads the hand-built bytes rather than the output of Encode, so a fault in writing cannot
    // hide one in reading.
    const GameValue back = Decode(c.bytes);
    EXPECT_EQ(std::string(back.GetText().CStr()), c.readBack);
  }
  // The network's own reader takes the nil too.
  ScriptValue model;
  ASSERT_TRUE(ReadScriptValueFromBuffer(model, nil.data(), nil.size()));
  EXPECT_EQ(model.kind, ScriptValueKind::Nil);
}

TEST_F(ValueTransferTest, NothingOrAnyThenOneReadsAsTheNilOfAny) {
  for (const int32_t header : {-7, -8}) {
    Bytes bytes;
    Int32(bytes, header);
    bytes.push_back(1);
    const GameValue value = Decode(bytes);
    EXPECT_TRUE(value.IsNilOrEmpty()) << header;
    EXPECT_TRUE(value.GetType() == GameAny) << header;
  }
}

TEST_F(ValueTransferTest, ADeletedObjectTravelsAsTheNullObject) {
  Ref<ScriptObjectStandIn> object = new ScriptObjectStandIn();
  const GameValue value = GameValueExt(object.Get());
  Bytes live;
  Name(live, "OBJECT");
  // After the name come sixteen bytes: 2 in the first four, four zeros, then 77 in the last eight,
  // lowest byte first.
  Int32(live, 2);
  Int32(live, 0);
  live.insert(live.end(), {77, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Encode(value), live);
  // The value does not keep its object alive. From here on the same value writes sixteen zero
  // bytes after the name.
  object.Free();
  Bytes gone;
  Name(gone, "OBJECT");
  gone.insert(gone.end(), 16, 0);
  EXPECT_EQ(Encode(value), gone);
  const GameValue back = Decode(gone);
  ASSERT_TRUE(back.GetType() == GameObject);
  EXPECT_EQ(static_cast<GameDataObject*>(back.GetData())->GetObject(), nullptr);
}

// A received object's id reaches the installed links with the receiving
// component's context, which the links judge the sender by; what they find
// is the value's object.
TEST_F(ValueTransferTest, AReceivedObjectIsWhatTheLinksFindForItsIdAndSender) {
  // Answers each lookup with one preset object and notes the id and the sender pointer taken from
  // the archive's parameters.
  class RecordingLinks final : public GameObjectLinks {
   public:
    ScriptObject* FindByNetworkId(const ParamArchive& archive, const ScriptNetworkId& id) override {
      asked.push_back(id);
      senders.push_back(archive.GetParam(kArchiveGameStateParam + 1));
      return answer;
    }
    std::vector<ScriptNetworkId> asked;
    std::vector<void*> senders;
    ScriptObject* answer = nullptr;
  } links;
  GameObjectLinks* const previous = InstallGameObjectLinks(&links);
  Ref<ScriptObjectStandIn> object = new ScriptObjectStandIn();
  links.answer = object.Get();
  const Bytes bytes = Encode(GameValueExt(object.Get()));
  ScriptValueSender sender;
  sender.player = 5;
  sender.remote = true;
  GameValue value;
  const uint8_t* position = bytes.data();
  size_t remaining = bytes.size();
  // Both trailing flags are set, which makes the reader refuse archived values, yet an object must
  // still be read.
  const bool read = DeserializeGameValueForTransfer(value, position, remaining, &sender, true, true);
  // The links are local to this test, so the earlier ones return before the first ASSERT, which
  // could leave the test early with a dangling pointer installed.
  InstallGameObjectLinks(previous);
  ASSERT_TRUE(read);
  ASSERT_EQ(links.asked.size(), 1u);
  EXPECT_EQ(links.asked[0], (ScriptNetworkId{2, 77}));
  EXPECT_EQ(links.senders[0], &sender);
  ASSERT_TRUE(value.GetType() == GameObject);
  EXPECT_EQ(static_cast<GameDataObject*>(value.GetData())->GetObject(), object.Get());
}

TEST_F(ValueTransferTest, ASideTravelsAsAnArchiveOfItsSavedForm) {
  const Bytes bytes = Encode(Run("west"));
  Bytes header;
  Name(header, "SIDE");
  ASSERT_GT(bytes.size(), header.size());
  ASSERT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  // No length stands before the archive: it is simply everything after the name, up to the end of
  // the message.
  const std::string archive(bytes.begin() + static_cast<long>(header.size()), bytes.end());
  QIStrStream in(archive.data(), static_cast<int32_t>(archive.size()));
  ParamArchiveLoad load;
  ASSERT_TRUE(load.LoadStream(in, true));
  EXPECT_TRUE(load.Exists("type"));
  EXPECT_TRUE(load.Exists("value"));
  EXPECT_EQ(std::string(Decode(bytes).GetText().CStr()), "WEST");
  // A server or another process never loads archived values.
  GameValue value;
  const uint8_t* position = bytes.data();
  size_t remaining = bytes.size();
  EXPECT_FALSE(DeserializeGameValueForTransfer(value, position, remaining, nullptr, true));
  EXPECT_FALSE(DeserializeGameValueForTransfer(value, position, remaining, nullptr, false, true));
  // Both refused calls share the same position and count, so this shows that neither consumed a
  // byte.
  EXPECT_EQ(remaining, bytes.size());
}

TEST_F(ValueTransferTest, TeamMembersAndArchivesBeforeTheEndAreRefused) {
  Bytes out;
  EXPECT_FALSE(SerializeGameValueForTransfer(GameValue(new GameDataTeamMember(nullptr)), out));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Transfer of AI structures is not supported"));
  // Cleared so that the emptiness check below speaks of the array alone.
  out.clear();
  // An archive runs to the end of the message, so the 1 after west could not be found again. The
  // refusal must also leave no array header behind.
  EXPECT_FALSE(SerializeGameValueForTransfer(Run("[west, 1]"), out));
  EXPECT_TRUE(out.empty());
  // Last, the archive can be read back.
  const GameValue back = Decode(Encode(Run("[1, west]")));
  EXPECT_EQ(std::string(back.GetText().CStr()), "[1,WEST]");
}

}  // namespace
}  // namespace vorn::test
