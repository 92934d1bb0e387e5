#pragma once
// Input streams whose pieces come from a file buffer, and the file stream
// that opens one by name.

#include <cstdint>
#include <memory>

#include "banks/fileserver/file_request.h"
#include "banks/streams/file_buffer.h"
#include "banks/streams/input_stream.h"
#include "core/ref_count.h"

class QIStreamDataSource : public QIStream {
 public:
  QIStreamDataSource() = default;
  // A copy of another stream's state, as Clone makes it.
  explicit QIStreamDataSource(const QIStreamDataSource& other);
  ~QIStreamDataSource() override;

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override;
  bool PreloadBuffer(RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) override;
  // Asks the source to load the range ahead unless the stream's last request
  // already covers it.
  void PreRead(uint64_t size) override;
  uint64_t ReadDirect(void* destination, uint64_t position, uint64_t count) override;
  int CopyLoaded(std::span<LoadedBytesWanted> wanted) const override;
  uint64_t GetDataSize() const override;
  // A plain data-source stream over the same source (also for file streams);
  // the request is not shared.
  std::unique_ptr<QIStream> Clone() const override;

  // Replaces the source: the current piece is dropped, the request released;
  // the position stays.
  void SetSource(const Ref<IFileBuffer>& buffer);
  // Reads the range of the buffer from its start. A missing or failed buffer
  // gives a stream with no data, the fail flag and LSUnknownError; the
  // end-of-file flag is left as it was.
  void Attach(const Ref<IFileBuffer>& buffer, uint64_t start = 0, uint64_t size = kRestOfFile);

  const Ref<IFileBuffer>& GetSource() const { return source_; }

 private:
  Ref<IFileBuffer> source_;
  FileReqRef request_;
};

class QIFStream : public QIStreamDataSource {
 public:
  // Opens the range of the file; size kRestOfFile reads to its end.
  void Open(const char* name, uint64_t start = 0, uint64_t size = kRestOfFile);
};
