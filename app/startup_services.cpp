/*
 * Walks a sorted folder listing by an index that is -1 when invalid, and paces the input and quit
 * checks of a connection wait to one run per 200 ms at most.
 */
#include "app/startup_services.h"

#include <optional>

#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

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

bool ConnectWaitCallback::operator()() {
  const uint32_t now = hooks_.Now();
  // Unsigned subtraction stays right when the clock wraps: previous 4294967286 and now 150 give
  // 160, so the wait just goes on. The first call skips this test and reports now itself as the
  // elapsed time.
  if (ran_ && now - previous_ < kWaitStepMs) return true;
  const uint32_t sincePrevious = ran_ ? now - previous_ : now;
  ran_ = true;
  previous_ = now;
  const bool abort = hooks_.ProcessInput(now, sincePrevious);
  const bool quit = hooks_.QuitRequested();
  return !abort && !quit;
}
