#include "core/library_notices.h"

#include "core/containers/auto_array.h"

namespace {

// Made on first use so that static initializers of any file may register.
AutoArray<LibraryNotice>& Notices() {
  static AutoArray<LibraryNotice> notices;
  return notices;
}

}  // namespace

void RegisterLibraryNotice(const char* name, const char* rights, const char* disclaimer) {
  Notices().Add({name != nullptr ? name : "", rights != nullptr ? rights : "",
                 disclaimer != nullptr ? disclaimer : ""});
}

int LibraryNoticeCount() {
  return Notices().Size();
}

const LibraryNotice* GetLibraryNotice(int index) {
  return index >= 0 && index < Notices().Size() ? &Notices()[index] : nullptr;
}

void ClearLibraryNotices() {
  Notices().Clear();
}
