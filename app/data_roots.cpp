#include "app/data_roots.h"

#include <algorithm>
#include <filesystem>

#include "app/command_line.h"
#include "app/user_folders.h"
#include "core/diagnostics.h"
#include "platform/path_resolver.h"
#include "platform/process.h"
#include "platform/user_folders.h"

namespace {

namespace fs = std::filesystem;

// An engine path (backslashes allowed) as an absolute disk path; relative
// ones are taken below the data folder.
std::string Absolute(const std::string& dataFolder, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path absolute(path);
  if (absolute.is_relative()) absolute = fs::path(dataFolder) / absolute;
  return absolute.lexically_normal().string();
}

class RootList {
 public:
  explicit RootList(const std::string& dataFolder) : dataFolder_(dataFolder) {}

  void AddFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::string absolute = Absolute(dataFolder_, folder);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (std::find(roots_.begin(), roots_.end(), absolute) == roots_.end())
      roots_.push_back(absolute);
  }
  void AddFolderOfFile(const std::string& file) {
    if (file.empty()) return;
    AddFolder(fs::path(Absolute(dataFolder_, file)).parent_path().string());
  }
  std::vector<std::string> Take() { return std::move(roots_); }

 private:
  const std::string& dataFolder_;
  std::vector<std::string> roots_;
};

class ReportPathRefusals final : public platform::PathRefusalListener {
 public:
  void OnPathRefused(std::string_view path, const char* reason) override {
    LstF("Refused the path \"%.*s\": it %s", static_cast<int>(path.size()), path.data(), reason);
  }
};

}  // namespace

std::vector<std::string> DataRootsFor(const CommandLineParams& commandLine,
                                      const DataRootFolders& folders) {
  RootList roots(folders.data);
  roots.AddFolder(folders.data);
  roots.AddFolder(folders.executable);
  roots.AddFolder(folders.profile);
  roots.AddFolder(folders.temporary);
  for (const std::string& mod : folders.mods) roots.AddFolder(mod);
  if (const std::string* const profiles = commandLine.Find("profiles")) roots.AddFolder(*profiles);
  if (const std::string* const mods = commandLine.Find("mod")) {
    size_t begin = 0;
    while (begin <= mods->size()) {
      const size_t end = std::min(mods->find(';', begin), mods->size());
      roots.AddFolder(mods->substr(begin, end - begin));
      begin = end + 1;
    }
  }
  for (const char* option : {"config", "cfg", "par", "pid"}) {
    if (const std::string* const file = commandLine.Find(option)) roots.AddFolderOfFile(*file);
  }
  return roots.Take();
}

void ConfineDiskPathsToDataRoots(const std::vector<std::string>& modFolders) {
  DataRootFolders folders;
  std::error_code error;
  folders.data = fs::current_path(error).string();
  folders.executable = platform::ExecutableFolder();
  folders.profile = UserDataFolder();
  folders.temporary = platform::TemporaryFolder();
  folders.mods = modFolders;
  platform::DiskPaths().SetRoots(DataRootsFor(CommandLineParams::FromProcess(), folders));
}

void AddModFoldersToDataRoots(const std::vector<std::string>& modFolders) {
  if (platform::DiskPaths().Roots().empty()) return;
  ConfineDiskPathsToDataRoots(modFolders);
}

void InstallPathRefusalReport() {
  static ReportPathRefusals report;
  platform::InstallPathRefusalListener(&report);
}
