// The archive form of network ids.

#include <gtest/gtest.h>

#include <memory>

#include "network/messages/network_id.h"
#include "tests/network/messages/message_test_support.h"

namespace {

using vorn::test::LoadFrom;
using vorn::test::SavedRoot;

TEST(NetworkIdArchive, WhatIsWrittenByCreatorAndVersion) {
  // Ids with creator 0 or 1 are left out of the archive, and so are those saved under versions
  // 0x10000 to 0x1FFFF, both ends included. The id 1 << 40 does not fit 32 bits, so its round trip
  // also shows that the full width is kept.
  const struct {
    const char* name;
    int32_t version;
    NetworkId id;
    bool written;
  } cases[] = {
      {"no object", 1, {0, 0}, false},
      {"static map object", 1, {1, 5}, false},
      {"player object", 1, {2, int64_t{1} << 40}, true},
      {"first version without ids", 0x10000, {2, 9}, false},
      {"last version without ids", 0x1FFFF, {2, 9}, false},
      {"version above them", 0x20000, {2, 9}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParamArchiveSave save(c.version);
    NetworkId id = c.id;
    EXPECT_EQ(id.SerializeArchive(save), LSOK);
    EXPECT_EQ(static_cast<bool>(SavedRoot(save).FindEntry("creator")), c.written);
    EXPECT_EQ(static_cast<bool>(SavedRoot(save).FindEntry("id")), c.written);
    // Nothing was stored, so there is nothing to load back.
    if (!c.written) continue;
    NetworkId loaded;
    EXPECT_EQ(loaded.SerializeArchive(*LoadFrom(save)), LSOK);
    EXPECT_EQ(loaded, c.id);
  }
}

TEST(NetworkIdArchive, AMemberClassRoundTripsAndAMissingOneLoadsNothing) {
  ParamArchiveSave save(1);
  NetworkId id(7, 123456789);
  EXPECT_EQ(id.SerializeArchiveMember(save, "vehicle"), LSOK);
  NetworkId none(1, 3);
  // Leaving out a static object's id counts as success, and no empty class is created for it.
  EXPECT_EQ(none.SerializeArchiveMember(save, "static"), LSOK);
  EXPECT_FALSE(SavedRoot(save).FindEntry("static"));

  const auto load = LoadFrom(save);
  NetworkId loaded;
  EXPECT_EQ(loaded.SerializeArchiveMember(*load, "vehicle"), LSOK);
  EXPECT_EQ(loaded, id);
  NetworkId untouched(4, 4);
  // A missing class is no error and leaves the id as it was, so the caller's earlier value stands.
  EXPECT_EQ(untouched.SerializeArchiveMember(*load, "missing"), LSOK);
  EXPECT_EQ(untouched, NetworkId(4, 4));
}

}  // namespace
