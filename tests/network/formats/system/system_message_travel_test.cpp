// System message records through encode and decode: defaults and random
// records come back equal, types that share an item list encode alike,
// the range limits of the factor items, and bodies with nested messages.

#include <gtest/gtest.h>

#include <string>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/connection_messages.h"
#include "network/formats/system/inventory_messages.h"
#include "network/formats/system/system_message_types.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/formats/random_records.h"

namespace {

using vorn::test::Bytes;
using vorn::test::Hex;
using vorn::test::NestedType;
using vorn::test::RecordFiller;
using vorn::test::Written;

Bytes EncodeBody(NetworkMessage& message, int32_t type) {
  NetworkMessageWriter writer;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  EXPECT_NE(format, nullptr);
  if (format == nullptr || !EncodeMessage(writer, message, *format)) {
    ADD_FAILURE() << "type " << type << " did not encode";
    return {};
  }
  return Written(writer);
}

// The decoded record; null, with a failure, when the body does not read back
// whole.
NetworkMessageRef DecodeBody(const Bytes& bytes, int32_t type) {
  NetworkMessageRef message = CreateNetworkMessage(type);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  if (!DecodeItems(*message, reader, *GetNetworkMessageFormat(type), type)) {
    ADD_FAILURE() << "type " << type << " did not decode: " << Hex(bytes);
    return nullptr;
  }
  EXPECT_EQ(reader.Remaining(), 0) << Hex(bytes);
  return message;
}

// Whether the record reads back equal: every value it decodes to encodes to
// the same bytes again (quantised values are already on their steps once
// they have travelled once).
void ExpectTravelsUnchanged(NetworkMessage& sent, int32_t type) {
  const Bytes once = EncodeBody(sent, type);
  const NetworkMessageRef received = DecodeBody(once, type);
  ASSERT_NE(received, nullptr);
  const Bytes twice = EncodeBody(*received, type);
  const NetworkMessageRef again = DecodeBody(twice, type);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Hex(EncodeBody(*again, type)), Hex(twice));
}

class SystemMessageTravel : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }
};

TEST_F(SystemMessageTravel, DefaultAndRandomRecordsOfEveryTypeComeBackEqual) {
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    if (FindSystemMessageType(type) == nullptr) continue;
    SCOPED_TRACE(NetworkMessageClassName(type));
    const NetworkMessageRef defaults = CreateNetworkMessage(type);
    ASSERT_NE(defaults, nullptr);
    // A nested message must be present to be sent: give each Message item a
    // new one of its type. (208's nested type 91 gets its class with the
    // inventory location objects, and 36's nested type 96 with the map
    // markers; until then their stand-ins have empty formats, so each of
    // those places travels as an empty body.)
    const NetworkMessageFormat& format = *GetNetworkMessageFormat(type);
    for (int i = 0; i < format.NItems(); ++i) {
      const NetworkMessageFormatItem& item = format.Item(i);
      if (item.value.DataType() != NetworkDataType::Message) continue;
      auto& nested = *static_cast<NetworkMessageRef*>(defaults->Field(item.offset));
      if (nested == nullptr) nested = CreateNetworkMessage(NestedType(item));
    }
    ExpectTravelsUnchanged(*defaults, type);

    RecordFiller filler(static_cast<uint32_t>(type) * 104729u);
    for (int round = 0; round < 25 && !HasFailure(); ++round) {
      const NetworkMessageRef random = filler.Make(type, 0);
      ExpectTravelsUnchanged(*random, type);
    }
    if (HasFailure()) return;
  }
}

TEST_F(SystemMessageTravel, TypesThatShareAnItemListEncodeAlike) {
  const std::vector<std::vector<int32_t>> groups = {
      {165, 166, 167, 170, 188},
      {31, 40, 41, 209},
      {30, 172, 189, 190},
      {159, 162},
      {93, 108, 129},
      {22, 24, 25},
      {233, 234},
      {216, 218},
  };
  for (const std::vector<int32_t>& group : groups) {
    RecordFiller filler(static_cast<uint32_t>(group.front()));
    for (int round = 0; round < 10; ++round) {
      const NetworkMessageRef first = filler.Make(group.front(), 0);
      const Bytes expected = EncodeBody(*first, group.front());
      for (const int32_t type : group) {
        SCOPED_TRACE(NetworkMessageClassName(type));
        const NetworkMessageRef same = CreateNetworkMessage(type);
        ASSERT_TRUE(CopyMessage(*same, *first, *GetNetworkMessageFormat(type)));
        EXPECT_EQ(Hex(EncodeBody(*same, type)), Hex(expected));
      }
    }
  }
}

TEST_F(SystemMessageTravel, ACloseCombatHitIsTheFirstSixItemsOfAFirearmHit) {
  RecordFiller filler(193);
  for (int round = 0; round < 10; ++round) {
    const NetworkMessageRef firearm = filler.Make(NetworkMessageFireArmDamage::kType, 0);
    const NetworkMessageRef close = CreateNetworkMessage(NetworkMessageCloseCombatDamage::kType);
    ASSERT_TRUE(CopyMessage(*close, *firearm,
                            *GetNetworkMessageFormat(NetworkMessageCloseCombatDamage::kType)));
    const Bytes longer = EncodeBody(*firearm, NetworkMessageFireArmDamage::kType);
    const Bytes shorter = EncodeBody(*close, NetworkMessageCloseCombatDamage::kType);
    ASSERT_LT(shorter.size(), longer.size());
    EXPECT_EQ(Hex(Bytes(longer.begin(), longer.begin() + shorter.size())), Hex(shorter));
  }
}

// The energy factor travels as a signed step count and keeps values outside
// [0, 1]; the explosion factor and the hit depth travel as one byte and are
// limited to it.
TEST_F(SystemMessageTravel, OnlyTheOneByteFactorsAreLimitedToTheUnitRange) {
  struct Case {
    float energy, explosion, hitDepth;
    float energyBack, explosionBack, hitDepthBack;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},      // defaults exactly
      {0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f},      // the other ends exactly
      {3.5f, 1.7f, 2.0f, 3.5f, 1.0f, 1.0f},      // above the range
      {-2.0f, -0.3f, -1.0f, -2.0f, 0.0f, 0.0f},  // below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.energy) + " " + std::to_string(c.explosion));
    NetworkMessageExplosionDamage sent;
    sent.energyFactor = c.energy;
    sent.explosionFactor = c.explosion;
    sent.hitDepth = c.hitDepth;
    const NetworkMessageRef back =
        DecodeBody(EncodeBody(sent, NetworkMessageExplosionDamage::kType),
                   NetworkMessageExplosionDamage::kType);
    ASSERT_NE(back, nullptr);
    const auto& received = static_cast<const NetworkMessageExplosionDamage&>(*back);
    EXPECT_FLOAT_EQ(received.energyFactor, c.energyBack);
    EXPECT_FLOAT_EQ(received.explosionFactor, c.explosionBack);
    EXPECT_FLOAT_EQ(received.hitDepth, c.hitDepthBack);
  }
}

TEST_F(SystemMessageTravel, AnInventoryMenuCarriesItsActionsAndAnEmptyAttachmentList) {
  NetworkMessageInventoryMenu menu;
  menu.unit = {2, 40};
  menu.swap = true;
  menu.recipes.Add(RString("CraftTorch"));
  for (int i = 0; i < 2; ++i) {
    Ref<NetworkMessageInventoryMenuAction> action(new NetworkMessageInventoryMenuAction);
    action->actionType = 7 + i;
    action->actionTarget = {2, 100 + i};
    action->actionParams.Add(static_cast<uint8_t>(0xA0 + i));
    menu.actions.Add(NetworkMessageRef(action));
  }
  const Bytes bytes = EncodeBody(menu, NetworkMessageInventoryMenu::kType);
  // unit, item1, item2, then the action count 02, each action's presence
  // byte 01 and its three items, then the attachment count 00.
  EXPECT_EQ(Hex(Bytes(bytes.begin(), bytes.begin() + 17)),
            "02 28 00 00 00 00 02 01 0E 02 64 01 A0 01 10 02 65");
  const NetworkMessageRef back = DecodeBody(bytes, NetworkMessageInventoryMenu::kType);
  ASSERT_NE(back, nullptr);
  const auto& received = static_cast<const NetworkMessageInventoryMenu&>(*back);
  ASSERT_EQ(received.actions.Size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& action =
        static_cast<const NetworkMessageInventoryMenuAction&>(*received.actions[i]);
    EXPECT_STREQ(action.GetClassName(), "NetworkMessageInventoryMenuAction");
    EXPECT_EQ(action.actionType, 7 + i);
    EXPECT_EQ(action.actionTarget, (NetworkRef{2, 100 + i}));
    ASSERT_EQ(action.actionParams.Size(), 1);
    EXPECT_EQ(action.actionParams[0], 0xA0 + i);
  }
  EXPECT_EQ(received.attachments.Size(), 0);
  ASSERT_EQ(received.recipes.Size(), 1);
  EXPECT_STREQ(received.recipes[0].CStr(), "CraftTorch");
  EXPECT_TRUE(received.swap);
}

TEST_F(SystemMessageTravel, ALocalPlayerListCarriesItsNestedIdentities) {
  NetworkMessageLocPlayerInfoList list;
  for (int i = 0; i < 2; ++i) {
    Ref<NetworkMessageLocPlayerInfo> info(new NetworkMessageLocPlayerInfo);
    info->xuid = 0x0009000000000001LL + i;
    info->xuidFlags = i;
    info->signedToLive = i == 1;
    list.localPlayerInfoList.Add(NetworkMessageRef(info));
  }
  list.localPlayerInfoList.Add(NetworkMessageRef());  // an absent element
  const Bytes bytes = EncodeBody(list, NetworkMessageLocPlayerInfoList::kType);
  EXPECT_EQ(Hex(bytes),
            "03 "
            "01 01 00 00 00 00 00 09 00 00 00 00 00 00 "
            "01 02 00 00 00 00 00 09 00 01 00 00 00 01 "
            "00");
  const NetworkMessageRef back = DecodeBody(bytes, NetworkMessageLocPlayerInfoList::kType);
  ASSERT_NE(back, nullptr);
  const auto& received = static_cast<const NetworkMessageLocPlayerInfoList&>(*back);
  ASSERT_EQ(received.localPlayerInfoList.Size(), 3);
  const auto& second =
      static_cast<const NetworkMessageLocPlayerInfo&>(*received.localPlayerInfoList[1]);
  EXPECT_EQ(second.xuid, 0x0009000000000002LL);
  EXPECT_EQ(second.xuidFlags, 1);
  EXPECT_TRUE(second.signedToLive);
  EXPECT_EQ(received.localPlayerInfoList[2], nullptr);
}

}  // namespace
