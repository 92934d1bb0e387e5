// Every type's class from the factory: its number, its base, its clone.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/system_message_types.h"
#include "network/messages/reserved_type_messages.h"

namespace {

const std::set<int32_t> kNoClass = {112, 114, 115, 116, 117, 125};

TEST(MessageClasses, TheFactoryMakesEveryRegisteredTypeWithItsClassAndNumber) {
  RegisterNetworkFormats();
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    SCOPED_TRACE(type);
    const NetworkMessageRef message = CreateNetworkMessage(type);
    if (kNoClass.count(type) != 0) {
      EXPECT_EQ(message, nullptr);
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->GetClassName(), NetworkMessageClassName(type));
    EXPECT_EQ(message->FormatType(), type);
    EXPECT_EQ(message->GetMessageType(), NetworkMessageAnswersNoType(type) ? -1 : type);
    EXPECT_EQ(message->RefCounter(), 1);  // the one reference held here

    // Update classes are diffed object messages; creation and backtracking
    // classes carry the id but never diff.
    const bool update = NetworkMessageAnswersNoType(type);
    if (update && type != 82) {
      EXPECT_NE(dynamic_cast<NetworkMessageObjectUpdate*>(message.Get()), nullptr);
    }
    if (!update) {
      EXPECT_EQ(dynamic_cast<NetworkMessageObjectUpdate*>(message.Get()), nullptr);
    }
    // A receiver with nothing gets every update but the damage updates,
    // which weigh their content (an empty one weighs nothing).
    const bool damage = NetworkMessageCatalogue(type).updateClass == 1 && update;
    EXPECT_EQ(message->CalculateInitialError() > 1e38f, update && !damage);
    if (damage) {
      EXPECT_EQ(message->CalculateInitialError(), 0.0f);
    }

    const NetworkMessageRef copy = message->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), message->GetClassName());
    EXPECT_EQ(copy->RefCounter(), 1);
  }
}

TEST(MessageClasses, TheClassTableAgreesWithTheCatalogue) {
  std::set<int32_t> listed;
  int32_t previous = -1;
  for (const NetworkMessageClassEntry& entry : NetworkMessageClassTable()) {
    SCOPED_TRACE(entry.type);
    EXPECT_GT(entry.type, previous);
    previous = entry.type;
    listed.insert(entry.type);
    EXPECT_EQ(std::string(entry.className), NetworkMessageClassName(entry.type));
    EXPECT_EQ(FindSystemMessageType(entry.type), nullptr) << "a class of its own already";
    EXPECT_EQ(entry.base == NetworkMessageBase::ObjectUpdate,
              NetworkMessageAnswersNoType(entry.type));
    if (entry.base != NetworkMessageBase::Plain) {
      EXPECT_EQ(NetworkMessageCatalogue(entry.type).kind, NetworkMessageKind::Object);
    }
  }
  // Every named type has exactly one class: the system folder's, the
  // table's, or the two format descriptions.
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    if (NetworkMessageCatalogue(type).kind == NetworkMessageKind::Reserved) continue;
    const bool own = FindSystemMessageType(type) != nullptr || type <= 1;
    EXPECT_NE(own, listed.count(type) == 1) << type;
  }
}

TEST(MessageClasses, TheReservedTypesHaveClassesForDirectConstructionOnly) {
  RegisterNetworkFormats();
  Ref<NetworkMessageAntiCheat> antiCheat(new NetworkMessageAntiCheat);
  antiCheat->text = "payload";
  EXPECT_EQ(antiCheat->GetMessageType(), 125);
  const NetworkMessageRef copy = antiCheat->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(static_cast<NetworkMessageAntiCheat*>(copy.Get())->text.CStr(), "payload");
  EXPECT_EQ(NetworkMessageReportCheat().GetMessageType(), 112);
  EXPECT_EQ(CreateNetworkMessage(112), nullptr);
  EXPECT_EQ(CreateNetworkMessage(125), nullptr);
}

}  // namespace
