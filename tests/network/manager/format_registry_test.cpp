/*
 * Checks the process-wide table of message formats: one entry per type, readable formats only
 * where a type has one, and bindings from object classes to types that agree with the catalogue.
 * Registration fills the table once and later calls leave it alone, so the fixture can repeat it
 * before each test. Tests that would alter the table, by adding a builder or clearing it, do so
 * inside a death test's child process and report through its exit code. A small two-integer record
 * serves as the format and class for the builder test.
 */
#include "network/manager/format_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"

namespace {

class FormatRegistry : public testing::Test {
 protected:
  void SetUp() override { RegisterFormats(); }
};

TEST_F(FormatRegistry, HoldsOneFormatPerTypeAtIndexEqualToTheType) {
  EXPECT_EQ(RegisteredFormatCount(), 235);
  for (int32_t type = 0; type < 235; ++type) {
    ASSERT_EQ(RegistryEntry(type), NetworkFormatObject(type)) << type;
  }
  // The values just below, just above and far beyond the range all answer null, so a caller can
  // look up an unchecked type number.
  for (const int32_t outside : {-1, 235, 1000}) {
    EXPECT_EQ(RegistryEntry(outside), nullptr);
    EXPECT_EQ(GetRegisteredFormat(outside), nullptr);
  }
  // A second registration changes nothing.
  const NetworkMessageFormat* const chat = GetRegisteredFormat(15);
  // The item count is compared as well as the pointer, because a repeated registration could
  // append the same items to the same format object.
  const int items = chat->NItems();
  RegisterFormats();
  EXPECT_EQ(RegisteredFormatCount(), 235);
  EXPECT_EQ(GetRegisteredFormat(15), chat);
  EXPECT_EQ(chat->NItems(), items);
}

TEST_F(FormatRegistry, AnswersFormatsOnlyForTypesItCanRead) {
  // System messages and described object kinds read; reserved numbers and
  // empty stand-ins do not.
  EXPECT_NE(GetRegisteredFormat(15), nullptr);   // Chat
  EXPECT_NE(GetRegisteredFormat(233), nullptr);  // PublicKey
  EXPECT_NE(GetRegisteredFormat(234), nullptr);  // PublicKeyAck
  EXPECT_NE(GetRegisteredFormat(3), nullptr);    // the container
  for (int32_t type = 0; type < 235; ++type) {
    const NetworkMessageFormat* const format = GetRegisteredFormat(type);
    // Reserved types must answer null, but the reverse is not required: a type that is not
    // reserved may also have no format yet. The builder test looks for such a type.
    if (NetworkMessageCatalogue(type).kind == NetworkMessageKind::Reserved) {
      EXPECT_EQ(format, nullptr) << type;
    }
    // A format that is handed out must have items, so an empty one is never mistaken for a
    // readable one. The container, type 3, is exempt.
    if (format != nullptr && type != 3) {
      EXPECT_GT(format->NItems(), 0) << type;
    }
  }
}

// A record for a type the registration left as an empty stand-in.
NetworkMessageFormat& BuildTwoItems(int32_t, NetworkMessageFormat& format) {
  format.AddItem("first", NetworkDataType::Integer, NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(0).value.Allocate();
  format.AddItem("second", NetworkDataType::Integer, NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(1).value.Allocate();
  return format;
}

// The offsets are the indexes TwoIntsRecord::Field answers to, 0 for first and 1 for second. The
// first name is spelled in a different case from the item that was added.
void ScanTwoItems(NetworkMessageFormat& format) {
  format.SetItemOffset("FIRST", 0);
  format.SetItemOffset("second", 1);
}

// Stays -1 until the builder test finds a type without a format. The record reports this value as
// its own type, so it must be set before one is created.
int32_t twoIntsType = -1;

class TwoIntsRecord final : public NetworkMessage {
 public:
  const char* GetClassName() const override { return "TwoIntsRecord"; }
  int32_t GetNMType() const override { return twoIntsType; }
  // Any index other than 0 and 1 gives null. The order here must match the offsets set in
  // ScanTwoItems.
  void* Field(int32_t index) override {
    return index == 0 ? &first : index == 1 ? static_cast<void*>(&second) : nullptr;
  }
  int32_t first = 0;
  int32_t second = 0;
};

// A builder changes the formats of the whole process, so it runs in a child.
TEST(FormatRegistryDeathTest, ABuilderGivesAStandInTypeItsFormatAndClass) {
  RegisterFormats();
  // The search stops at the first match, as the loop condition fails once twoIntsType is set.
  for (int32_t type = 4; type < 235 && twoIntsType < 0; ++type) {
    if (NetworkMessageCatalogue(type).kind != NetworkMessageKind::Reserved &&
        GetRegisteredFormat(type) == nullptr)
      twoIntsType = type;
  }
  if (twoIntsType < 0) GTEST_SKIP() << "every type is described";
  // Both refusals are checked in the parent, as they must register nothing: 235 is one past the
  // last type, and a null builder is no builder.
  EXPECT_FALSE(RegisterFormatBuilder(235, &BuildTwoItems, nullptr));
  EXPECT_FALSE(RegisterFormatBuilder(twoIntsType, nullptr, nullptr));
  EXPECT_EXIT(
      {
        const bool registered =
            RegisterFormatBuilder(twoIntsType, &BuildTwoItems, &ScanTwoItems,
                                  []() -> NetworkMessage* { return new TwoIntsRecord; });
        const NetworkMessageFormat* const format = GetRegisteredFormat(twoIntsType);
        bool same = registered && format != nullptr && format->NItems() == 2;
        if (same) {
          // The result travels in one flag because a failed expectation inside the child would not
          // reach the parent. Only the exit code does.
          const NetworkMessageRef sent = CreateNetworkMessage(twoIntsType);
          // 300 does not fit in one byte and 7 does, so the round trip covers a longer and a short
          // encoded value.
          static_cast<TwoIntsRecord&>(*sent).first = 300;
          static_cast<TwoIntsRecord&>(*sent).second = 7;
          NetworkMessageWriter writer;
          same = EncodeMessage(writer, *sent, *format);
          const NetworkMessageRef read = CreateNetworkMessage(twoIntsType);
          NetworkMessageReader reader(writer.Data(), writer.Size());
          // The fields are compared only if decoding succeeded, and decoding runs only if encoding
          // did.
          same = same && DecodeItems(*read, reader, *format, twoIntsType) &&
                 static_cast<TwoIntsRecord&>(*read).first == 300 &&
                 static_cast<TwoIntsRecord&>(*read).second == 7;
        }
        std::exit(same ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(FormatRegistry, ObjectBindingsMatchTheCatalogue) {
  std::set<int32_t> types;
  for (const ObjectMessageBinding& binding : ObjectMessageBindings()) {
    // insert reports false for a type already in the set, which catches two classes bound to the
    // same type.
    EXPECT_TRUE(types.insert(binding.type).second) << "type " << binding.type << " bound twice";
    EXPECT_EQ(NetworkMessageCatalogue(binding.type).updateClass, binding.updateClass)
        << binding.owner << " " << binding.type;
  }
  // A pair without a binding gives -1, and class names are matched by case: "Man" finds 63, "man"
  // finds nothing.
  EXPECT_EQ(FindObjectMessageType("Man", 4), 63);
  EXPECT_EQ(FindObjectMessageType("VornPlayer", -1), 225);
  EXPECT_EQ(FindObjectMessageType("Flag", -1), -1);
  EXPECT_EQ(FindObjectMessageType("man", 4), -1);
}

// Clearing empties the formats of the whole process, so it runs in a child.
TEST(FormatRegistryDeathTest, ClearEmptiesEveryFormatAndRegistrationStaysDone) {
  // The second RegisterFormats must not refill the table. All 235 entries remain, each with no
  // items, so clearing cannot be undone by registering again.
  EXPECT_EXIT(
      {
        RegisterFormats();
        ClearMessageFormats();
        RegisterFormats();
        bool empty = RegisteredFormatCount() == 235;
        for (int32_t type = 0; type < 235; ++type)
          empty = empty && RegistryEntry(type)->NItems() == 0;
        std::exit(empty ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
