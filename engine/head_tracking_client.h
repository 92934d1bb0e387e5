#pragma once
// The client of an outside head-tracking program: it reads the player's head
// pose (three turns, three shifts) through that program's client library.
//
// The library is found and bound through a HeadTrackerLibraryFinder. The
// product's finder answers "not found" (there is no such library on Linux),
// so the client stays inactive and its pose decays to rest. A library is
// only ever loaded from the folder the finder itself answers, never from a
// path a settings file or a profile names. The input's head-tracking module
// owns the client: it calls Init, GetPose once per input update, SetEnabled
// and Release.

#include <cstdint>
#include <memory>
#include <string>

class ParamEntry;

// One data sample of the library, as it writes it.
struct HeadTrackerSample {
  int32_t dataId = 0;
  int32_t reserved[2] = {0, 0};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The four functions of the client library, bound.
class HeadTrackerLibrary {
 public:
  virtual ~HeadTrackerLibrary() = default;
  // True when a new sample was written.
  virtual bool GetData(HeadTrackerSample& sample) = 0;
  virtual uint32_t GetDllVersion() = 0;
  // Tells the tracking program which application reads it.
  virtual void ReportName(int32_t applicationId) = 0;
  virtual uint32_t Provider() = 0;
};

// Where the library lies and how it is bound.
class HeadTrackerLibraryFinder {
 public:
  virtual ~HeadTrackerLibraryFinder() = default;
  // The folder the tracking program installed its library in; empty when
  // none is installed.
  virtual std::string FindFolder() = 0;
  // The library of the file with all four functions bound; null when the
  // file or any of the functions is missing (the file is let go again).
  virtual std::unique_ptr<HeadTrackerLibrary> Load(const std::string& file) = 0;
};

// The product's finder: no library is installed.
HeadTrackerLibraryFinder& ProductHeadTrackerFinder();

// The input's head-tracking channel, told to stop when tracking is
// switched off.
class HeadTrackingChannel {
 public:
  virtual ~HeadTrackingChannel() = default;
  virtual void Enable(bool on) = 0;
};

// The pose in the order the input reads it: pitch, yaw, roll, x, y, z.
inline constexpr int kHeadPoseValues = 6;

class HeadTrackingClient {
 public:
  static constexpr const char* kLibraryFile = "FreeTrackClient.dll";
  // The application identifier the client reports to the library.
  static constexpr int32_t kApplicationId = 0x564F524E;

  // Enabled unless the user settings' "freeTrack" says otherwise (null: no
  // settings); the finder and the channel outlive the client (a null
  // channel is told nothing).
  HeadTrackingClient(const ParamEntry* userSettings, HeadTrackerLibraryFinder& finder,
                     HeadTrackingChannel* channel);
  // The user settings of the settings file and the product's finder.
  explicit HeadTrackingClient(HeadTrackingChannel* channel = nullptr);
  ~HeadTrackingClient();
  HeadTrackingClient(const HeadTrackingClient&) = delete;
  HeadTrackingClient& operator=(const HeadTrackingClient&) = delete;

  // Finds the library and binds it; active only when all four functions
  // were found.
  void Init();
  void SetEnabled(bool on);
  // The previous pose in out; with a new sample, the sample's pose scaled
  // for the head-look controls (then true). Without one the stored pose
  // shrinks towards rest for the later calls.
  bool GetPose(float (&out)[kHeadPoseValues]);
  // Lets the library go; the client is inactive afterwards.
  void Release();

  bool IsActive() const { return library_ != nullptr; }
  bool IsEnabled() const { return enabled_; }
  // The library file Init bound or tried; empty when none was found.
  const std::string& LibraryPath() const { return path_; }
  uint32_t LibraryVersion() const { return version_; }
  uint32_t LibraryProvider() const { return provider_; }

 private:
  void DecayPose();

  HeadTrackerLibraryFinder& finder_;
  HeadTrackingChannel* channel_ = nullptr;
  std::unique_ptr<HeadTrackerLibrary> library_;
  std::string path_;
  bool enabled_ = true;
  uint32_t version_ = 0;
  uint32_t provider_ = 0;
  HeadTrackerSample sample_;
  float pose_[kHeadPoseValues] = {};
};
