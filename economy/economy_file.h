#pragma once
// The economy's file streams, each bound to one of the economy's storage
// categories: WRFileOut writes data and text, WRFileDebugOut the debug
// reports, WRFileIn reads. Values go through a serialization stream over the
// file stream, made anew by ResetBuffer. Closing flushes what is buffered;
// so does destruction.

#include <cstdint>
#include <memory>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/output_stream.h"

struct WRStorageCategory;

class WRFile {
 public:
  // Bound to the central economy's category of that index (none without an
  // economy).
  explicit WRFile(int32_t category);
  virtual ~WRFile();
  WRFile(const WRFile&) = delete;
  WRFile& operator=(const WRFile&) = delete;

  // Drops the serialization stream (its buffer freed) and makes a new one.
  virtual void ResetBuffer() = 0;

  WRStorageCategory* Category() const { return category_; }
  // Null until ResetBuffer made one.
  SerializeBinStream* Stream() const { return stream_.get(); }

  // Two parameters of the file (-1 until set) and a further value.
  int32_t firstParameter = -1;
  int32_t secondParameter = -1;
  int32_t value = 0;

 protected:
  std::unique_ptr<SerializeBinStream> stream_;

 private:
  WRStorageCategory* category_;
};

class WRFileOut : public WRFile, public QOFStream {
 public:
  explicit WRFileOut(int32_t category);
  ~WRFileOut() override;

  void ResetBuffer() override;
  // Opens the file at the engine path for writing, with a new
  // serialization stream; false when it cannot be opened.
  bool OpenFile(const std::string& path);
  // Flushes and closes; false when anything failed.
  bool CloseFile();

  const std::string& Path() const { return path_; }
  bool IsClosed() const { return closed_ != 0; }

 private:
  std::string path_;
  uint8_t closed_ = 1;
};

class WRFileDebugOut final : public WRFileOut {
 public:
  using WRFileOut::WRFileOut;
};

class WRFileIn final : public WRFile, public QIFStream {
 public:
  explicit WRFileIn(int32_t category);
  ~WRFileIn() override;

  void ResetBuffer() override;
  // Opens the file at the engine path for reading, with a new
  // serialization stream; false when it cannot be read.
  bool OpenFile(const std::string& path);
};
