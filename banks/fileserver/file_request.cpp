#include "banks/fileserver/file_request.h"

#include <cstring>

#include "banks/fileserver/file_cache_item.h"
#include "banks/fileserver/file_server.h"
#include "banks/fileserver/mapped_page.h"
#include "banks/fileserver/read_handle.h"
#include "core/profiler/profiler.h"
#include "core/strings/format_string.h"

namespace {

// Logs show names below this length.
constexpr size_t kShortNameLength = 41;

// Drops leading folders until the name is short: up to and including the
// first backslash, or the first slash when there is none.
const char* ShortName(const char* name) {
  while (std::strlen(name) >= kShortNameLength) {
    const char* cut = std::strchr(name, '\\');
    if (cut == nullptr) cut = std::strchr(name, '/');
    if (cut == nullptr) break;
    name = cut + 1;
  }
  return name;
}

}  // namespace

FileRequest::FileRequest(int32_t priority) : priority_(priority) {}

FileRequest::~FileRequest() {
  ProfilerScope scope("fsFRD", "FileRequest::~FileRequest");
  if (server_ != nullptr) server_->ReleaseRequestResources(this);
}

RString FileRequest::Description() const {
  const char* const name = handle_ ? handle_->Name().CStr() : "";
  RString text;
  FormatString(text, "(P%d) %llx:%llx:%s/%s", Priority(), static_cast<unsigned long long>(start_),
               static_cast<unsigned long long>(size_), ShortName(name), "");
  return text;
}
