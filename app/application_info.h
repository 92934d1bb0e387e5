#pragma once
// The application information: what the crash reporter and the base layer
// ask of the application (its version, its crash and mission information,
// its shutdown). The base answers fit a program that knows nothing about
// itself; the server installs its own object before the driver runs. There
// is no module handle or window to hand out on Linux, so those questions do
// not exist here.

#include <atomic>

#include "app/crash_report.h"
#include "core/program_version.h"
#include "core/strings/enum_name_table.h"

class ApplicationInfoFunctions : public CrashInfoSource {
 public:
  ~ApplicationInfoFunctions() override = default;

  virtual int VersionNumber() const { return 0; }
  virtual const char* VersionText() const { return "0.00"; }
  virtual int BuildNumber() const { return 0; }
  // Nothing to tell; the report goes on.
  bool WriteCrashInfo(int descriptor) override { return true; }
  void WriteMissionInfo(int descriptor) override {}
  // Called while an exception report is written.
  virtual void OnExceptionReport(int descriptor) {}
  virtual void ShutDown() {}
  // The display settings the crash information shows.
  virtual void SetDisplay(int width, int height, int bitsPerPixel) {}
  // The graphics device's name it shows; the text must outlive the process.
  virtual void SetGraphics(const char* deviceName) {}
};

// The server's answers: the program's version and build, the display
// settings in the crash information, and AppDone as its shutdown.
class ZklApplicationInfoFunctions final : public ApplicationInfoFunctions {
 public:
  int VersionNumber() const override { return kProgramVersionNumber; }
  const char* VersionText() const override { return kProgramVersionText; }
  int BuildNumber() const override { return kProgramBuildNumber; }
  bool WriteCrashInfo(int descriptor) override;
  void ShutDown() override;

  // Kept so that a signal handler can read them.
  void SetDisplay(int width, int height, int bitsPerPixel) override;
  void SetGraphics(const char* deviceName) override { graphics_.store(deviceName); }

 private:
  std::atomic<const char*> graphics_{""};
  std::atomic<int> width_{0};
  std::atomic<int> height_{0};
  std::atomic<int> bitsPerPixel_{0};
};

// The installed object; the base object until one is installed.
ApplicationInfoFunctions& ApplicationInfo();
// Installs the object (null: the base object) and answers the previous one.
ApplicationInfoFunctions* InstallApplicationInfo(ApplicationInfoFunctions* info);
// The server's object, installed and made the crash handler's source of
// crash information.
ZklApplicationInfoFunctions& InstallServerApplicationInfo();

// The name that enum-to-name lookups answer for a value their table does
// not hold.
const RString& ErrorEnumName();

// The kinds of reports, as (value, name) rows ended by the row -1 with an
// empty name; value 7 has no row.
enum class ReportKind : int32_t {
  None = 0,
  Topography = 1,
  EndMission = 2,
  SaveGame = 3,
  Crash = 4,
  Freeze = 5,
  Error = 6,
  Fps = 8,
  Missions = 9,
  GetAllGear = 10,
  Host = 11,
};
const EnumName* ReportKindNames();
