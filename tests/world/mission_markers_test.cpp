// The process's marker list: emptied with the World and the mission start,
// and its save form.

#include <gtest/gtest.h>

#include <memory>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "tests/world/world_fixture.h"
#include "world/mission_markers.h"
#include "world/world.h"
#include "world/world_mission.h"

namespace mission_markers_test {

using vorn::test::WorldSeams;

// The cast is not checked, so the archive's current class must be a ParamClassEntry. The result is
// a reference, and the archive has to stay alive while a load reads from it.
ParamClass& SavedTree(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

std::unique_ptr<ParamArchiveLoadEntry> LoadingFrom(ParamClass& root) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(1);
  return load;
}

// Text and z derive from the name and x, so a test can tell which marker it got back: x = 3 gives
// z = 6.
MissionMarker Marker(const char* name, float x) {
  MissionMarker marker;
  marker.name = name;
  marker.text = ("text of " + std::string(name)).c_str();
  marker.position = Vector3(x, 0.0f, 2.0f * x);
  return marker;
}

class MarkersTest : public ::testing::Test {
 protected:
  // The list belongs to the process, not to the fixture, and would otherwise carry markers into
  // the next test.
  ~MarkersTest() override { TheMissionMarkers().Clear(); }
  WorldSeams seams;
  // The world takes the address of the clock in seams, so seams must be declared first.
  World world{nullptr, false, &seams.clock};
};

TEST_F(MarkersTest, TheWorldsResetAndAMissionStartEmptyTheList) {
  TheMissionMarkers().Add(Marker("camp", 1.0f));
  world.Reset();
  EXPECT_EQ(TheMissionMarkers().Size(), 0);
  // The list is filled again before each event, so each one has to empty it by itself.
  TheMissionMarkers().Add(Marker("camp", 1.0f));
  DummyMission mission;
  world.StartMission(mission);
  EXPECT_EQ(TheMissionMarkers().Size(), 0);
  TheMissionMarkers().Add(Marker("camp", 1.0f));
  world.PrepareClientGame();
  EXPECT_EQ(TheMissionMarkers().Size(), 0);
}

TEST_F(MarkersTest, TheListRoundTripsAsItemsInOrder) {
  MissionMarkers& markers = TheMissionMarkers();
  markers.Add(Marker("camp", 1.0f));
  markers.Add(Marker("well", 2.0f));
  markers.Add(Marker("Camp", 3.0f));
  ParamArchiveSave save(1);
  ASSERT_EQ(markers.Serialize(save), LSOK);
  // Without this, the count of 3 after loading could come from markers that were still there.
  markers.Clear();
  ASSERT_EQ(markers.Serialize(*LoadingFrom(SavedTree(save))), LSOK);
  ASSERT_EQ(markers.Size(), 3);
  EXPECT_EQ(markers[1].name, RString("well"));
  EXPECT_EQ(markers[2].position.z, 6.0f);
  EXPECT_EQ(markers[1].text, RString("text of well"));
  // Names are told apart byte for byte, as marker identity is.
  ASSERT_NE(markers.Find("Camp"), nullptr);
  EXPECT_EQ(markers.Find("Camp")->position.x, 3.0f);
  EXPECT_EQ(markers.Find("CAMP"), nullptr);
  EXPECT_EQ(markers.Find("nowhere"), nullptr);
}

TEST_F(MarkersTest, FindingInAnyCaseAnswersTheFirstInListOrderAfterEveryChange) {
  MissionMarkers& markers = TheMissionMarkers();
  markers.Add(Marker("Camp", 1));
  markers.Add(Marker("camp", 2));
  markers.Add(Marker("Well", 3));
  // Both "Camp" and "camp" match; the lower index wins.
  EXPECT_EQ(markers.FindNoCase("CAMP"), 0);
  EXPECT_EQ(markers.FindNoCase("well"), 2);
  EXPECT_EQ(markers.FindNoCase("none"), -1);
  // Deleting shifts the rest down, so "camp" moves from 1 to 0 and "Well" from 2 to 1, and the
  // lookup has to follow.
  markers.Delete(0);
  EXPECT_EQ(markers.FindNoCase("Camp"), 0);
  EXPECT_EQ(markers.FindNoCase("WELL"), 1);
  // A name changed in place is found under its new name.
  markers[1].name = "Spring";
  EXPECT_EQ(markers.FindNoCase("well"), -1);
  EXPECT_EQ(markers.FindNoCase("spring"), 1);
  // Changing another field through KeepingName must leave the lookup by name intact.
  markers.KeepingName(1).text = "water";
  EXPECT_EQ(markers.FindNoCase("SPRING"), 1);
  markers.Clear();
  EXPECT_EQ(markers.FindNoCase("camp"), -1);
}

}  // namespace mission_markers_test
