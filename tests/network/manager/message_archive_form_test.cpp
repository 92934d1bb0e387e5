// The archive form of a selected message, as the registry builds its format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/manager/format_registry.h"
#include "tests/network/messages/message_test_support.h"

namespace {

// Names come back in entry order, so comparing the list checks the order of saving as well as the
// names.
std::vector<std::string> EntryNames(const ParamClass& parent) {
  std::vector<std::string> names;
  for (int i = 0; i < parent.GetEntryCount(); ++i)
    names.push_back(parent.GetEntryByIndex(i)->GetName().CStr());
  return names;
}

TEST(MessageArchiveForm, SpyCamSavesItsTypeThenItsBodyAndLoadsBack) {
  RegisterFormats();
  const NetworkMessageRef saved = CreateNetworkMessage(151);
  // static_cast checks nothing at run time. It relies on type 151 creating a NetworkSpyCamRecord,
  // so the number and the record type must change together.
  auto& fields = static_cast<NetworkSpyCamRecord&>(*saved);
  fields.dpid = 42;
  fields.content = "camera";
  ParamArchiveSave save(1);
  ASSERT_EQ(saved->Serialize(save), LSOK);

  const ParamClass& root = vorn::test::SavedRoot(save);
  // The archive's own version entry comes first.
  EXPECT_EQ(EntryNames(root), (std::vector<std::string>{"version", "type", "MsgBody"}));
  EXPECT_EQ(root.FindEntry("type")->GetInt(), 151);
  // The message's own fields sit one level down, which keeps them apart from the type and version
  // entries at the root.
  const ParamClass* const body = root.FindEntry("MsgBody")->GetClassInterface();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(EntryNames(*body), (std::vector<std::string>{"dpid", "content"}));

  // A new message of the same type, filled from the archive alone, so 42 and "camera" cannot be
  // left over from the saved one.
  const NetworkMessageRef loaded = CreateNetworkMessage(151);
  ASSERT_EQ(loaded->Serialize(*vorn::test::LoadFrom(save)), LSOK);
  EXPECT_EQ(static_cast<NetworkSpyCamRecord&>(*loaded).dpid, 42);
  EXPECT_STREQ(static_cast<NetworkSpyCamRecord&>(*loaded).content.CStr(), "camera");
}

}  // namespace
