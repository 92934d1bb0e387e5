#include "tests/banks/recording_file_functions.h"

#include <algorithm>
#include <cstring>

namespace vorn::test {

struct RecordingFileFunctions::File {
  std::string contents;
  uint64_t reportedSize;
};

struct RecordingFileFunctions::Handle : _fileServerHandle {
  std::string name;
  std::shared_ptr<File> file;
  bool open = true;
};

namespace {

class RecordedRequest : public FileRequestCompletionRefCount {
 public:
  RecordedRequest(_fileServerHandle* handle, uint64_t start, uint64_t size)
      : range{handle, start, size} {}
  FileRequestRange range;
};

std::string Lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

}  // namespace

RecordingFileFunctions::RecordingFileFunctions(int32_t pageSize)
    : previous_(GFileServerFunctions), pageSize_(pageSize) {
  GFileServerFunctions = this;
}

RecordingFileFunctions::~RecordingFileFunctions() {
  GFileServerFunctions = previous_;
}

void RecordingFileFunctions::AddFile(const std::string& name, std::string contents) {
  const uint64_t size = contents.size();
  files_[Lower(name)] = std::make_shared<File>(File{std::move(contents), size});
}

void RecordingFileFunctions::ReportSize(const std::string& name, uint64_t size) {
  files_.at(Lower(name))->reportedSize = size;
}

std::string RecordingFileFunctions::Pattern(size_t size) {
  return PatternRange(0, size);
}

std::string RecordingFileFunctions::PatternRange(uint64_t position, size_t size) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i) {
    const uint64_t at = position + i;
    bytes[i] = static_cast<char>((at * 7 + at / 251) & 0xFF);
  }
  return bytes;
}

void RecordingFileFunctions::ClearRecords() {
  preloads_.clear();
  reads_.clear();
}

bool RecordingFileFunctions::Preload(FileReqRef& request, RequestableObject* handler,
                                     std::unique_ptr<RequestableObject::RequestContext> context,
                                     int32_t priority, _fileServerHandle* handle, uint64_t position,
                                     uint64_t size) {
  preloads_.push_back({priority, position, size, handler != nullptr});
  request = new RecordedRequest(handle, position, size);
  return false;
}

PosQIStreamBuffer RecordingFileFunctions::Read(_fileServerHandle* handle, uint64_t position,
                                               uint64_t size) {
  reads_.push_back({position, size});
  const std::string& contents = static_cast<Handle*>(handle)->file->contents;
  if (position >= contents.size()) return PosQIStreamBuffer();
  const uint64_t n = std::min<uint64_t>(size, contents.size() - position);
  Ref<QIStreamBuffer> buffer = new QIStreamBuffer(n);
  std::memcpy(buffer->GetWritableData(), contents.data() + position, n);
  return PosQIStreamBuffer(std::move(buffer), position, n);
}

PosQIStreamBuffer RecordingFileFunctions::GetRequestData(FileReqRef request, uint64_t size,
                                                         uint64_t position) {
  return PosQIStreamBuffer();
}

FileRequestRange RecordingFileFunctions::GetRequestRange(const FileReqRef& request) {
  if (!request) return {};
  return static_cast<const RecordedRequest*>(request.Get())->range;
}

_fileServerHandle* RecordingFileFunctions::OpenReadHandle(const char* name) {
  const auto found = files_.find(Lower(name));
  if (found == files_.end()) return nullptr;
  auto handle = std::make_unique<Handle>();
  handle->name = name;
  handle->file = found->second;
  handles_.push_back(std::move(handle));
  ++openHandles_;
  return handles_.back().get();
}

RString RecordingFileFunctions::GetReadHandleName(_fileServerHandle* handle) {
  return handle != nullptr ? RString(static_cast<Handle*>(handle)->name.c_str()) : RString();
}

bool RecordingFileFunctions::CloseReadHandle(_fileServerHandle* handle) {
  if (handle == nullptr || !static_cast<Handle*>(handle)->open) return false;
  static_cast<Handle*>(handle)->open = false;
  --openHandles_;
  return true;
}

Ref<FutureValue<uint32_t>> RecordingFileFunctions::RequestFileTime(const char* name) {
  return new FutureValue<uint32_t>(files_.count(Lower(name)) != 0 ? 1234u : 0u);
}

uint64_t RecordingFileFunctions::GetFileSize(_fileServerHandle* handle) {
  return handle != nullptr ? static_cast<Handle*>(handle)->file->reportedSize : 0;
}

}  // namespace vorn::test
