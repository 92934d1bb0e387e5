/*
 * Serves file requests directly on the calling thread, with a reference-counted record standing
 * behind each opaque handle. OpenReadHandle makes the record, the read and query calls cast back
 * to it, and CloseReadHandle gives up its reference. Null handles get an empty or failing answer
 * throughout, so a failed open can be passed on unchecked.
 */
#include "banks/fileserver/direct_file_functions.h"

#include "core/diagnostics.h"
#include "platform/file.h"

// An open file; the caller of OpenReadHandle holds its one reference until
// CloseReadHandle.
class DirectFileFunctions::Handle : public _fileServerHandle, public RefCount {
 public:
  Handle(const char* name, platform::ReadOnlyFile file) : name_(name), file_(std::move(file)) {}

  // The cast is unchecked: it holds only for handles that OpenReadHandle made and that are not yet
  // closed.
  static Handle* From(_fileServerHandle* handle) { return static_cast<Handle*>(handle); }

  const RString& Name() const { return name_; }
  const platform::ReadOnlyFile& File() const { return file_; }

 private:
  RString name_;
  platform::ReadOnlyFile file_;
};

bool DirectFileFunctions::FlushReadHandle(const char* name) {
  if (GFileBankFunctions != nullptr) GFileBankFunctions->FlushBank(name);
  return true;
}

bool DirectFileFunctions::Preload(FileReqRef& request, RequestableObject* handler,
                                  std::unique_ptr<RequestableObject::RequestContext> context,
                                  int32_t priority, _fileServerHandle* handle, uint64_t position,
                                  uint64_t size) {
  // Freed before the handler runs, so a handler that looks at the caller's reference no longer
  // finds the request there. The context stays owned by this call, and the handler may use the
  // pointer only until the call ends.
  request.Free();
  if (handler != nullptr) handler->RequestDone(context.get(), false);
  return true;
}

PosQIStreamBuffer DirectFileFunctions::Read(_fileServerHandle* handle, uint64_t position,
                                            uint64_t size) {
  if (handle == nullptr) return PosQIStreamBuffer();
  const Handle* const record = Handle::From(handle);
  Ref<QIStreamBuffer> buffer = new QIStreamBuffer(size);
  uint32_t error = 0;
  const uint64_t got = record->File().ReadAt(buffer->GetWritableData(), position, size, &error);
  if (error != 0) {
    ErrF("Cannot read %s at %llu: system error %u", record->Name().CStr(),
         static_cast<unsigned long long>(position), error);
  }
  // The stream's length is what was read, not what was asked for: 1000 bytes got of 4096 give a
  // stream of 1000 over a buffer of 4096.
  return PosQIStreamBuffer(std::move(buffer), position, got);
}

PosQIStreamBuffer DirectFileFunctions::GetRequestData(FileReqRef request, uint64_t size,
                                                      uint64_t position) {
  // Preload keeps no data for a request, so there is nothing to hand out; the bytes come from
  // Read.
  return PosQIStreamBuffer();
}

_fileServerHandle* DirectFileFunctions::OpenReadHandle(const char* name) {
  if (name == nullptr) return nullptr;
  platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(name);
  if (!file.IsOpen()) return nullptr;
  Handle* const handle = new Handle(name, std::move(file));
  // This reference is the one CloseReadHandle releases, so each handle is closed exactly once.
  handle->AddRef();
  openHandles_.fetch_add(1, std::memory_order_relaxed);
  return handle;
}

RString DirectFileFunctions::GetReadHandleName(_fileServerHandle* handle) {
  return handle != nullptr ? Handle::From(handle)->Name() : RString();
}

bool DirectFileFunctions::CloseReadHandle(_fileServerHandle* handle) {
  if (handle == nullptr) return false;
  // Relaxed order is enough, as the count publishes no other data.
  openHandles_.fetch_sub(1, std::memory_order_relaxed);
  Handle::From(handle)->Release();
  return true;
}

bool DirectFileFunctions::CheckReadHandle(_fileServerHandle* handle) {
  return handle != nullptr;
}

int32_t DirectFileFunctions::GetPageSize() {
  return static_cast<int32_t>(platform::MemoryPageSize());
}

uint32_t DirectFileFunctions::GetFileTime(_fileServerHandle* handle) {
  return handle != nullptr ? Handle::From(handle)->File().LastWriteTime() : 0;
}

// The future is made with its value already in it; a file that cannot be opened gives 0.
Ref<FutureValue<uint32_t>> DirectFileFunctions::RequestFileTime(const char* name) {
  uint32_t time = 0;
  _fileServerHandle* const handle = OpenReadHandle(name);
  if (handle != nullptr) {
    time = GetFileTime(handle);
    CloseReadHandle(handle);
  }
  return new FutureValue<uint32_t>(time);
}

uint64_t DirectFileFunctions::GetFileSize(_fileServerHandle* handle) {
  return handle != nullptr ? Handle::From(handle)->File().Size() : 0;
}

intptr_t DirectFileFunctions::GetWinHandle(_fileServerHandle* handle) {
  // The record still owns the native handle, which is good only until CloseReadHandle.
  return handle != nullptr ? Handle::From(handle)->File().NativeHandle() : -1;
}

platform::WritableFile DirectFileFunctions::OpenFileForWrite(const char* name) {
  return platform::WritableFile::Open(name != nullptr ? name : "",
                                      platform::WritableFile::Mode::Replace);
}

platform::WritableFile DirectFileFunctions::OpenFileForAppend(const char* name) {
  return platform::WritableFile::Open(name != nullptr ? name : "",
                                      platform::WritableFile::Mode::Append);
}
