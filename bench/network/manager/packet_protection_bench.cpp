// Protect + check of one payload in each form, beside what the same job
// costs the library alone: zlib's crc32 over the payload for the CRC form
// (the ceiling: the form adds the word obfuscation), and a bare libgcrypt
// ChaCha20-Poly1305 seal + open for the sealed form. Also: decode and
// dispatch of a 10-message container through the server component, beside
// decoding the same 10 bodies with the codec alone.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "banks/gcrypt_library.h"
#include "network/formats/framing.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/chat_messages.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_component.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"
// Frames built by hand, as the tests build them.
#include "tests/network/formats/test_frames.h"

namespace {

// Times a packet's way from the client's protect step to the server's check, then a full receive
// that ends in dispatch. Both ends of the first pair get separate keys built from the same inputs,
// and each packet is checked right after it is made. The receive benchmark protects one frame of
// ten chats beforehand and feeds it to a server that counts what arrives; its peer decodes ten
// bodies straight from a writer. Formats have to be registered before messages are created or
// encoded.
constexpr int32_t kPlayer = 5;

// Each call makes a new key object owned by the caller. Two calls with one form give equal
// starting contents, so sender and receiver match without sharing state.
std::unique_ptr<AEncryptionData> KeyOf(PacketForm form) {
  auto key = std::make_unique<SClientEncryptionData>();
  if (form == PacketForm::Crc) {
    key->Init({});
  } else {
    AeadKey sealKey{};
    // A constant fill makes both ends derive from the same key and keeps runs repeatable.
    sealKey.fill(0x42);
    key->InitSealed(std::vector<uint8_t>(32, 1), sealKey);
  }
  return key;
}

void ProtectAndCheck(benchmark::State& state, PacketForm form) {
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  std::unique_ptr<AEncryptionData> sender = KeyOf(form);
  // The receiver holds a key object of its own, so whatever the sender changes in its key while
  // protecting doesn't reach this side.
  EncryptionDataQueue receive(KeyOf(form), kPlayer);
  std::vector<uint8_t> packet;
  for (auto _ : state) {
    // The same player number goes to both calls, with the role of the end that acts: the client
    // protects, the server checks.
    ProtectPacket(*sender, ChannelRole::Client, kPlayer, payload, packet);
    const CheckedPacket checked = CheckPacket(receive, ChannelRole::Server, kPlayer, packet, 0);
    benchmark::DoNotOptimize(checked.payload.data());
  }
  // The payload is counted once although it is both protected and checked. The library peers count
  // the same way, so the rates are comparable.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ProtectCheckCrcForm(benchmark::State& state) {
  ProtectAndCheck(state, PacketForm::Crc);
}
BENCHMARK(BM_ProtectCheckCrcForm)->Arg(64)->Arg(256)->Arg(1200);

void BM_Zlib_Crc32Twice(benchmark::State& state) {
  const std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    uLong crc = crc32(0L, payload.data(), static_cast<uInt>(payload.size()));
    // One pass stands for the protect side and one for the check. Both cover the same bytes, so
    // the XOR comes to zero; it is there to make the result depend on both passes.
    crc ^= crc32(0L, payload.data(), static_cast<uInt>(payload.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Zlib_Crc32Twice)->Arg(64)->Arg(256)->Arg(1200);

void BM_ProtectCheckSealedForm(benchmark::State& state) {
  ProtectAndCheck(state, PacketForm::Sealed);
}
BENCHMARK(BM_ProtectCheckSealedForm)->Arg(64)->Arg(256)->Arg(1200);

// One handle kept open, re-keyed per packet: the least the library needs.
void BM_Gcrypt_ChaChaPolySealOpen(benchmark::State& state) {
  std::vector<uint8_t> text(static_cast<size_t>(state.range(0)), 0x5A);
  AeadKey key{};
  key.fill(0x42);
  uint8_t nonce[12] = {};
  uint8_t tag[16];
  gcry_cipher_hd_t handle = nullptr;
  // The library has to be initialised before a cipher handle is opened.
  EnsureGcryptInitialized();
  gcry_cipher_open(&handle, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0);
  uint64_t counter = 0;
  for (auto _ : state) {
    ++counter;
    // The first four nonce bytes stay zero and the counter fills the other eight, so the nonce
    // changes with each iteration. The counter is raised first and starts at 1.
    std::memcpy(nonce + 4, &counter, 8);
    gcry_cipher_setkey(handle, key.data(), key.size());
    gcry_cipher_setiv(handle, nonce, sizeof nonce);
    // The eight counter bytes are authenticated but not encrypted. Associated data must go in
    // before the text in this mode.
    gcry_cipher_authenticate(handle, nonce + 4, 8);
    // Marks the next encrypt call as the last of the message, so it has to come directly before
    // it.
    gcry_cipher_final(handle);
    // A null input with length zero makes the library work in place. The decrypt below turns the
    // buffer back into the original text, so each iteration seals the same bytes.
    gcry_cipher_encrypt(handle, text.data(), text.size(), nullptr, 0);
    gcry_cipher_gettag(handle, tag, sizeof tag);
    // Opening starts over with the same key, nonce and associated data; a difference in any of
    // them would give another tag.
    gcry_cipher_setkey(handle, key.data(), key.size());
    gcry_cipher_setiv(handle, nonce, sizeof nonce);
    gcry_cipher_authenticate(handle, nonce + 4, 8);
    gcry_cipher_final(handle);
    gcry_cipher_decrypt(handle, text.data(), text.size(), nullptr, 0);
    // The tag is compared after decryption because it covers the ciphertext, which is taken in
    // during that call.
    benchmark::DoNotOptimize(gcry_cipher_checktag(handle, tag, sizeof tag));
  }
  gcry_cipher_close(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Gcrypt_ChaChaPolySealOpen)->Arg(64)->Arg(256)->Arg(1200);

class CountingServer final : public NetworkComponent {
 public:
  CountingServer(FrameReader& reader, NetDropCounters& drops, const NetClock& clock)
      : NetworkComponent(ChannelRole::Server, reader, drops, clock) {}
  void OnMessage(int32_t, NetworkMessage&, int32_t) override { ++dispatched; }
  using NetworkComponent::SendMsg;
  // This override would hide the base class's other SendMsg overloads, which the using line brings
  // back. It sends nothing and returns -1.
  int32_t SendMsg(int32_t, NetworkMessage&, int32_t, int32_t) override { return -1; }
  size_t dispatched = 0;
};

std::vector<NetworkMessageRef> TenChats() {
  std::vector<NetworkMessageRef> messages;
  for (int n = 0; n < 10; ++n) {
    NetworkMessageRef message = CreateNetworkMessage(15);
    // The cast is not checked at run time, so message type 15 must be created as a record of this
    // class.
    static_cast<NetworkChatRecord&>(*message).text = "a line of chat of ordinary length";
    messages.push_back(message);
  }
  return messages;
}

void BM_ReceiveContainerOfTen(benchmark::State& state) {
  RegisterFormats();
  ManualNetClock clock;
  NetDropCounters drops(clock);
  const FrameTimeList times;
  FramingReader reader(times);
  CountingServer server(reader, drops, clock);
  // The channel is opened for the player number that the packet is protected for and received
  // from.
  server.OpenChannel(kPlayer);
  const std::vector<NetworkMessageRef> messages = TenChats();
  std::vector<vorn::test::FrameEntry> entries;
  // The entries hold plain pointers, so the messages vector has to stay alive until the frame is
  // encoded.
  for (const NetworkMessageRef& message : messages) entries.push_back({15, message.Get()});
  const std::vector<uint8_t> frame = vorn::test::EncodeFrame(entries);
  std::vector<uint8_t> packet;
  // A copy of the initial client key does the protecting, which leaves the original as it was. The
  // temporary copy lives until the end of this statement.
  ProtectPacket(InitialClientEncryptionData().Copy().operator*(), ChannelRole::Client, kPlayer,
                frame, packet);
  std::vector<uint8_t> work;
  for (auto _ : state) {
    // Each iteration hands over a fresh copy, so it starts from the same bytes whatever the last
    // call did to its buffer. The copying is part of the measured time.
    work = packet;
    server.ReceiveMessage(kPlayer, work);
  }
  // Three iterations must dispatch 30 messages. A shortfall marks the run as failed, since a
  // dropped packet would otherwise show up as a fast one.
  if (server.dispatched != 10 * static_cast<size_t>(state.iterations()))
    state.SkipWithError("messages were dropped");
}
BENCHMARK(BM_ReceiveContainerOfTen);

void BM_Codec_DecodeTenBodies(benchmark::State& state) {
  RegisterFormats();
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(15);
  const std::vector<NetworkMessageRef> messages = TenChats();
  NetworkMessageWriter writer;
  // The ten bodies lie back to back in one writer without a frame around them, so one reader can
  // move from each to the next.
  for (const NetworkMessageRef& message : messages) EncodeMessage(writer, *message, format);
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    for (int n = 0; n < 10; ++n) {
      // Creating the message is inside the loop, so its cost counts along with the decoding.
      const NetworkMessageRef message = CreateNetworkMessage(15);
      DecodeItems(*message, reader, format, 15);
      benchmark::DoNotOptimize(message.Get());
    }
  }
}
BENCHMARK(BM_Codec_DecodeTenBodies);

}  // namespace
