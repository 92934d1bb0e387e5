#pragma once
// Writes what a tap sees to a classic pcap file of raw IPv4 packets (link
// type 228): each datagram as it travelled, scrambled, inside an IPv4 and a
// UDP header between the peer's own address and the remote one. Tools such
// as tshark and tools/net_checker read it.

#include <cstdio>
#include <mutex>
#include <string>

#include "network/transport/datagram_tap.h"

class PcapTapWriter final : public DatagramTap {
 public:
  // `local` is the tapped peer's own address.
  explicit PcapTapWriter(const NetAddress& local);
  ~PcapTapWriter() override;
  PcapTapWriter(const PcapTapWriter&) = delete;
  PcapTapWriter& operator=(const PcapTapWriter&) = delete;

  // Creates (or replaces) the file and writes its header; false on failure.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;

  void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t time,
                  const uint8_t* clear, const uint8_t* scrambled, size_t size) override;

  // The link type of raw IPv4 packets.
  static constexpr uint32_t kLinkTypeIpv4 = 228;
  // The IPv4 time to live of sent datagrams; received ones carry one less.
  static constexpr uint8_t kSentTimeToLive = 64;

 private:
  const NetAddress local_;
  mutable std::mutex lock_;
  std::FILE* file_ = nullptr;
  uint16_t ipIdentification_ = 0;
};
