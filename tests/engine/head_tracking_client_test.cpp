// The head-tracking client over a fake tracker library: where it looks for
// the library, what it makes of the samples and how its pose rests.

#include "engine/head_tracking_client.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/param_file.h"

namespace {

// Kept apart from the library object, which the client owns, so a test can queue samples and read
// the reported ids from outside.
struct FakeTracker {
  std::deque<HeadTrackerSample> samples;
  std::vector<int32_t> reportedIds;
};

// Holds a reference, so the tracker must outlive the library.
class FakeLibrary final : public HeadTrackerLibrary {
 public:
  explicit FakeLibrary(FakeTracker& tracker) : tracker_(tracker) {}
  // Hands out a queued sample once. An empty queue returns false and leaves the sample untouched,
  // which plays a tracker that has stopped.
  bool GetData(HeadTrackerSample& sample) override {
    if (tracker_.samples.empty()) return false;
    sample = tracker_.samples.front();
    tracker_.samples.pop_front();
    return true;
  }
  uint32_t GetDllVersion() override { return 0x0203; }
  void ReportName(int32_t applicationId) override { tracker_.reportedIds.push_back(applicationId); }
  uint32_t Provider() override { return 7; }

 private:
  FakeTracker& tracker_;
};

// The tracker lives inside the finder. The tests declare the finder before the client, so it is
// destroyed after the library that refers to it.
class FakeFinder final : public HeadTrackerLibraryFinder {
 public:
  std::string folder;
  // False: the file lacks one of the four functions.
  bool complete = true;
  std::vector<std::string> loaded;
  FakeTracker tracker;

  std::string FindFolder() override { return folder; }
  std::unique_ptr<HeadTrackerLibrary> Load(const std::string& file) override {
    // Noted before the completeness check, so a refused library still counts as an attempt.
    loaded.push_back(file);
    if (!complete) return nullptr;
    return std::make_unique<FakeLibrary>(tracker);
  }
};

class RecordingChannel final : public HeadTrackingChannel {
 public:
  std::vector<bool> calls;
  void Enable(bool on) override { calls.push_back(on); }
};

// Yaw comes before pitch here, while the resulting pose has pitch first.
HeadTrackerSample Sample(float yaw, float pitch, float roll, float x, float y, float z) {
  HeadTrackerSample sample;
  sample.yaw = yaw;
  sample.pitch = pitch;
  sample.roll = roll;
  sample.x = x;
  sample.y = y;
  sample.z = z;
  return sample;
}

TEST(HeadTrackingClientTest, AFolderWithAndWithoutTrailingSeparatorLoadsTheSameFile) {
  for (const char* folder : {"/opt/tracker", "/opt/tracker/"}) {
    SCOPED_TRACE(folder);
    FakeFinder finder;
    finder.folder = folder;
    HeadTrackingClient client(nullptr, finder, nullptr);
    client.Init();
    ASSERT_EQ(finder.loaded.size(), 1u);
    // The separator is added when the folder lacks one and not doubled when it has one.
    EXPECT_EQ(finder.loaded[0], "/opt/tracker/FreeTrackClient.dll");
    EXPECT_TRUE(client.IsActive());
    EXPECT_EQ(client.LibraryVersion(), 0x0203u);
    EXPECT_EQ(client.LibraryProvider(), 7u);
    // Comparing the whole list shows that Init reports the id exactly once.
    EXPECT_EQ(finder.tracker.reportedIds, std::vector<int32_t>{HeadTrackingClient::kApplicationId});
  }
}

TEST(HeadTrackingClientTest, StaysInactiveWithoutALibraryOrWithAnIncompleteOne) {
  FakeFinder none;
  HeadTrackingClient withoutFolder(nullptr, none, nullptr);
  withoutFolder.Init();
  // An empty folder means no tracker is installed, so Load is not even tried.
  EXPECT_TRUE(none.loaded.empty());
  EXPECT_FALSE(withoutFolder.IsActive());

  FakeFinder incomplete;
  incomplete.folder = "/opt/tracker";
  incomplete.complete = false;
  HeadTrackingClient client(nullptr, incomplete, nullptr);
  client.Init();
  EXPECT_EQ(incomplete.loaded.size(), 1u);
  EXPECT_FALSE(client.IsActive());
  // Without all four functions nothing may be called, so no id reaches the tracker.
  EXPECT_TRUE(incomplete.tracker.reportedIds.empty());
  float pose[kHeadPoseValues];
  EXPECT_FALSE(client.GetPose(pose));

  // The product's finder knows no library: nothing is ever loaded.
  HeadTrackingClient product(nullptr, ProductHeadTrackerFinder(), nullptr);
  product.Init();
  EXPECT_FALSE(product.IsActive());
  EXPECT_TRUE(product.LibraryPath().empty());
}

TEST(HeadTrackingClientTest, ASampleIsScaledForTheHeadLookControls) {
  FakeFinder finder;
  finder.folder = "/opt/tracker";
  finder.tracker.samples.push_back(Sample(0.5f, 0.25f, -1.0f, 10.0f, -20.0f, 40.0f));
  HeadTrackingClient client(nullptr, finder, nullptr);
  client.Init();
  float pose[kHeadPoseValues];
  ASSERT_TRUE(client.GetPose(pose));
  // In pose order: pitch 0.25 * -2 = -0.5, yaw 0.5 * 2 = 1, roll -1 * 2 = -2, then x 10 / 50 =
  // 0.2, y -20 / 50 = -0.4 and z 40 / 200 = 0.2. Z has a divisor of its own.
  const float expected[kHeadPoseValues] = {-0.5f, 1.0f, -2.0f, 0.2f, -0.4f, 0.2f};
  for (int i = 0; i < kHeadPoseValues; ++i) EXPECT_FLOAT_EQ(pose[i], expected[i]) << i;
}

TEST(HeadTrackingClientTest, AStoppedTrackerGivesThePreviousPoseWhileTheStoredOneDecays) {
  FakeFinder finder;
  finder.folder = "/opt/tracker";
  finder.tracker.samples.push_back(Sample(1.0f, 1.0f, 1.0f, 100.0f, 100.0f, 100.0f));
  HeadTrackingClient client(nullptr, finder, nullptr);
  client.Init();
  float first[kHeadPoseValues];
  ASSERT_TRUE(client.GetPose(first));
  float expected[kHeadPoseValues];
  for (int i = 0; i < kHeadPoseValues; ++i) expected[i] = first[i];
  for (int call = 0; call < 3; ++call) {
    float pose[kHeadPoseValues];
    // False means no new sample, yet the pose is still filled in.
    EXPECT_FALSE(client.GetPose(pose));
    for (int i = 0; i < kHeadPoseValues; ++i) {
      EXPECT_FLOAT_EQ(pose[i], expected[i]) << "call " << call << " value " << i;
      // The stored pose shrinks after it has been handed out, so the first call without a sample
      // repeats the full value. A yaw of 1 gives 2, then 2, 1.7 and 1.445.
      expected[i] *= 0.85f;
    }
  }
}

TEST(HeadTrackingClientTest, ADisabledClientReadsNoSampleAndStopsTheChannel) {
  FakeFinder finder;
  finder.folder = "/opt/tracker";
  finder.tracker.samples.push_back(Sample(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  RecordingChannel channel;
  HeadTrackingClient client(nullptr, finder, &channel);
  client.Init();
  client.SetEnabled(true);
  // A client starts enabled, so this call changes nothing and the channel hears nothing.
  EXPECT_TRUE(channel.calls.empty());
  client.SetEnabled(false);
  EXPECT_EQ(channel.calls, std::vector<bool>{false});
  float pose[kHeadPoseValues];
  EXPECT_FALSE(client.GetPose(pose));
  // The sample must still be queued: a disabled client does not even ask the library, and the
  // sample is there to be read after enabling again.
  EXPECT_EQ(finder.tracker.samples.size(), 1u);
  client.SetEnabled(true);
  EXPECT_TRUE(client.GetPose(pose));
  EXPECT_FLOAT_EQ(pose[1], 2.0f);
  // Releasing drops the library, after which the client is inactive although it is still enabled.
  client.Release();
  EXPECT_FALSE(client.IsActive());
  EXPECT_FALSE(client.GetPose(pose));
}

TEST(HeadTrackingClientTest, TheUserSettingsSwitchTrackingOff) {
  FakeFinder finder;
  ParamFile settings;
  // Without the entry tracking is on. The setting is read when a client is built, so a new client
  // is made after the entry is added.
  EXPECT_TRUE(HeadTrackingClient(&settings, finder, nullptr).IsEnabled());
  settings.AddInt("freeTrack", 0);
  EXPECT_FALSE(HeadTrackingClient(&settings, finder, nullptr).IsEnabled());
}

}  // namespace
