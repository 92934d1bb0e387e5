#pragma once
// File functions over files held in memory, installed as the global file
// functions for the object's lifetime. They record every preload and read,
// so tests see what the streams and buffers asked for.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/fileserver/file_functions.h"

namespace vorn::test {

struct RecordedPreload {
  int32_t priority;
  uint64_t position;
  uint64_t size;
  bool withHandler;
  friend bool operator==(const RecordedPreload&, const RecordedPreload&) = default;
};

struct RecordedRead {
  uint64_t position;
  uint64_t size;
  friend bool operator==(const RecordedRead&, const RecordedRead&) = default;
};

class RecordingFileFunctions : public QIFileServerFunctions {
 public:
  explicit RecordingFileFunctions(int32_t pageSize = 4096);
  ~RecordingFileFunctions() override;

  void AddFile(const std::string& name, std::string contents);
  // Every later size query of the file answers this.
  void ReportSize(const std::string& name, uint64_t size);
  // Bytes of the pattern used by PatternFile: byte i is (i * 7 + i / 251) & 0xFF.
  static std::string Pattern(size_t size);
  // Bytes [position, position + size) of that pattern.
  static std::string PatternRange(uint64_t position, size_t size);

  const std::vector<RecordedPreload>& Preloads() const { return preloads_; }
  const std::vector<RecordedRead>& Reads() const { return reads_; }
  void ClearRecords();
  int32_t OpenHandles() const { return openHandles_; }

  bool FlushReadHandle(const char* name) override { return true; }
  // Records the preload and leaves a request covering the range in the
  // reference; the data counts as not ready yet.
  bool Preload(FileReqRef& request, RequestableObject* handler,
               std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
               _fileServerHandle* handle, uint64_t position, uint64_t size) override;
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) override;
  PosQIStreamBuffer GetRequestData(FileReqRef request, uint64_t size,
                                   uint64_t position) override;
  FileRequestRange GetRequestRange(const FileReqRef& request) override;
  _fileServerHandle* OpenReadHandle(const char* name) override;
  void KeepReadHandleCached(_fileServerHandle* handle) override {}
  RString GetReadHandleName(_fileServerHandle* handle) override;
  bool CloseReadHandle(_fileServerHandle* handle) override;
  bool CheckReadHandle(_fileServerHandle* handle) override { return handle != nullptr; }
  int32_t GetPageSize() override { return pageSize_; }
  uint32_t GetFileTime(_fileServerHandle* handle) override { return handle != nullptr ? 1234 : 0; }
  Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) override;
  uint64_t GetFileSize(_fileServerHandle* handle) override;
  intptr_t GetWinHandle(_fileServerHandle* handle) override { return -1; }
  bool IsAsynchronous() override { return false; }

 private:
  struct File;
  struct Handle;

  QIFileServerFunctions* previous_;
  int32_t pageSize_;
  std::map<std::string, std::shared_ptr<File>> files_;  // by lower-case name
  std::vector<std::unique_ptr<Handle>> handles_;
  int32_t openHandles_ = 0;
  std::vector<RecordedPreload> preloads_;
  std::vector<RecordedRead> reads_;
};

}  // namespace vorn::test
