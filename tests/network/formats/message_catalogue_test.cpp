// The committed catalogue of message types and the registration of formats.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::CapturedReports;

// These six numbers lie inside the table but have no name and no format. Each test that loops over
// the types has to skip them or expect the opposite result for them.
const std::set<int32_t> kReserved = {112, 114, 115, 116, 117, 125};

TEST(MessageCatalogue, TheCommittedTableHasItsNumbersNamesAndKinds) {
  std::set<std::string> names;
  int objects = 0;
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageCatalogueEntry& entry = NetworkMessageCatalogue(type);
    // Comparing two booleans checks both directions: a listed number that gains a kind fails, and
    // so does an unlisted number that is marked Reserved.
    EXPECT_EQ(entry.kind == NetworkMessageKind::Reserved, kReserved.count(type) == 1) << type;
    EXPECT_EQ(std::string(entry.name).empty(), kReserved.count(type) == 1) << type;
    // The set drops repeats, so the count of 229 below also proves that no two types share a name;
    // with the six reserved numbers that makes 235.
    if (entry.name[0] != 0) names.insert(entry.name);
    if (entry.kind == NetworkMessageKind::Object) ++objects;
    if (entry.kind != NetworkMessageKind::Object) {
      EXPECT_EQ(entry.updateClass, type == 82 || type == 133 ? 2 : -1) << type;
    }
  }
  EXPECT_EQ(names.size(), 229u);
  EXPECT_EQ(objects, 77);
  struct Named {
    int32_t type;
    const char* name;
    NetworkMessageKind kind;
    int32_t updateClass;
  };
  const Named examples[] = {
      {0, "MsgFormatItem", NetworkMessageKind::FormatDescription, -1},
      {3, "Messages", NetworkMessageKind::Container, -1},
      {15, "Chat", NetworkMessageKind::System, -1},
      {42, "CreateObject", NetworkMessageKind::Object, -1},
      {45, "UpdateVehicle", NetworkMessageKind::Object, 0},
      {46, "UpdatePositionVehicle", NetworkMessageKind::Object, 2},
      {47, "BacktrackingStateVehicle", NetworkMessageKind::Object, 4},
      {96, "Marker", NetworkMessageKind::Record, -1},
      {225, "CreateVornPlayer", NetworkMessageKind::Object, -1},
  };
  for (const Named& e : examples) {
    EXPECT_STREQ(NetworkMessageCatalogue(e.type).name, e.name);
    EXPECT_EQ(NetworkMessageCatalogue(e.type).kind, e.kind) << e.name;
    EXPECT_EQ(NetworkMessageCatalogue(e.type).updateClass, e.updateClass) << e.name;
  }
  // The numbers just outside both ends of the table give an empty string rather than a null
  // pointer.
  EXPECT_STREQ(GetNetworkMessageTypeName(-1), "");
  EXPECT_STREQ(GetNetworkMessageTypeName(235), "");
}

// Runs in a fresh process, so that no earlier test has registered anything:
// before registration every format object exists, empty and undifferenced,
// and no type counts as registered.
TEST(MessageCatalogueDeathTest, BeforeRegistrationEveryFormatIsEmpty) {
  // The threadsafe style starts the test program again for the child instead of just forking it,
  // so registrations made by earlier tests are not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool allEmpty = true;
        for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
          const NetworkMessageFormat* format = NetworkFormatObject(type);
          // The two lookups differ: NetworkFormatObject hands out the object at any time, while
          // GetNetworkMessageFormat must stay null until the type is registered.
          allEmpty = allEmpty && format != nullptr && format->NItems() == 0 &&
                     format->DiffCount() == 0 && !format->IsRegistered() &&
                     GetNetworkMessageFormat(type) == nullptr;
        }
        std::exit(allEmpty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MessageCatalogue, RegistrationGivesEveryNamedTypeItsClassOnce) {
  RegisterNetworkFormats();
  // The count is taken between two registrations; if the second call appended the items again, it
  // would grow.
  const int itemsOfType1 = GetNetworkMessageFormat(1)->NItems();
  RegisterNetworkFormats();
  EXPECT_EQ(GetNetworkMessageFormat(1)->NItems(), itemsOfType1);

  int answeringNoType = 0;
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    if (kReserved.count(type) == 1) continue;
    ASSERT_NE(GetNetworkMessageFormat(type), nullptr) << type;
    const NetworkMessageRef message = CreateNetworkMessage(type);
    ASSERT_NE(message, nullptr) << type;
    // The class name is tied to the catalogue: type 15, named Chat, must create a
    // NetworkMessageChat.
    EXPECT_EQ(std::string(message->GetClassName()),
              std::string("NetworkMessage") + GetNetworkMessageTypeName(type));
    // A class may answer -1 instead of its number, but a wrong number is an error. The total of 51
    // notices a class that changes sides.
    if (message->GetNMType() == -1) {
      ++answeringNoType;
    } else {
      EXPECT_EQ(message->GetNMType(), type);
    }
  }
  EXPECT_EQ(answeringNoType, 51);
  EXPECT_EQ(CreateNetworkMessage(3)->GetNMType(), 3);
  EXPECT_EQ(GetNetworkMessageFormat(3)->NItems(), 0);
  EXPECT_EQ(GetNetworkMessageFormat(0)->NItems(), 2);
}

TEST(MessageCatalogue, ReservedAndUnknownNumbersCreateNothing) {
  RegisterNetworkFormats();
  for (const int32_t type : {-1, 235, 112, 114, 115, 116, 117, 125}) {
    // A fresh capture for each number lets the comparison below demand exactly one report from the
    // two lookups together.
    CapturedReports reports;
    EXPECT_EQ(CreateNetworkMessage(type), nullptr) << type;
    EXPECT_EQ(GetNetworkMessageFormat(type), nullptr) << type;
    EXPECT_EQ(reports.Errors(), std::vector<std::string>{"Unregistered message type "}) << type;
  }
}

TEST(MessageCatalogue, ObjectFormatsBeginWithTheObjectReference) {
  NetworkMessageFormat format;
  // The first call adds two items, the second binds them in the same order: 4 to objectCreator, 5
  // to the item after it. Neither is flagged as differential, so no change mask can leave the
  // reference out.
  CreateFormatObjectId(format);
  ScanObjectIdOffsets(format, 4, 5);
  ASSERT_EQ(format.NItems(), 2);
  EXPECT_STREQ(format.Item(0).name.CStr(), "objectCreator");
  EXPECT_EQ(format.Item(0).value.Compression(), NetworkCompression::VarUInt);
  EXPECT_EQ(format.Item(1).value.DataType(), NetworkDataType::Int64);
  EXPECT_EQ(format.Item(0).offset, 4);
  EXPECT_EQ(format.Item(1).offset, 5);
  EXPECT_EQ(format.DiffCount(), 0);
}

}  // namespace
