#include "tools/pack_writer/iff_writer.h"

#include <stdexcept>

namespace zrn::tools {
namespace {

void AppendLittleEndian(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

IffWriter::IffWriter(const char (&formType)[5]) {
  bytes_ = "FORM";
  bytes_.append(4, '\0');
  bytes_.append(formType, 4);
}

IffWriter& IffWriter::BeginChunk(const char (&id)[5]) {
  bytes_.append(id, 4);
  open_.push_back(bytes_.size());
  bytes_.append(4, '\0');
  return *this;
}

IffWriter& IffWriter::EndChunk() {
  if (open_.empty()) throw std::logic_error("IffWriter: EndChunk without a chunk");
  const size_t sizeAt = open_.back();
  open_.pop_back();
  PatchSize(sizeAt, static_cast<uint32_t>(bytes_.size() - sizeAt - 4));
  return *this;
}

IffWriter& IffWriter::Bytes(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

IffWriter& IffWriter::Short(int16_t value) {
  AppendLittleEndian(bytes_, static_cast<uint16_t>(value), 2);
  return *this;
}

IffWriter& IffWriter::Int(int32_t value) {
  AppendLittleEndian(bytes_, static_cast<uint32_t>(value), 4);
  return *this;
}

IffWriter& IffWriter::String(const std::string& text) {
  Int(static_cast<int32_t>(text.size() + 1));
  bytes_ += text;
  bytes_.push_back('\0');
  return *this;
}

IffWriter& IffWriter::AbsentString() {
  return Int(-1);
}

std::string IffWriter::Finish() {
  if (!open_.empty()) throw std::logic_error("IffWriter: a chunk is still open");
  PatchSize(4, static_cast<uint32_t>(bytes_.size() - 8));
  return bytes_;
}

void IffWriter::PatchSize(size_t at, uint32_t size) {
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>(size >> (8 * (3 - i)));
}

}  // namespace zrn::tools
