/*
 * Numbers each thread's outermost scope from one process-wide counter, so no two threads share an
 * id; the first is 1, since 0 means none.
 */
#include "banks/fileserver/unchanged_files_scope.h"

#include <atomic>

namespace {

thread_local uint64_t tCurrentScope = 0;
std::atomic<uint64_t> gLastScope{0};

}  // namespace

UnchangedFilesScope::UnchangedFilesScope() : outermost_(tCurrentScope == 0) {
  if (outermost_) tCurrentScope = gLastScope.fetch_add(1, std::memory_order_relaxed) + 1;
}

UnchangedFilesScope::~UnchangedFilesScope() {
  if (outermost_) tCurrentScope = 0;
}

uint64_t UnchangedFilesScope::Current() {
  return tCurrentScope;
}
