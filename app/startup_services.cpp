#include "app/startup_services.h"

#include <algorithm>
#include <optional>

#include "banks/bank.h"
#include "banks/bank_file_info.h"
#include "core/strings/c_string.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

constexpr const char* kExcludedExtensions[] = {
    "p3d", "paa", "tga", "qwmat", "lip", "ogg", "wss",  "png",  "jpg", "rtm",
    "pac", "fxy", "wrp", "nm",    "xob", "anm", "edds", "emat", "ptc"};

constexpr uint32_t kWaitStepMs = 200;

}  // namespace

DirectoryIterator::DirectoryIterator(const std::string& folder) {
  const std::optional<std::string> disk =
      platform::DiskPaths().Resolve(folder.empty() ? std::string(".") : folder);
  if (!disk) return;
  diskFolder_ = *disk;
  names_ = platform::ListDirectorySorted(diskFolder_);
  if (!names_.empty()) handle_ = 0;
}

bool DirectoryIterator::IsFolder() const {
  return IsValid() && platform::FolderExists(diskFolder_ + "/" + names_[handle_]);
}

bool DirectoryIterator::Next() {
  if (!IsValid()) return false;
  if (++handle_ >= static_cast<int>(names_.size())) handle_ = -1;
  return IsValid();
}

bool IsBankContentEntry(const char* name) {
  const char* const dot = StrRChr(name, '.');
  if (dot == nullptr) return true;
  for (const char* excluded : kExcludedExtensions) {
    if (StrICmp(dot + 1, excluded) == 0) return false;
  }
  return true;
}

bool CollectBankEntriesByOffset(QFBank& bank, std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  struct Collect {
    std::vector<std::pair<uint32_t, uint32_t>>& entries;
    bool padding = false;
  } collect{entries};
  bank.ForEachFile(
      [](const BankFileInfo& info, QFBank&, void* context) {
        Collect& collect = *static_cast<Collect*>(context);
        if (info.dataSize == 0 || !IsBankContentEntry(info.name.CStr())) return;
        collect.entries.emplace_back(info.dataOffset, info.dataSize);
        const char* const slash = StrRChr(info.name.CStr(), '\\');
        const char* const file = slash != nullptr ? slash + 1 : info.name.CStr();
        if (StrICmp(file, "___dummypadding___") == 0) collect.padding = true;
      },
      &collect);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return collect.padding;
}

bool ConnectWaitCallback::operator()() {
  const uint32_t now = hooks_.now != nullptr ? hooks_.now() : 0;
  if (ran_ && now - previous_ < kWaitStepMs) return true;
  const uint32_t sincePrevious = ran_ ? now - previous_ : now;
  ran_ = true;
  previous_ = now;
  const bool abort = hooks_.processInput != nullptr && hooks_.processInput(now, sincePrevious);
  const bool quit = hooks_.quitRequested != nullptr && hooks_.quitRequested();
  return !abort && !quit;
}
