#include "network/transport/pcap_tap_writer.h"

#include <vector>

#include "core/diagnostics.h"

namespace {

constexpr size_t kIpHeader = 20;
constexpr size_t kUdpHeader = 8;
constexpr uint32_t kSnapLength = 65535;

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int n = 0; n < 4; ++n) out.push_back(static_cast<uint8_t>(value >> (8 * n)));
}
void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutBe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void PutBe32(std::vector<uint8_t>& out, uint32_t value) {
  PutBe16(out, static_cast<uint16_t>(value >> 16));
  PutBe16(out, static_cast<uint16_t>(value));
}

uint16_t IpChecksum(const uint8_t* header) {
  uint32_t sum = 0;
  for (size_t n = 0; n < kIpHeader; n += 2) sum += uint32_t{header[n]} << 8 | header[n + 1];
  while (sum >> 16 != 0) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

PcapTapWriter::PcapTapWriter(const NetAddress& local) : local_(local) {}

PcapTapWriter::~PcapTapWriter() {
  Close();
}

bool PcapTapWriter::Open(const std::string& path) {
  std::lock_guard guard(lock_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    LstF("Cannot create the capture file %s", path.c_str());
    return false;
  }
  std::vector<uint8_t> header;
  PutLe32(header, 0xA1B2C3D4);  // microsecond time stamps
  PutLe16(header, 2);
  PutLe16(header, 4);
  PutLe32(header, 0);  // time zone
  PutLe32(header, 0);  // accuracy
  PutLe32(header, kSnapLength);
  PutLe32(header, kLinkTypeIpv4);
  if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
    LstF("Cannot write the capture file %s", path.c_str());
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void PcapTapWriter::Close() {
  std::lock_guard guard(lock_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool PcapTapWriter::IsOpen() const {
  std::lock_guard guard(lock_);
  return file_ != nullptr;
}

void PcapTapWriter::OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t time,
                               const uint8_t*, const uint8_t* scrambled, size_t size) {
  if (size > kSnapLength - kIpHeader - kUdpHeader) return;
  const NetAddress& source = direction == TapDirection::kSent ? local_ : remote;
  const NetAddress& destination = direction == TapDirection::kSent ? remote : local_;
  const auto packetSize = static_cast<uint32_t>(kIpHeader + kUdpHeader + size);

  std::lock_guard guard(lock_);
  if (file_ == nullptr) return;
  std::vector<uint8_t> record;
  record.reserve(16 + packetSize);
  PutLe32(record, static_cast<uint32_t>(time / 1000000));
  PutLe32(record, static_cast<uint32_t>(time % 1000000));
  PutLe32(record, packetSize);
  PutLe32(record, packetSize);
  const size_t ip = record.size();
  record.push_back(0x45);  // version 4, five header words
  record.push_back(0);
  PutBe16(record, static_cast<uint16_t>(packetSize));
  PutBe16(record, ipIdentification_++);
  PutBe16(record, 0x4000);  // don't fragment
  // What the tap received is written one hop later than what it sent, so
  // that a reader can tell the two directions of one capture apart.
  record.push_back(static_cast<uint8_t>(direction == TapDirection::kSent ? kSentTimeToLive
                                                                         : kSentTimeToLive - 1));
  record.push_back(17);  // UDP
  PutBe16(record, 0);    // checksum, filled below
  PutBe32(record, source.ip);
  PutBe32(record, destination.ip);
  const uint16_t checksum = IpChecksum(record.data() + ip);
  record[ip + 10] = static_cast<uint8_t>(checksum >> 8);
  record[ip + 11] = static_cast<uint8_t>(checksum);
  PutBe16(record, source.port);
  PutBe16(record, destination.port);
  PutBe16(record, static_cast<uint16_t>(kUdpHeader + size));
  PutBe16(record, 0);  // no UDP checksum
  record.insert(record.end(), scrambled, scrambled + size);
  std::fwrite(record.data(), 1, record.size(), file_);
}
