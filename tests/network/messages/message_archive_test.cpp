// The archive form of the selected message types: every field survives a
// save and a load, the frame ("type", "MsgBody") is as readers expect, and
// every other type is refused with a report.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "network/formats/network_message_archive.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/login_queue_messages.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/message_test_support.h"

namespace {

using T = NetworkDataType;

// The types that can be archived. The tests below that look at single messages pick theirs from
// this list, while the refusal test uses types outside it.
constexpr int32_t kSelected[] = {89, 96, 97, 142, 143, 144, 145, 148, 149, 150, 151};

using vorn::test::ArrayOf;
using vorn::test::EncodedHex;
using vorn::test::LoadFrom;

const ParamClass& Root(const ParamArchive& archive) {
  return vorn::test::SavedRoot(archive);
}

// Gives null if the archive has no "MsgBody", so callers check before they use it. The class
// belongs to the saved tree, and the archive has to outlive the pointer.
const ParamClass* Body(const ParamArchive& saved) {
  const ParamEntryPtr body = Root(saved).FindEntry("MsgBody");
  return body ? body->GetClassInterface() : nullptr;
}

// Sets every field to a value unlike its default, one that an archive keeps
// exactly (ids of player objects, floats with short binary fractions).
void FillDistinct(NetworkMessage& message, int seed) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(message.FormatType());
  for (int i = 0; i < format.NItems(); ++i) {
    void* const field = message.Field(format.Item(i).offset);
    // Adding the item's index gives neighbouring items of one type different values, so two
    // swapped fields show up. Bools are the exception, as true is their one value unlike the
    // default.
    const int v = seed + i;
    switch (format.Item(i).value.DataType()) {
      case T::Bool:
        *static_cast<bool*>(field) = true;
        break;
      case T::Integer:
        *static_cast<int32_t*>(field) = 100 + v;
        break;
      // Steps of a quarter are exact in binary: v = 151 gives 38.25, which comes back without
      // rounding.
      case T::Float:
        *static_cast<float*>(field) = 0.5f + static_cast<float>(v) * 0.25f;
        break;
      case T::String:
        *static_cast<RString*>(field) = RString(("text" + std::to_string(v)).c_str());
        break;
      case T::Vector:
        *static_cast<Vector3*>(field) = Vector3(1.5f, -2.0f, static_cast<float>(v));
        break;
      // The id lies above 2^40, so cutting it to 32 bits would be noticed. The creator must not be
      // 1, because such ids are saved as empty elements.
      case T::Ref:
        *static_cast<NetworkRef*>(field) = {3, int64_t{1} << 40 | v};
        break;
      case T::RefArray:
        *static_cast<NetworkRefArray*>(field) = ArrayOf<NetworkRef>({{2, 11}, {4, 5000000000LL}});
        break;
      // Has bytes on both sides of 128, where the saved signed numbers turn negative.
      case T::RawData:
        *static_cast<NetworkRawData*>(field) = ArrayOf<uint8_t>({0, 1, 127, 128, 200, 255});
        break;
      // Reports an item type without a value here; otherwise the field would keep its default and
      // a failure to save it would go unseen.
      default:
        ADD_FAILURE() << "no distinct value for item " << format.Item(i).name.CStr();
    }
  }
}

TEST(MessageArchive, EverySelectedTypeKeepsAllItsFieldsThroughSaveAndLoad) {
  RegisterNetworkFormats();
  for (const int32_t type : kSelected) {
    SCOPED_TRACE(NetworkMessageClassName(type));
    const NetworkMessageRef original = CreateNetworkMessage(type);
    ASSERT_NE(original, nullptr);
    EXPECT_TRUE(original->CanSerialize());
    // Only the original is filled. The loaded message starts with defaults, so equal contents must
    // have come through the archive.
    FillDistinct(*original, type);

    ParamArchiveSave save(1);
    EXPECT_EQ(original->Serialize(save), LSOK);
    const ParamEntryPtr saved = Root(save).FindEntry("type");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetInt(), type);
    ASSERT_NE(Body(save), nullptr);

    const NetworkMessageRef loaded = CreateNetworkMessage(type);
    EXPECT_EQ(loaded->Serialize(*LoadFrom(save)), LSOK);
    // Comparing the encoded bytes covers the fields of every type without a comparison written for
    // each one.
    EXPECT_EQ(EncodedHex(*loaded), EncodedHex(*original));
  }
}

TEST(MessageArchive, AnyOtherTypeIsReportedAndLeavesTheArchiveUntouched) {
  RegisterNetworkFormats();
  for (const int32_t type : {15, 43, 84, 105}) {
    SCOPED_TRACE(type);
    const NetworkMessageRef message = CreateNetworkMessage(type);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->CanSerialize());
    // Has to exist before Serialize runs in order to catch its report.
    vorn::test::CapturedReports reports;
    ParamArchiveSave save(1);
    // A refusal still returns LSOK. A caller learns of it from CanSerialize or from the report,
    // not from the result.
    EXPECT_EQ(message->Serialize(save), LSOK);
    ASSERT_EQ(reports.Errors().size(), 1u);
    EXPECT_EQ(reports.Errors()[0], "Only selected NetworkMessages can be serialized!");
    EXPECT_FALSE(Root(save).FindEntry("type"));
    EXPECT_FALSE(Root(save).FindEntry("MsgBody"));
  }
}

TEST(MessageArchive, ALoadWithoutABodyLeavesTheMessageAsCreated) {
  RegisterNetworkFormats();
  // Nothing is saved into this archive, so the load finds no "MsgBody" and leaves the fields
  // alone. This differs from a body that lacks one entry, which empties an array.
  ParamArchiveSave empty(1);
  const NetworkMessageRef spyCam = CreateNetworkMessage(151);
  auto& fields = static_cast<NetworkSpyCamRecord&>(*spyCam);
  fields.dpid = 9;
  fields.content = "kept";
  EXPECT_EQ(spyCam->Serialize(*LoadFrom(empty)), LSOK);
  EXPECT_EQ(fields.dpid, 9);
  EXPECT_STREQ(fields.content.CStr(), "kept");
}

TEST(MessageArchive, EmptyArraysWriteNothingAndLoadEmpty) {
  RegisterNetworkFormats();
  const NetworkMessageRef units = CreateNetworkMessage(145);
  ParamArchiveSave save(1);
  EXPECT_EQ(units->Serialize(save), LSOK);
  ASSERT_NE(Body(save), nullptr);
  EXPECT_FALSE(Body(save)->FindEntry("units"));
  // Only empty arrays are left out; a plain number is written even at its default.
  EXPECT_TRUE(Body(save)->FindEntry("channel"));

  const NetworkMessageRef spawn = CreateNetworkMessage(149);
  ParamArchiveSave spawnSave(1);
  EXPECT_EQ(spawn->Serialize(spawnSave), LSOK);
  EXPECT_FALSE(Body(spawnSave)->FindEntry("value"));

  // A load that finds no entry empties what the message held.
  const NetworkMessageRef held = CreateNetworkMessage(149);
  // Filled first, so that the size of 0 below shows a real change. As saving an empty array writes
  // no entry, a missing entry has to load as empty, or old bytes would stay.
  static_cast<NetworkSpawnForPlayerRecord&>(*held).value = ArrayOf<uint8_t>({1, 2, 3});
  EXPECT_EQ(held->Serialize(*LoadFrom(spawnSave)), LSOK);
  EXPECT_EQ(static_cast<NetworkSpawnForPlayerRecord&>(*held).value.Size(), 0);
}

TEST(MessageArchive, BytesAreSavedAsSignedNumbers) {
  RegisterNetworkFormats();
  const NetworkMessageRef spawn = CreateNetworkMessage(149);
  static_cast<NetworkSpawnForPlayerRecord&>(*spawn).value = ArrayOf<uint8_t>({0, 127, 128, 255});
  ParamArchiveSave save(1);
  EXPECT_EQ(spawn->Serialize(save), LSOK);
  const ParamEntryPtr value = Body(save)->FindEntry("value");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->GetSize(), 4);
  // Bytes from 128 up are saved less 256: 128 becomes -128 and 255 becomes -1.
  const int32_t expected[] = {0, 127, -128, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(value->GetItem(i).GetInt(), expected[i]) << i;
}

TEST(MessageArchive, IdArraysAreItemClassesAndLoadWithoutACount) {
  RegisterNetworkFormats();
  const NetworkMessageRef units = CreateNetworkMessage(145);
  static_cast<NetworkRadioChannelUnitsRecord&>(*units).units =
      ArrayOf<NetworkRef>({{5, 50}, {1, 7}, {2, 20}});
  ParamArchiveSave save(1);
  EXPECT_EQ(units->Serialize(save), LSOK);
  const ParamEntryPtr list = Body(save)->FindEntry("units");
  ASSERT_TRUE(list && list->IsClass());
  const ParamClass& items = *list->GetClassInterface();
  // The count includes the element kept empty, so it is 3 and not 2.
  EXPECT_EQ(items.FindEntry("items")->GetInt(), 3);
  // A static map object (creator 1) is kept as an empty element.
  ASSERT_TRUE(items.FindEntry("Item1"));
  EXPECT_EQ(items.FindEntry("Item1")->GetClassInterface()->GetEntryCount(), 0);
  EXPECT_EQ(items.FindEntry("Item2")->GetClassInterface()->FindEntry("id")->GetInt(), 20);

  const NetworkMessageRef loaded = CreateNetworkMessage(145);
  EXPECT_EQ(loaded->Serialize(*LoadFrom(save)), LSOK);
  const NetworkRefArray& back = static_cast<NetworkRadioChannelUnitsRecord&>(*loaded).units;
  ASSERT_EQ(back.Size(), 3);
  EXPECT_EQ(back[0], (NetworkRef{5, 50}));
  // The emptied element loads as {0, 0} instead of being skipped, which keeps the elements after
  // it at their index.
  EXPECT_EQ(back[1], (NetworkRef{0, 0}));
  EXPECT_EQ(back[2], (NetworkRef{2, 20}));

  // Without "items" the count is the number of element classes.
  const_cast<ParamClass&>(items).DeleteMember("items");
  // The member is removed after the first load because LoadFrom reads the same tree that save
  // holds. This load must then count Item0 to Item2, the empty one included.
  const NetworkMessageRef uncounted = CreateNetworkMessage(145);
  EXPECT_EQ(uncounted->Serialize(*LoadFrom(save)), LSOK);
  EXPECT_EQ(static_cast<NetworkRadioChannelUnitsRecord&>(*uncounted).units.Size(), 3);
}

TEST(MessageArchive, AnArchiveBeforeVersionOneKeepsNoFields) {
  RegisterNetworkFormats();
  const NetworkMessageRef chat = CreateNetworkMessage(150);
  // With all fields filled, an entry cannot be missing just because its value was empty.
  FillDistinct(*chat, 1);
  // Version 0 still writes the frame, so "MsgBody" exists but holds no entries. The other tests
  // save with version 1 for this reason.
  ParamArchiveSave save(0);
  EXPECT_EQ(chat->Serialize(save), LSOK);
  ASSERT_NE(Body(save), nullptr);
  EXPECT_EQ(Body(save)->GetEntryCount(), 0);
}

}  // namespace
