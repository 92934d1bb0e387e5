// Locations in saved games: a location's members, a script location's
// variables, the World's list and the references that find them again.

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "exprscript/game_state.h"
#include "missions/locations/dynamic_location.h"
#include "missions/locations/location_refs.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location_quad_tree.h"
#include "tests/missions/records/archive_text_support.h"

namespace location_archive_test {

constexpr const char* kTypes = R"(
class CfgLocationTypes {
  class Name { drawStyle = "name"; texture = ""; color[] = {1, 1, 1, 1}; size = 0; shadow = 0; font = ""; textSize = 0; };
};
)";

class LocationArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { vorn::test::UseConfig(kTypes); }
  void TearDown() override {
    list.Clear();
    GlobalConfig().Clear();
  }

  // The World's list as a saved game's text.
  std::string SaveList(int version = 22) {
    ParamArchiveSave save(version);
    EXPECT_EQ(list.Serialize(save), LSOK);
    QOStrStream out;
    EXPECT_TRUE(save.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  }
  // Both loading passes of the text into the list.
  LSError LoadList(const std::string& text) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    EXPECT_TRUE(load.LoadStream(in));
    for (int pass = 1; pass <= 2; ++pass) {
      load.SetPass(pass);
      if (const LSError error = list.Serialize(load); error != LSOK) return error;
    }
    return LSOK;
  }

  WorldLocations list;
};

TEST_F(LocationArchiveTest, AScriptLocationComesBackWithItsMembersAndVariables) {
  Ref<DynamicLocation> camp(new DynamicLocation("name", Vector3(10, 2, 20), 5, 6));
  camp->angle = 1.5f;
  camp->rectangular = true;
  camp->importance = 3;
  camp->text = "Camp";
  camp->varName = "campVar";
  camp->side = 1;
  camp->GetVars()->VarSet("count", GameValue(4.0f), false);
  Ref<DynamicLocation> plain(new DynamicLocation("Name", Vector3(1, 0, 1), 0, 0));
  ASSERT_TRUE(list.Add(camp));
  ASSERT_TRUE(list.Add(plain));
  const std::string text = SaveList();
  EXPECT_EQ(camp->id, -1);
  EXPECT_EQ(plain->id, -2);
  // The unknown side and an absent attached object are not written.
  EXPECT_NE(text.find("WEST"), std::string::npos) << text;
  EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
  EXPECT_EQ(text.find("attached"), std::string::npos) << text;

  list.Clear();
  ASSERT_EQ(LoadList(text), LSOK);
  ASSERT_EQ(list.Size(), 2);
  const Location& loaded = *list.At(0);
  EXPECT_STREQ(loaded.type->name.CStr(), "name");
  EXPECT_EQ(loaded.type.Get(), camp->type.Get());
  EXPECT_EQ(loaded.position.z, 20.0f);
  EXPECT_EQ(loaded.a, 5.0f);
  EXPECT_EQ(loaded.b, 6.0f);
  EXPECT_EQ(loaded.angle, 1.5f);
  EXPECT_TRUE(loaded.rectangular);
  EXPECT_EQ(loaded.text, RString("Camp"));
  EXPECT_EQ(loaded.varName, RString("campVar"));
  EXPECT_EQ(loaded.side, 1);
  EXPECT_EQ(loaded.id, -1);
  EXPECT_EQ(list.At(1)->side, 4);
  GameValue count;
  ASSERT_TRUE(loaded.GetVars()->VarGet("count", count));
  EXPECT_EQ(count.GetScalar(), 4.0f);
  EXPECT_EQ(loaded.attached.Get(), nullptr);
}

TEST_F(LocationArchiveTest, OldArchivesAndDamagedCountsLoadNoMoreThanIsThere) {
  ASSERT_TRUE(list.Add(new DynamicLocation("Name", Vector3(1, 0, 1), 0, 0)));
  // Before version 18 there is no list: the one held stays.
  ASSERT_EQ(LoadList("version = 17;\n"), LSOK);
  EXPECT_EQ(list.Size(), 1);
  std::string text = SaveList();
  const size_t items = text.find("items=1");
  ASSERT_NE(items, std::string::npos) << text;
  text.replace(items, 7, "items=100000000");
  ASSERT_EQ(LoadList(text), LSOK);
  EXPECT_EQ(list.Size(), 1);
  text.replace(text.find("items=100000000"), 15, "items=-5");
  ASSERT_EQ(LoadList(text), LSOK);
  EXPECT_EQ(list.Size(), 0);
  // A member missing from an element fails with its code.
  std::string broken = SaveList();
  list.Add(new DynamicLocation("Name", Vector3(1, 0, 1), 0, 0));
  broken = SaveList();
  const size_t a = broken.find("a=");
  ASSERT_NE(a, std::string::npos);
  broken.replace(a, 2, "q=");
  EXPECT_EQ(LoadList(broken), LSNoEntry);
}

TEST_F(LocationArchiveTest, TheListIsCapped) {
  for (int i = 0; i < kMaxWorldLocations; ++i) ASSERT_TRUE(list.Add(new Location()));
  Ref<Location> extra(new Location());
  EXPECT_FALSE(list.Add(extra));
  EXPECT_EQ(list.Size(), kMaxWorldLocations);
  // Adding one held already changes nothing.
  EXPECT_TRUE(list.Add(list.Items()[5]));
  EXPECT_EQ(list.Size(), kMaxWorldLocations);
}

TEST_F(LocationArchiveTest, ReferencesFindTheirLocationOrNothing) {
  LocationQuadTree index;
  Ref<Location> first(new Location("Name", Vector3(100.4f, 0, 200.2f), 0, 0));
  Ref<Location> second(new Location("Name", Vector3(99.6f, 0, 199.8f), 0, 0));
  index.Add(first);
  index.Add(second);
  Ref<Location> script(new DynamicLocation("Name", Vector3(5, 0, 5), 0, 0));
  list.Add(new DynamicLocation("Name", Vector3(1, 0, 1), 0, 0));
  list.Add(script);
  list.Number();

  struct Case {
    const char* text;
    const Location* expected;
  };
  const Case cases[] = {
      {"x=100.4;y=200.2;id=1;", second.Get()},
      {"x=100;y=200;id=0;", first.Get()},
      {"x=100;y=200;id=2;", nullptr},
      {"x=100;y=201;id=0;", nullptr},
      {"x=-100;y=200;id=0;", nullptr},
      {"x=1e30;y=200;id=0;", nullptr},
      {"id=-2;", script.Get()},
      {"id=-3;", nullptr},
      {"id=-2147483648;", nullptr},
      {"x=100;id=0;", nullptr},
      {"y=100;", nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("version=1;") + c.text;
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in)) << c.text;
    EXPECT_EQ(LoadLocationRef(load, list, &index), c.expected) << c.text;
    EXPECT_EQ(LoadLocationRef(load, list, nullptr), c.expected != nullptr && c.expected->IsDynamic() ? c.expected
                                                                                                    : nullptr)
        << c.text;
  }
  for (Location* saved : {first.Get(), second.Get(), script.Get()}) {
    ParamArchiveSave save(1);
    ASSERT_EQ(SaveLocationRef(save, *saved), LSOK);
    QOStrStream out;
    ASSERT_TRUE(save.SaveStream(out));
    const std::string text(out.GetData(), out.GetTotal());
    EXPECT_EQ(text.find("x=") != std::string::npos, !saved->IsDynamic()) << text;
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in));
    EXPECT_EQ(LoadLocationRef(load, list, &index), saved) << "[" << text << "]";
  }
}

}  // namespace location_archive_test
