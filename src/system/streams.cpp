/*
 * Adapts engine files, a growable buffer and a fixed memory block to the common stream interface.
 * The file streams pass reads, writes and seeks to a VFile, cutting 64-bit counts to 32 bits
 * first. A stream whose file failed to open, or that was closed, stays callable: its transfers
 * then move 0 bytes.
 */
#include "src/system/streams.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "src/system/byte_buffer.h"
#include "src/system/file_access.h"

namespace zrn {
namespace {

VFile* Open(const char* path, int mode) {
  FileOpener* const fileSystem = GetFileSystem();
  return fileSystem != nullptr && path != nullptr ? fileSystem->OpenFile(path, mode) : nullptr;
}

// Files are addressed with 32-bit positions; one call moves at most that far.
uint32_t Clamp32(uint64_t count) {
  // Saturates instead of truncating: a plain cast would turn a count of 2^32 + 5 into 5.
  return static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
}

// Clears the caller's pointer before closing, so a second Close, such as the one from the
// destructor, finds null and does nothing.
void CloseFile(VFile*& file, bool borrowed) {
  VFile* const closing = std::exchange(file, nullptr);
  if (closing != nullptr && !borrowed) closing->Close();
}

}  // namespace

CFileInputStream::CFileInputStream(const char* path) : file_(Open(path, kFileOpenRead)) {}

CFileInputStream CFileInputStream::CFileInputStreamFromHandle(int32_t handle, bool borrowed) {
  FileOpener* const fileSystem = GetFileSystem();
  return CFileInputStream(
      fileSystem != nullptr ? fileSystem->OpenFileByHandle(handle, kFileOpenRead) : nullptr,
      borrowed);
}

CFileInputStream CFileInputStream::CFileInputStreamFromFile(VFile* file, bool borrowed) {
  return CFileInputStream(file, borrowed);
}

// The source must give up its file, or its destructor would close the one this stream now uses.
CFileInputStream::CFileInputStream(CFileInputStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), borrowed_(other.borrowed_) {}

uint64_t CFileInputStream::Seek(uint64_t position) {
  if (file_ != nullptr) file_->Seek(static_cast<int64_t>(Clamp32(position)), 0);
  return position;
}

uint64_t CFileInputStream::Tell() const {
  return file_ != nullptr ? file_->GetPos() : 0;
}

void CFileInputStream::Close() {
  CloseFile(file_, borrowed_);
}

uint32_t CFileInputStream::Read(void* destination, uint64_t count) {
  return file_ != nullptr ? file_->Read(destination, Clamp32(count)) : 0;
}

uint64_t CFileInputStream::Remaining() const {
  if (file_ == nullptr) return 0;
  const uint32_t size = file_->GetSize();
  const uint32_t position = file_->GetPos();
  // The comparison keeps the unsigned subtraction from wrapping: position 120 in a file of 100
  // bytes gives 0.
  return position < size ? size - position : 0;
}

uint64_t CFileInputStream::Skip(uint64_t count) {
  if (file_ == nullptr) return 0;
  // Stops at the end of the file: at position 90 of 100, a skip of 25 moves 10 and returns 10.
  const uint64_t moved = std::min(count, Remaining());
  file_->Seek(static_cast<int64_t>(file_->GetPos() + moved), 0);
  return moved;
}

CFileOutputStream::CFileOutputStream(const char* path) : file_(Open(path, kFileOpenWrite)) {}

uint64_t CFileOutputStream::Seek(uint64_t position) {
  if (file_ != nullptr) file_->Seek(static_cast<int64_t>(Clamp32(position)), 0);
  return position;
}

uint64_t CFileOutputStream::Tell() const {
  return file_ != nullptr ? file_->GetPos() : 0;
}

void CFileOutputStream::Close() {
  CloseFile(file_, borrowed_);
}

uint32_t CFileOutputStream::Write(const void* data, uint64_t count) {
  return file_ != nullptr ? file_->Write(data, Clamp32(count)) : 0;
}

uint64_t CMemoryOutputStream::Seek(uint64_t position) {
  if (buffer_ != nullptr) buffer_->SetPosition(position);
  return position;
}

uint64_t CMemoryOutputStream::Tell() const {
  return buffer_ != nullptr ? buffer_->Position() : 0;
}

uint32_t CMemoryOutputStream::Write(const void* data, uint64_t count) {
  const uint32_t n = Clamp32(count);
  return buffer_ != nullptr && buffer_->Append(data, n) ? n : 0;
}

uint64_t CUserMemoryOutputStream::Seek(uint64_t position) {
  // Keeps position_ at or below capacity_, which the subtraction in Write depends on.
  position_ = static_cast<uint32_t>(std::min<uint64_t>(position, capacity_));
  return position;
}

void CUserMemoryOutputStream::Close() {
  memory_ = nullptr;
  // With capacity and position both zero, a later Write computes a count of 0 and never touches
  // the null pointer.
  capacity_ = 0;
  position_ = 0;
}

uint32_t CUserMemoryOutputStream::Write(const void* data, uint64_t count) {
  // Only the part that fits is taken: with capacity 16 and position 12, a write of 10 copies 4
  // bytes and returns 4, which is how the caller learns of the loss.
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, capacity_ - position_));
  if (n > 0) std::memcpy(memory_ + position_, data, n);
  position_ += n;
  return n;
}

}  // namespace zrn
