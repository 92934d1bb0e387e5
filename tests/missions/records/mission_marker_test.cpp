/*
 * Checks mission markers through loading, saving and network transfer. A marker read from text
 * takes its colour, size, shadow and border from global configuration classes, so the fixture
 * installs that configuration first. The network tests pass a marker through a message record,
 * once directly and once through the codec, and expect the receiver to work out the derived values
 * again from its own configuration. The last test compares marker names and needs no
 * configuration.
 */
#include "missions/records/mission_marker.h"

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/missions/records/archive_text_support.h"

namespace {

using vorn::test::LoadClass;
using vorn::test::SaveClass;
using vorn::test::UseConfig;

// The values differ so that each result shows its source: the sizes 32 and 16 are not the marker's
// starting 24, Dot leaves its shadow out, and the half-transparent Default colour cannot be
// mistaken for an icon's colour.
constexpr const char* kMarkerConfig =
    "class CfgMarkers {\n"
    "  class Flag { icon = \"\\pics\\flag\"; size = 32; shadow = 0; color[] = {0, 1, 0, 1}; };\n"
    "  class Dot { icon = \"dot\"; size = 16; color[] = {0, 0, 1}; };\n"
    "};\n"
    "class CfgMarkerColors {\n"
    "  class Default { color[] = {1, 0, 0, 0.5}; };\n"
    "  class ColorBlue { color[] = {0, 0, 1, 1}; };\n"
    "};\n"
    "class CfgMarkerBrushes {\n"
    "  class Solid { texture = \"\"; drawBorder = 0; };\n"
    "  class Border { texture = \"#(argb,8,8,3)color(0,0,0,0)\"; drawBorder = 1; };\n"
    "};\n";

// Wraps members in a marker that already has its position and name. A test has to add a type,
// since a marker does not load without one.
std::string MarkerText(const std::string& members) {
  return "version = 11;\nclass Marker {\nposition[] = {10, 0, 20}; name = \"m1\";\n" + members + "\n};\n";
}

class MissionMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override { UseConfig(kMarkerConfig); }
  void TearDown() override { GlobalConfig().Clear(); }
};

// The tested colours are packed as alpha, red, green, blue. Default's alpha of 0.5 becomes 0x80,
// and Dot's three components get an opaque alpha. A named colour such as ColorBlue wins over the
// icon class.
TEST_F(MissionMarkerTest, TheColourComesFromTheShapesClass) {
  struct Case {
    const char* members;
    uint32_t color;
  };
  const Case cases[] = {
      // A rectangle of the colour "Default" takes CfgMarkerColors >> Default.
      {"markerType = \"RECTANGLE\"; type = \"Flag\";", 0x80FF0000u},
      // An icon of the colour "Default" takes its own class's colour.
      {"type = \"Flag\";", 0xFF00FF00u},
      {"type = \"Dot\";", 0xFF0000FFu},
      // An icon without a type keeps the opaque black it started with.
      {"type = \"\";", 0xFF000000u},
      {"type = \"Flag\"; colorName = \"ColorBlue\";", 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    MissionMarker marker;
    ASSERT_EQ(LoadClass(MarkerText(c.members), "Marker", marker), LSOK) << c.members;
    EXPECT_EQ(marker.color.value, c.color) << c.members;
  }
}

TEST_F(MissionMarkerTest, TheIconTakesSizeAndShadowFromItsClass) {
  MissionMarker flag;
  ASSERT_EQ(LoadClass(MarkerText("type = \"Flag\";"), "Marker", flag), LSOK);
  EXPECT_EQ(flag.size, 32.0f);
  EXPECT_EQ(flag.shadow, 0);
  MissionMarker dot;
  // The class is found in any letter case. Dot has no shadow entry, and the marker then has a
  // shadow of 1.
  ASSERT_EQ(LoadClass(MarkerText("type = \"dot\";"), "Marker", dot), LSOK);
  EXPECT_EQ(dot.size, 16.0f);
  EXPECT_EQ(dot.shadow, 1);
  // Not an icon: size stays.
  MissionMarker ellipse;
  ASSERT_EQ(LoadClass(MarkerText("markerType = \"ellipse\"; type = \"Flag\";"), "Marker", ellipse), LSOK);
  // The type names Flag, but an ellipse does not take Flag's size of 32 and keeps the 24 it
  // started with.
  EXPECT_EQ(ellipse.size, 24.0f);
  EXPECT_EQ(ellipse.markerType, 2);
}

TEST_F(MissionMarkerTest, TheBrushDecidesTheBorder) {
  MissionMarker solid;
  // The file asks for a border, but without a fillName the brush draws none, and the brush has the
  // last word.
  ASSERT_EQ(LoadClass(MarkerText("type = \"Flag\"; drawBorder = 1;"), "Marker", solid), LSOK);
  EXPECT_FALSE(solid.drawBorder);
  MissionMarker border;
  ASSERT_EQ(LoadClass(MarkerText("type = \"Flag\"; fillName = \"Border\";"), "Marker", border), LSOK);
  EXPECT_TRUE(border.drawBorder);
  // A saved marker writes only what differs from the defaults.
  const std::string saved = SaveClass(border, 11, "Marker");
  EXPECT_NE(saved.find("fillName=\"Border\";"), std::string::npos) << saved;
  EXPECT_NE(saved.find("drawBorder=1;"), std::string::npos) << saved;
  // Neither the colour name nor the alpha was set in the text, so both still have their defaults
  // and must not appear.
  EXPECT_EQ(saved.find("colorName"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("alpha"), std::string::npos) << saved;
}

// Each text leaves out one of the three members. The load stops with LSNoEntry, and the error
// context names the member by its path. An empty type is accepted elsewhere in these tests, so it
// is absence that fails.
TEST_F(MissionMarkerTest, PositionNameAndTypeAreRequired) {
  struct Case {
    const char* text;
    const char* context;
  };
  const Case cases[] = {
      {"version = 11;\nclass Marker { name = \"m\"; type = \"Flag\"; };\n", "/Marker.position"},
      {"version = 11;\nclass Marker { position[] = {1, 2, 3}; type = \"Flag\"; };\n", "/Marker.name"},
      {"version = 11;\nclass Marker { position[] = {1, 2, 3}; name = \"m\"; };\n", "/Marker.type"},
  };
  for (const Case& c : cases) {
    MissionMarker marker;
    // The error context is shared by all archives and would otherwise still hold the path from the
    // previous case.
    ParamArchive::ClearErrorContext();
    EXPECT_EQ(LoadClass(c.text, "Marker", marker), LSNoEntry);
    EXPECT_STREQ(ParamArchive::GetErrorContext().CStr(), c.context);
  }
}

TEST_F(MissionMarkerTest, AMessageCarriesTheTravellingFieldsAndTheReceiverDerivesTheRest) {
  MissionMarker sent;
  ASSERT_EQ(LoadClass(MarkerText("type = \"Flag\"; text = \"Camp\"; a = 3; angle = 45; alpha = 0.5;"), "Marker",
                      sent),
            LSOK);
  // Colour and size are changed after loading to values no class here gives. If they travelled
  // with the message, the receiver would show them.
  sent.color = PackedColor(0x12345678u);
  sent.size = 99.0f;
  NetworkMessageMarker record;
  // True writes the marker into the record, false reads the record into the marker, and 0 means
  // success.
  ASSERT_EQ(sent.TransferMsg(record, true), 0);
  EXPECT_STREQ(record.name.CStr(), "m1");
  EXPECT_STREQ(record.text.CStr(), "Camp");
  EXPECT_EQ(record.a, 3.0f);
  EXPECT_EQ(record.alpha, 0.5f);
  MissionMarker received;
  ASSERT_EQ(received.TransferMsg(record, false), 0);
  EXPECT_EQ(received.position, Vector3(10, 0, 20));
  EXPECT_EQ(received.angle, 45.0f);
  // Derived from the receiver's own configuration, not the sender's values.
  EXPECT_EQ(received.color.value, 0xFF00FF00u);
  EXPECT_EQ(received.size, 32.0f);
}

TEST_F(MissionMarkerTest, ThroughTheCodecTheAlphaArrivesInSteps) {
  // The formats have to be registered before one is looked up by its number below.
  RegisterNetworkFormats();
  MissionMarker sent;
  ASSERT_EQ(LoadClass(MarkerText("type = \"Flag\"; alpha = 0.3; angle = 12.5;"), "Marker", sent), LSOK);
  // The same number has to be used to create the message, to fetch its format and to decode it.
  // The casts to NetworkMarkerRecord rely on it as well.
  const NetworkMessageRef message = CreateNetworkMessage(96);
  ASSERT_EQ(sent.TransferMsg(static_cast<NetworkMarkerRecord&>(*message), true), 0);
  NetworkMessageWriter writer;
  ASSERT_TRUE(EncodeMessage(writer, *message, *GetNetworkMessageFormat(96)));
  const vorn::test::Bytes bytes = vorn::test::Written(writer);
  const NetworkMessageRef decoded = CreateNetworkMessage(96);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(DecodeItems(*decoded, reader, *GetNetworkMessageFormat(96), 96));
  MissionMarker received;
  ASSERT_EQ(received.TransferMsg(static_cast<NetworkMarkerRecord&>(*decoded), false), 0);
  // One byte of 254 steps: 0.3 travels as 76/254.
  EXPECT_FLOAT_EQ(received.alpha, 76.0f / 254.0f);
  EXPECT_NE(received.alpha, sent.alpha);
  EXPECT_EQ(received.angle, 12.5f);
  EXPECT_STREQ(received.name.CStr(), "m1");
  // The colours agree because both sides derive them from Flag in the same configuration.
  EXPECT_EQ(received.color.value, sent.color.value);
}

TEST(MarkerIdentity, NamesAreComparedByteForByte) {
  EXPECT_TRUE(MarkerNameMatch("respawn_west", "respawn_west"));
  EXPECT_FALSE(MarkerNameMatch("respawn_west", "Respawn_West"));
  EXPECT_FALSE(MarkerNameMatch("a", "ab"));
  // A null name counts as an empty one.
  EXPECT_TRUE(MarkerNameMatch(nullptr, ""));
  NetworkMessageMarker message;
  message.name = "Camp";
  // The name in a message is compared under the same rule, so letter case matters here too.
  EXPECT_TRUE(MarkerMessageNameEquals(message, "Camp"));
  EXPECT_FALSE(MarkerMessageNameEquals(message, "camp"));
}

}  // namespace
