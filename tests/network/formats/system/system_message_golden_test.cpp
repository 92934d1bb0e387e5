// Message bodies whose bytes are worked out by hand from the item tables:
// a chat line and a weapon shot.

#include <gtest/gtest.h>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/weapon_fire_messages.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::Hex;
using vorn::test::Written;

class SystemMessageGolden : public ::testing::Test {
 protected:
  void SetUp() override { RegisterNetworkFormats(); }

  static std::string Encoded(NetworkMessage& message, int32_t type) {
    NetworkMessageWriter writer;
    EXPECT_TRUE(EncodeMessage(writer, message, *GetNetworkMessageFormat(type)));
    return Hex(Written(writer));
  }

  // Decodes the hex text and encodes the result again.
  static std::string ReadAndWritten(const std::string& hex, int32_t type) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    NetworkMessageRef message = CreateNetworkMessage(type);
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(DecodeItems(*message, reader, *GetNetworkMessageFormat(type), type));
    EXPECT_EQ(reader.Remaining(), 0);
    return Encoded(*message, type);
  }
};

TEST_F(SystemMessageGolden, ChatLine) {
  NetworkMessageChat chat;
  chat.channel = 3;
  chat.sender = {2, 5};
  chat.units.Add(NetworkRef{1, 300});
  chat.name = "Al";
  chat.text = "hi";
  const std::string expected =
      "06 "           // channel 3, sign and magnitude: 2 * 3
      "02 05 "        // sender: creator 2, id 5
      "01 01 AC 02 "  // units: one reference, creator 1, id 300 in two groups
      "41 6C 00 "     // name "Al"
      "68 69 00";     // text "hi"
  EXPECT_EQ(Encoded(chat, NetworkMessageChat::kType), expected);
  EXPECT_EQ(ReadAndWritten(expected, NetworkMessageChat::kType), expected);
}

TEST_F(SystemMessageGolden, WeaponShot) {
  NetworkMessageFireWeapon shot;  // "dir" keeps its default, the unit vector along z
  shot.vehicle = {2, 7};
  shot.gunner = {2, 8};
  shot.pos = {1.0f, 2.0f, 0.5f};
  shot.weapon = {2, 9};
  shot.muzzle = 1;
  shot.mode = -1;
  shot.shotTimestamp = 1000;
  shot.magazine = {2, 10};
  shot.visible = 0.25f;
  shot.ammoType = "Ammo_556";
  shot.damageByAmmo = 12.5f;
  const std::string expected =
      "02 07 "                                // vehicle
      "02 08 "                                // gunner
      "00 00 "                                // target: no object
      "00 00 80 3F 00 00 00 40 00 00 00 3F "  // pos (1, 2, 0.5), raw floats
      "00 00 00 00 00 00 00 00 00 00 80 3F "  // dir (0, 0, 1)
      "02 09 "                                // weapon
      "02 "                                   // muzzle 1: 2 * 1
      "03 "                                   // mode -1: 2 * 1 + 1
      "E8 07 "                                // shotTimestamp 1000 = 0x68 + 7 * 128
      "02 0A "                                // magazine
      "00 00 80 3E "                          // visible 0.25
      "5B "                                   // ammoType: frequent string 90, plus one
      "00 00 48 41";                          // damageByAmmo 12.5
  EXPECT_EQ(Encoded(shot, NetworkMessageFireWeapon::kType), expected);
  EXPECT_EQ(ReadAndWritten(expected, NetworkMessageFireWeapon::kType), expected);
}

}  // namespace
