/*
 * Moves values between the caller's variables and a byte stream, in the direction fixed by the
 * constructor used. The Transfer functions choose the direction themselves, while the one-way Load
 * and Save helpers need a stream made for their direction. Reader and writer must make the same
 * calls with the same sizes and LZO flag, because the data carries no type marks and no packed
 * sizes. A failed block or string sets the error code and returns normally, so the caller has to
 * check the code afterwards. The offset stack serves both directions: a writer keeps placeholder
 * positions on it, a reader keeps jump targets.
 */
#include "banks/serialize_bin_stream.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <memory>

#include "banks/lzo_decoder.h"
#include "banks/lzss.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/containers/array_allocators.h"
#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

namespace {

// Strings up to this length are gathered without allocating.
constexpr int kInlineString = 4096;
using StringBuffer = AutoArray<char, MemAllocLocal<char, kInlineString>>;

// Shifting instead of copying memory fixes the byte order on any host: 0x01020304 is written as 04
// 03 02 01.
void Put32(QOStream& out, uint32_t value) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  out.Write(bytes, sizeof bytes);
}

// The bits are copied, not converted, so a saved float loads back with the same bit pattern.
uint32_t FloatBits(float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// liblzo2's check of its build, run once: it costs more than decoding a
// small block.
bool LzoReady() {
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

}  // namespace

SerializeBinStream::SerializeBinStream(QIStream& in) : in_(&in) {}

SerializeBinStream::SerializeBinStream(QOStream& out) : out_(&out) {}

int32_t SerializeBinStream::LoadInt32() {
  return in_->ReadInt32();
}

void SerializeBinStream::SaveInt32(int32_t value) {
  Put32(*out_, static_cast<uint32_t>(value));
}

void SerializeBinStream::Transfer(int32_t& value) {
  if (IsLoading()) {
    value = LoadInt32();
  } else {
    SaveInt32(value);
  }
}

void SerializeBinStream::Transfer(uint32_t& value) {
  if (IsLoading()) {
    value = static_cast<uint32_t>(LoadInt32());
  } else {
    Put32(*out_, value);
  }
}

void SerializeBinStream::Transfer(float& value) {
  if (IsLoading()) {
    value = BitsFloat(static_cast<uint32_t>(LoadInt32()));
  } else {
    Put32(*out_, FloatBits(value));
  }
}

void SerializeBinStream::Transfer(int16_t& value) {
  if (IsLoading()) {
    value = in_->ReadInt16();
  } else {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    out_->Write(bytes, sizeof bytes);
  }
}

// Going through the signed overload keeps the bits: 65535 travels as -1 and comes back as 65535.
// When loading, the value passed in is overwritten.
void SerializeBinStream::Transfer(uint16_t& value) {
  int16_t bits = static_cast<int16_t>(value);
  Transfer(bits);
  value = static_cast<uint16_t>(bits);
}

void SerializeBinStream::Transfer(int64_t& value) {
  if (IsLoading()) {
    value = in_->ReadInt64();
  } else {
    const uint64_t bits = static_cast<uint64_t>(value);
    // The low half goes first, which makes the eight bytes one little-endian value.
    Put32(*out_, static_cast<uint32_t>(bits));
    Put32(*out_, static_cast<uint32_t>(bits >> 32));
  }
}

void SerializeBinStream::Transfer(uint8_t& value) {
  if (IsLoading()) {
    const int c = in_->Get();
    // The end of data reads as 0xFF, the same as a stored 0xFF byte, and sets no error here.
    value = c < 0 ? 0xFF : static_cast<uint8_t>(c);
  } else {
    out_->Write(&value, 1);
  }
}

void SerializeBinStream::TransferBinary(void* data, int32_t n) {
  if (n <= 0) return;
  if (IsLoading()) {
    in_->Read(data, static_cast<uint64_t>(n));
  } else {
    out_->Write(data, static_cast<uint64_t>(n));
  }
}

void SerializeBinStream::TransferString(RString& text) {
  if (IsSaving()) {
    // The extra byte is the terminating zero that loading stops at.
    out_->Write(text.CStr(), text.GetLength() + 1);
    return;
  }
  StringBuffer buffer;
  for (;;) {
    const int c = in_->Get();
    if (c <= 0 || c == 0xFF) break;
    buffer.Add(static_cast<char>(c));
  }
  // The length is passed along, so this buffer needs no terminator, unlike the one for interned
  // strings.
  text.AssignChars(buffer.Data(), static_cast<size_t>(buffer.Size()));
}

void SerializeBinStream::TransferInternedString(InternedString& text) {
  if (IsSaving()) {
    out_->Write(text.CStr(), text.GetLength() + 1);
    return;
  }
  StringBuffer buffer;
  for (;;) {
    const int c = in_->Get();
    if (c == 0) break;
    if (c < 0) {
      ErrF("%s", "EOF in string");
      // The error code is what tells a cut string from a complete one, since the text is interned
      // either way.
      Fail(LSUnsupportedFormat);
      break;
    }
    buffer.Add(static_cast<char>(c));
  }
  // InternString gets no length, so the text has to end in a zero.
  buffer.Add('\0');
  InternString(text, buffer.Data());
}

// A stream made for saving gives false, as do negative arguments. The product is taken in 64 bits:
// 70000 elements of 70000 bytes are 4900000000, which would wrap in 32 bits and could seem to fit.
bool SerializeBinStream::CountFits(int32_t count, int32_t elementSize) const {
  if (in_ == nullptr || count < 0 || elementSize < 0) return false;
  const uint64_t size = in_->GetDataSize();
  const uint64_t position = in_->Tell();
  const uint64_t left = position < size ? size - position : 0;
  return static_cast<uint64_t>(count) * static_cast<uint64_t>(elementSize) <= left;
}

void SerializeBinStream::TransferByteArray(AutoArray<char>& bytes) {
  if (IsSaving()) {
    SaveInt32(bytes.Size());
    if (bytes.Size() > 0) out_->Write(bytes.Data(), static_cast<uint64_t>(bytes.Size()));
    return;
  }
  const int32_t count = LoadInt32();
  if (count <= 0) {
    bytes.Resize(0);
    return;
  }
  // A damaged count must not allocate more than the data could fill.
  if (!CountFits(count, 1)) {
    ErrF("Byte array of %d bytes runs past the end of the data", count);
    Fail(LSUnsupportedFormat);
    bytes.Resize(0);
    return;
  }
  bytes.Resize(count);
  in_->Read(bytes.Data(), static_cast<uint64_t>(count));
}

// The size is not stored, so the reader must pass the same n and the same compressed flag as the
// writer did.
void SerializeBinStream::TransferBuffer(void* data, int32_t n, bool compressed) {
  if (IsSaving()) {
    if (compressed) {
      SaveCompressed(data, n);
    } else if (n > 0) {
      out_->Write(data, static_cast<uint64_t>(n));
    }
    return;
  }
  if (compressed) {
    LoadCompressed(data, n);
  } else if (n > 0) {
    in_->Read(data, static_cast<uint64_t>(n));
  }
}

bool SerializeBinStream::Version(int32_t minimum, int32_t current) {
  if (IsSaving()) {
    SaveInt32(current);
    version_ = current;
    return true;
  }
  version_ = LoadInt32();
  return minimum <= version_ && version_ <= current;
}

void SerializeBinStream::LoadVector3(Vector3& v) {
  Transfer(v.x);
  Transfer(v.y);
  Transfer(v.z);
}

void SerializeBinStream::SaveVector3(const Vector3& v) {
  // Transfer takes a changeable reference, so a const vector is saved through a copy.
  Vector3 copy = v;
  Transfer(copy.x);
  Transfer(copy.y);
  Transfer(copy.z);
}

void SerializeBinStream::LoadMatrix4(Matrix4& m) {
  Vector3 axis;
  LoadVector3(m.position);
  // Columns run 2, 1, 0 after the position, the reverse of TransferMatrix4. The two layouts cannot
  // be mixed, though both take 48 bytes.
  for (int column = 2; column >= 0; --column) {
    LoadVector3(axis);
    m.orientation.SetColumn(column, axis);
  }
}

void SerializeBinStream::SaveMatrix4(const Matrix4& m) {
  SaveVector3(m.position);
  for (int column = 2; column >= 0; --column) SaveVector3(m.orientation.Column(column));
}

void SerializeBinStream::TransferMatrix4(Matrix4& m) {
  for (int column = 0; column < 3; ++column) {
    // The axis starts with the current column, which is what saving writes; loading overwrites it
    // and then stores it back.
    Vector3 axis = m.orientation.Column(column);
    Transfer(axis.x);
    Transfer(axis.y);
    Transfer(axis.z);
    if (IsLoading()) m.orientation.SetColumn(column, axis);
  }
  Transfer(m.position.x);
  Transfer(m.position.y);
  Transfer(m.position.z);
}

void SerializeBinStream::SaveStreamContents(const QOStrStream& stream, bool compressed) {
  const int32_t n = static_cast<int32_t>(stream.GetTotal());
  // The const_cast holds only for a saving stream, where the data is just read; a loading stream
  // would write into the memory stream.
  TransferBuffer(const_cast<char*>(stream.GetData()), n, compressed);
}

int32_t SerializeBinStream::ReportFileNotReadable() {
  if (in_ == nullptr) {
    ErrF("%s", "File is not readable");
    return 0;
  }
  return static_cast<int32_t>(in_->Tell());
}

int32_t SerializeBinStream::ReportFileNotWriteable() {
  if (out_ == nullptr) {
    ErrF("%s", "File is not writeable");
    return 0;
  }
  return static_cast<int32_t>(out_->Tell());
}

void SerializeBinStream::SeekG(int32_t position) {
  if (in_ == nullptr) {
    ErrF("%s", "Cannot SeekG on output stream");
    return;
  }
  in_->Seek(static_cast<uint32_t>(position));
}

void SerializeBinStream::SeekP(int32_t position) {
  if (out_ == nullptr) {
    ErrF("%s", "Cannot SeekP on input stream");
    return;
  }
  out_->Seek(static_cast<uint32_t>(position));
}

void SerializeBinStream::BeginOffset() {
  offsets_.Add(WritePlaceholder());
}

// The last offset added comes off first, so sections may be nested but must be closed in reverse
// order.
bool SerializeBinStream::PopOffsetTo(int32_t& position) {
  if (offsets_.Size() == 0) {
    ErrF("%s", "Offset stack is empty");
    return false;
  }
  position = offsets_.Data()[offsets_.Size() - 1];
  offsets_.Resize(offsets_.Size() - 1);
  return true;
}

// With a placeholder at 100 and a section of 46 bytes after it, the end is 150; that value is
// written at 100 and writing goes on at 150.
void SerializeBinStream::EndOffset() {
  const int32_t end = ReportFileNotWriteable();
  int32_t placeholder = 0;
  // The stream is tested before the pop, so a misplaced call on a loading stream leaves the stack
  // as it was.
  if (out_ == nullptr || !PopOffsetTo(placeholder)) return;
  PatchValue(placeholder, end);
}

void SerializeBinStream::PushOffset() {
  if (in_ == nullptr) {
    ErrF("%s", "File is not readable");
    return;
  }
  // The value read is the position after the section, kept until the reader either jumps there or
  // drops it.
  offsets_.Add(LoadInt32());
}

void SerializeBinStream::PopOffset() {
  int32_t dropped = 0;
  PopOffsetTo(dropped);
}

void SerializeBinStream::SkipToOffset() {
  int32_t position = 0;
  if (PopOffsetTo(position)) SeekG(position);
}

int32_t SerializeBinStream::WritePlaceholder() {
  const int32_t position = ReportFileNotWriteable();
  if (out_ != nullptr) SaveInt32(-1);
  return position;
}

void SerializeBinStream::PatchPosition(int32_t position) {
  PatchValue(position, ReportFileNotWriteable());
}

void SerializeBinStream::PatchValue(int32_t position, int32_t value) {
  // The position is taken before seeking back, so that later writes continue at the end and not
  // just after the patched field.
  const int32_t back = ReportFileNotWriteable();
  if (out_ == nullptr) return;
  out_->Seek(static_cast<uint32_t>(position));
  SaveInt32(value);
  out_->Seek(static_cast<uint32_t>(back));
}

void SerializeBinStream::PreRead(int32_t size) {
  if (in_ != nullptr && size > 0) in_->PreRead(static_cast<uint64_t>(size));
}

void SerializeBinStream::SaveCompressed(const void* data, int32_t n) {
  if (n <= 0) return;
  // LoadCompressed and SkipCompressed apply the same limit; changing it on one side would make raw
  // bytes be decoded as packed ones.
  if (n < kMinCompressedSize) {
    out_->Write(data, static_cast<uint64_t>(n));
    return;
  }
  if (!useLzo_) {
    const auto coder = std::make_unique<SSCompress>();
    coder->EncodeBuffer(*out_, data, n);
    return;
  }
  if (!LzoReady()) {
    Fail(LSUnsupportedFormat);
    return;
  }
  const size_t size = static_cast<size_t>(n);
  // LZO can enlarge data that does not compress, so the buffer has room for the worst case: 1024
  // bytes get 1024 + 64 + 67 = 1155.
  const std::unique_ptr<unsigned char[]> packed(new unsigned char[size + size / 16 + 67]);
  const std::unique_ptr<unsigned char[]> work(new unsigned char[LZO1X_1_MEM_COMPRESS]);
  lzo_uint packedSize = 0;
  if (lzo1x_1_compress(static_cast<const unsigned char*>(data), size, packed.get(), &packedSize,
                       work.get()) != LZO_E_OK) {
    Fail(LSUnsupportedFormat);
    return;
  }
  // The packed size is not written in front of the block; the reader finds its end by decoding
  // until n bytes are out.
  out_->Write(packed.get(), packedSize);
}

void SerializeBinStream::LoadCompressed(void* data, int32_t n) {
  if (n <= 0) return;
  if (n < kMinCompressedSize) {
    in_->Read(data, static_cast<uint64_t>(n));
    return;
  }
  if (useLzo_) {
    if (!LzoReady()) {
      Fail(LSUnsupportedFormat);
      return;
    }
    // Passed in as the room in data and compared afterwards as the number of bytes decoded.
    size_t length = static_cast<size_t>(n);
    // A block that decodes short would leave the tail of the data stale.
    if (Lzo1xDecodeQIStream(*in_, data, length) != kLzoOk || length != static_cast<size_t>(n)) {
      Fail(LSUnsupportedFormat);
    }
    return;
  }
  char ring[SSCompress::kRingSize];
  if (!SSCompress::Decode(ring, static_cast<char*>(data), n, *in_)) {
    LstF("Error in SerializeBinStream decoding");
    Fail(LSUnsupportedFormat);
  }
}

// A block's packed length is unknown, so passing over it means decoding it. With the compressed
// flag, n = 1023 is still a plain seek of 1023 bytes, while n = 1024 is decoded.
void SerializeBinStream::SkipCompressed(int32_t n, bool compressed) {
  if (n <= 0) return;
  if (compressed && n >= kMinCompressedSize) {
    if (useLzo_) {
      // The LZO path decodes into memory that is thrown away, and a damaged block sets the error
      // code as in a real load.
      const std::unique_ptr<char[]> scratch(new char[static_cast<size_t>(n)]);
      LoadCompressed(scratch.get(), n);
      return;
    }
    char ring[SSCompress::kRingSize];
    if (!SSCompress::Skip(ring, n, *in_)) {
      LstF("Error in SerializeBinStream decoding");
      Fail(LSUnsupportedFormat);
    }
    return;
  }
  // Raw data takes exactly n bytes, so moving the read position is enough.
  in_->Seek(in_->Tell() + static_cast<uint64_t>(n));
}
