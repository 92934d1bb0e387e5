#pragma once
// The two-way transfer object of binarized files. A stream is made either
// for loading (over an input stream) or for saving (over an output stream);
// each transfer reads into or writes from the caller's variable accordingly,
// so one routine per format serves both directions. All values are
// little-endian without alignment. Large blocks may be stored compressed
// (LZSS, or LZO1X when the stream's LZO flag is set), and a stack of
// positions lets a writer leave forward offsets that a reader uses to skip a
// section.
//
// The error code is sticky: nothing clears it, and formats read it to decide
// whether a load succeeded.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"

class InternedString;
class QIStream;
class QOStream;
class QOStrStream;
struct Matrix4;
struct Vector3;
template <class Char>
class RStringCT;
using RString = RStringCT<char>;

class SerializeBinStream {
 public:
  // Blocks below this size are always stored raw.
  static constexpr int32_t kMinCompressedSize = 1024;

  // For loading; the stream stays the caller's.
  explicit SerializeBinStream(QIStream& in);
  // For saving; the stream stays the caller's.
  explicit SerializeBinStream(QOStream& out);
  SerializeBinStream(const SerializeBinStream&) = delete;
  SerializeBinStream& operator=(const SerializeBinStream&) = delete;

  bool IsLoading() const { return in_ != nullptr; }
  bool IsSaving() const { return out_ != nullptr; }
  QIStream* GetLoadStream() const { return in_; }
  QOStream* GetSaveStream() const { return out_; }

  LSError GetError() const { return error_; }
  void SetError(LSError error) { error_ = error; }
  // A pointer that formats using the stream may keep for their own readers.
  void* GetContext() const { return context_; }
  void SetContext(void* context) { context_ = context; }
  // The version last transferred by Version; -1 before.
  int32_t GetVersion() const { return version_; }
  // For a stream over part of a file whose version was read elsewhere.
  void SetVersion(int32_t version) { version_ = version; }
  // Compressed blocks use LZO1X instead of LZSS; set alike for both
  // directions.
  void SetUseLzo(bool useLzo) { useLzo_ = useLzo; }
  bool UsesLzo() const { return useLzo_; }

  void Transfer(int32_t& value);
  void Transfer(uint32_t& value);
  void Transfer(float& value);
  void Transfer(int16_t& value);
  void Transfer(uint16_t& value);
  void Transfer(int64_t& value);
  void Transfer(uint8_t& value);
  // n bytes as they are.
  void TransferBinary(void* data, int32_t n);

  // Loading stops at a 0 byte, a 0xFF byte or the end of data.
  void TransferString(RString& text);
  // Loading stops at a 0 byte; the end of data first is an error, and the
  // text read so far is kept.
  void TransferInternedString(InternedString& text);
  // A signed 32-bit count, then the bytes. A negative count loads as empty;
  // a count beyond the data left is an error and loads as empty.
  void TransferByteArray(AutoArray<char>& bytes);
  // n bytes, compressed when asked and n is at least kMinCompressedSize.
  void TransferBuffer(void* data, int32_t n, bool compressed);
  // Saving writes current and returns true; loading reads the version and
  // returns whether it lies in [minimum, current]. Either way it is stored.
  bool Version(int32_t minimum, int32_t current);

  void LoadVector3(Vector3& v);
  void SaveVector3(const Vector3& v);
  // Stored position first, then the direction, up and aside axes.
  void LoadMatrix4(Matrix4& m);
  void SaveMatrix4(const Matrix4& m);
  // Both directions, in the order world files keep a transform: the aside,
  // up and direction axes, then the position.
  void TransferMatrix4(Matrix4& m);
  // Writes everything the memory stream holds as a block.
  void SaveStreamContents(const QOStrStream& stream, bool compressed);

  // The read (write) position; without an input (output) stream the misuse
  // is reported and 0 returned.
  int32_t ReportFileNotReadable();
  int32_t ReportFileNotWriteable();
  void SeekG(int32_t position);
  void SeekP(int32_t position);

  // Skippable sections. A writer calls BeginOffset, writes the section, then
  // EndOffset, which fills the placeholder with the position after the
  // section. A reader calls PushOffset at the placeholder, then SkipToOffset
  // to jump past the section or PopOffset when it has read it all.
  void BeginOffset();
  void EndOffset();
  void PushOffset();
  void PopOffset();
  void SkipToOffset();
  // Writes a placeholder (-1) and returns its position.
  int32_t WritePlaceholder();
  // Writes the current write position into the field at position.
  void PatchPosition(int32_t position);
  void PatchValue(int32_t position, int32_t value);
  // Tells the input stream that size bytes will be read.
  void PreRead(int32_t size);

  void LoadCompressed(void* data, int32_t n);
  void SaveCompressed(const void* data, int32_t n);
  void SkipCompressed(int32_t n, bool compressed);

  // True when count elements of elementSize bytes can still be read; a
  // count read from the data is checked so before anything is allocated.
  bool CountFits(int32_t count, int32_t elementSize) const;

 private:
  int32_t LoadInt32();
  void SaveInt32(int32_t value);
  bool PopOffsetTo(int32_t& position);
  void Fail(LSError error) { error_ = error; }

  QIStream* const in_ = nullptr;
  QOStream* const out_ = nullptr;
  LSError error_ = LSOK;
  void* context_ = nullptr;
  int32_t version_ = -1;
  bool useLzo_ = false;
  AutoArray<int32_t> offsets_;
};
