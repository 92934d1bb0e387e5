/*
 * Keeps one atomic pointer to the object that answers questions about the program, starting at a
 * base object and swapped at start-up for the server's own. SetDisplay and SetGraphics store the
 * display facts in atomics ahead of time, so that WriteCrashInfo only has to load them while a
 * crash report is being written.
 */
#include "app/application_info.h"

#include "app/addons/addon_config.h"
#include "app/crash_handler.h"
#include "app/server_loop.h"
#include "app/startup_data.h"
#include "core/strings/string_bank.h"

namespace {

ApplicationInfoFunctions gBase;
std::atomic<ApplicationInfoFunctions*> gInstalledApplicationInfo{&gBase};

// Interned once, before anything asks for a name.
RString MakeName(const char* text) {
  RString name;
  TheStringBank().Intern(name, text);
  return name;
}

}  // namespace

bool ZklApplicationInfoFunctions::WriteCrashInfo(int descriptor) {
  CrashInfoFacts facts;
  facts.width = width_.load();
  facts.height = height_.load();
  facts.bitsPerPixel = bitsPerPixel_.load();
  facts.graphics = graphics_.load();
  // Both are filled once at start-up and never change after.
  facts.addons = LoadedAddons(facts.addonCount);
  facts.mods = ModNamesText().c_str();
  WriteCrashInfoText(descriptor, facts);
  return true;
}

void ZklApplicationInfoFunctions::ShutDown() { AppDone(); }

void ZklApplicationInfoFunctions::SetDisplay(int width, int height, int bitsPerPixel) {
  width_.store(width);
  height_.store(height);
  bitsPerPixel_.store(bitsPerPixel);
}

ApplicationInfoFunctions& ApplicationInfo() { return *gInstalledApplicationInfo.load(); }

ApplicationInfoFunctions* InstallApplicationInfo(ApplicationInfoFunctions* info) {
  // Null falls back to gBase, so ApplicationInfo can dereference the pointer unchecked. Nothing
  // here deletes the previous object; an installed one must live as long as it can be asked.
  return gInstalledApplicationInfo.exchange(info != nullptr ? info : &gBase);
}

ZklApplicationInfoFunctions& InstallServerApplicationInfo() {
  static ZklApplicationInfoFunctions info;
  InstallApplicationInfo(&info);
  TheCrashHandler().SetCrashInfoSource(&info);
  return info;
}

const RString& ErrorEnumName() {
  static const RString name = MakeName("ERROR");
  return name;
}

const EnumName* ReportKindNames() {
  // Row 6 shares its text with the answer for a failed lookup, so "ERROR" alone does not tell kind
  // 6 from a value without a row, such as 7.
  static const EnumName names[] = {
      {0, MakeName("NONE")},      {1, MakeName("TOPOGRAPHY")}, {2, MakeName("ENDMISSION")},
      {3, MakeName("SAVEGAME")},  {4, MakeName("CRASH")},      {5, MakeName("FREEZE")},
      {6, ErrorEnumName()},       {8, MakeName("FPS")},        {9, MakeName("MISSIONS")},
      {10, MakeName("GETALLGEAR")}, {11, MakeName("HOST")},    {-1, RString()},
  };
  return names;
}
