#pragma once
// Shared pieces of the channel tests: datagrams made by hand, a tap that
// keeps what a peer sent and accepted, and the captures the wire checker
// reads afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_tap.h"
#include "network/transport/pcap_tap_writer.h"

namespace channel_test {

inline std::vector<uint8_t> MakeDatagram(uint16_t flags, uint32_t serial, uint32_t ackBase = 1,
                                         uint64_t ackBits = 0, uint32_t extra = 0,
                                         const std::vector<uint8_t>& body = {}) {
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = flags;
  header.serial = serial;
  header.ackBase = ackBase;
  header.ackBits = ackBits;
  header.extra = extra;
  std::vector<uint8_t> bytes(header.length);
  header.Encode(bytes.data());
  std::copy(body.begin(), body.end(), bytes.begin() + kDatagramHeaderSize);
  return bytes;
}

// Keeps the clear datagrams a peer sent and accepted, and passes each on to
// a capture file when one is open.
class RecordingTap final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t time,
                  const uint8_t* clear, const uint8_t* scrambled, size_t size) override {
    {
      std::lock_guard guard(lock_);
      (direction == TapDirection::kSent ? sent_ : received_).emplace_back(clear, clear + size);
    }
    if (capture_) capture_->OnDatagram(direction, remote, time, clear, scrambled, size);
  }

  // Writes a capture for the wire checker when the tests run under ctest.
  // Each folder is checked with the time-outs its tests run with.
  void CaptureAs(const std::string& name, const NetAddress& local,
                 const char* subfolder = "channel") {
    const char* folder = std::getenv("VORN_CAPTURE_DIR");
    if (folder == nullptr) return;
    const std::filesystem::path channelFolder = std::filesystem::path(folder) / subfolder;
    std::filesystem::create_directories(channelFolder);
    capture_ = std::make_unique<PcapTapWriter>(local);
    ASSERT_TRUE(capture_->Open((channelFolder / (name + ".pcap")).string()));
  }

  std::vector<DatagramHeader> SentHeaders() const {
    std::lock_guard guard(lock_);
    std::vector<DatagramHeader> headers;
    for (const auto& datagram : sent_) headers.push_back(DatagramHeader::Decode(datagram.data()));
    return headers;
  }
  std::vector<std::vector<uint8_t>> Sent() const {
    std::lock_guard guard(lock_);
    return sent_;
  }
  size_t SentCount() const {
    std::lock_guard guard(lock_);
    return sent_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<std::vector<uint8_t>> received_;
  std::unique_ptr<PcapTapWriter> capture_;
};

// The test's name, for capture files.
inline std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

}  // namespace channel_test
