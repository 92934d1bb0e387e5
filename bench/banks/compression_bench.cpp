// Decoder throughput, in bytes of output per second, against baselines: the
// LZSS decoder against memcpy, a plain-pointer decoder of the same format and
// liblzo2's decoder on the same data, the LZO1X decoders (over an input
// stream and over a buffered reader) against lzo1x_decompress_safe on the
// same blocks, and the LZ4 block sequence reader against the raw streaming
// decoder. The LZO1X blocks are packed both by lzo1x_1 (long matches found
// fast) and by lzo1x_999 (the densest packing: on binary records, mostly
// short matches between a few literals, the decoder's costliest shape).

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzo/lzo1x.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/lz4_frame_reader.h"
#include "banks/lzo_decoder.h"
#include "banks/lzss.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "tests/support/plain_lzss_decoder.h"
#include "tests/banks/sample_bytes.h"

namespace {

using vorn::test::SampleBytes;
using vorn::test::SampleKind;

// Each sample is exactly this long, and SetOutputBytes counts this many bytes per pass, so a
// benchmark over another length would report a wrong rate. It also has to fit the int32_t casts
// below.
constexpr size_t kDataSize = 1 << 20;

// Reads the first benchmark argument, so it serves only benchmarks registered with a kind there;
// BM_Memcpy has no arguments and names its kind itself.
SampleKind KindOf(const benchmark::State& state) {
  return static_cast<SampleKind>(state.range(0));
}

const std::string& Plain(SampleKind kind) {
  // All four samples are built on the first call and kept until exit. Callers fetch theirs before
  // the timed loop, so generation is never timed. The kind's numeric value is the index, so the
  // order here must follow the enum's values.
  static const std::string data[] = {
      SampleBytes(SampleKind::Random, kDataSize), SampleBytes(SampleKind::Runs, kDataSize),
      SampleBytes(SampleKind::Text, kDataSize), SampleBytes(SampleKind::Binary, kDataSize)};
  return data[static_cast<int>(kind)];
}

// The sample kinds, as the first argument of every decoder benchmark.
constexpr int kFirstKind = static_cast<int>(SampleKind::Random);
// The ranges built from these two bounds include both ends; a kind added past this one needs a new
// bound here and a sample in Plain.
constexpr int kLastKind = static_cast<int>(SampleKind::Binary);

std::string PackLzss(const std::string& plain) {
  auto coder = std::make_unique<SSCompress>();
  QOStrStream out;
  coder->EncodeBuffer(out, plain.data(), static_cast<int32_t>(plain.size()));
  // Built from pointer and length, because packed bytes may contain zeros that would end a C
  // string early.
  return std::string(out.GetData(), out.GetTotal());
}

// The LZO1X packers, as the second argument of the LZO1X benchmarks.
enum LzoPacker : int64_t { kLzo1x1 = 1, kLzo1x999 = 999 };

std::string PackLzo(const std::string& plain, int64_t packer) {
  // liblzo2 requires this before its other calls. The benchmarks get their blocks through here
  // first, so the library decoder is covered too.
  lzo_init();
  // The two compressors need work memory of different sizes, so the buffer follows the packer.
  std::vector<unsigned char> work(packer == kLzo1x999 ? LZO1X_999_MEM_COMPRESS
                                                      : LZO1X_1_MEM_COMPRESS);
  // The compressors are not told the buffer's capacity, so it must hold the worst case, where
  // incompressible data grows: 1048576 bytes of input give 1048576 + 65536 + 67 = 1114179.
  std::string packed(plain.size() + plain.size() / 16 + 67, '\0');
  lzo_uint size = packed.size();
  const auto* const from = reinterpret_cast<const unsigned char*>(plain.data());
  auto* const to = reinterpret_cast<unsigned char*>(packed.data());
  if (packer == kLzo1x999) {
    lzo1x_999_compress(from, plain.size(), to, &size, work.data());
  } else {
    // Any packer value other than 999 ends up here.
    lzo1x_1_compress(from, plain.size(), to, &size, work.data());
  }
  // The compressor has stored the packed length in size; the unused tail is cut so that decoders
  // see the block's exact end.
  packed.resize(size);
  return packed;
}

// lzo1x_999 takes about a second for a megabyte: each block is packed once
// per run, not once per benchmark.
const std::string& PackedLzo(const benchmark::State& state) {
  // Keyed by kind and packer. Map entries stay in place when others are added, so the returned
  // references remain valid. There is no lock, as the benchmarks calling this run on a single
  // thread.
  static std::map<std::pair<int64_t, int64_t>, std::string> packed;
  const std::pair<int64_t, int64_t> key(state.range(0), state.range(1));
  auto found = packed.find(key);
  if (found == packed.end()) {
    found = packed.emplace(key, PackLzo(Plain(KindOf(state)), state.range(1))).first;
  }
  return found->second;
}

// Registers every kind with both packers, in the argument order that PackedLzo reads: kind first,
// packer second.
void LzoInputs(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"kind", "packer"})
      ->ArgsProduct({benchmark::CreateDenseRange(kFirstKind, kLastKind, 1),
                     {kLzo1x1, kLzo1x999}});
}

// Appends the lowest byte first whatever the host's byte order: 65536 becomes 00 00 01 00.
void AppendUint32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The blocks alone, and the same blocks framed for the sequence reader.
struct Lz4Sequence {
  // In stream order; a block may refer back to the output of earlier ones, so they can't be
  // decoded singly or out of order.
  std::vector<std::string> blocks;
  // The plain size as a uint32, then for each block a uint32 with its packed length, followed by
  // its bytes. The top bit of the length marks the last block.
  std::string framed;
};

// Cuts the plain bytes into pieces of at most 64 KiB, so a megabyte gives 16 blocks, and packs
// them through one stream. That stream finds matches in earlier plain bytes where they lie, so the
// input must not move during the loop. Empty input gives a size of zero and no blocks.
Lz4Sequence PackLz4(const std::string& plain) {
  LZ4_stream_t stream;
  LZ4_initStream(&stream, sizeof stream);
  Lz4Sequence sequence;
  AppendUint32(sequence.framed, static_cast<uint32_t>(plain.size()));
  for (size_t offset = 0; offset < plain.size();) {
    const int n = static_cast<int>(std::min<size_t>(65536, plain.size() - offset));
    // With room for the compressor's worst case the call below can't run out of space, so its
    // result is used as a length directly.
    std::string packed(LZ4_compressBound(n), '\0');
    const int size = LZ4_compress_fast_continue(&stream, plain.data() + offset, packed.data(), n,
                                                static_cast<int>(packed.size()), 1);
    packed.resize(size);
    // Advanced before the header is written, so that the test below recognises the last block: the
    // sixteenth starts at 983040 and brings the offset to 1048576, the whole size.
    offset += n;
    AppendUint32(sequence.framed,
                 static_cast<uint32_t>(size) | (offset >= plain.size() ? 0x80000000u : 0));
    // Has to come before the move below, which gives the bytes away.
    sequence.framed += packed;
    sequence.blocks.push_back(std::move(packed));
  }
  return sequence;
}

// Counts unpacked bytes, whatever the packed size, so rates compare across formats and kinds. For
// the encoder this is its input.
void SetOutputBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kDataSize));
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& plain = Plain(SampleKind::Text);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), plain.data(), plain.size());
    benchmark::DoNotOptimize(out.data());
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_Memcpy);

void BM_LzssDecode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string packed = PackLzss(plain);
  std::string out(plain.size(), '\0');
  // Working memory lent to the decoder, set up once outside the timed loop.
  char ring[SSCompress::kRingSize];
  for (auto _ : state) {
    // Decoding consumes the stream, so each pass needs a new one; making it is part of the
    // measured time.
    QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
    benchmark::DoNotOptimize(
        SSCompress::Decode(ring, out.data(), static_cast<int32_t>(out.size()), in));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzssDecode)->DenseRange(kFirstKind, kLastKind);

// Decodes the same packed bytes as BM_LzssDecode, but from a begin and end pointer with no stream
// object in between.
void BM_LzssPlainPointerDecode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string packed = PackLzss(plain);
  std::string out(plain.size(), '\0');
  const auto* const begin = reinterpret_cast<const unsigned char*>(packed.data());
  for (auto _ : state) {
    const bool decoded = PlainLzssDecode(begin, begin + packed.size(),
                                                reinterpret_cast<unsigned char*>(out.data()),
                                                static_cast<int32_t>(out.size()));
    if (!decoded) state.SkipWithError("the block did not decode");
    benchmark::DoNotOptimize(out.data());
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzssPlainPointerDecode)->DenseRange(kFirstKind, kLastKind);

// Passes over the block without an output buffer; the plain size tells it how much unpacked data
// to go past.
void BM_LzssSkip(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string packed = PackLzss(plain);
  char ring[SSCompress::kRingSize];
  for (auto _ : state) {
    QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
    benchmark::DoNotOptimize(SSCompress::Skip(ring, static_cast<int32_t>(plain.size()), in));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzssSkip)->DenseRange(kFirstKind, kLastKind);

void BM_LzssEncode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  // One coder serves all passes, so its allocation is not timed, while the growth of each pass's
  // output stream is.
  auto coder = std::make_unique<SSCompress>();
  for (auto _ : state) {
    QOStrStream out;
    coder->EncodeBuffer(out, plain.data(), static_cast<int32_t>(plain.size()));
    benchmark::DoNotOptimize(out.GetTotal());
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzssEncode)->DenseRange(kFirstKind, kLastKind)->Unit(benchmark::kMillisecond);

// liblzo2's decoder on the same data: the practical ceiling for LZSS, and
// the baseline of the LZO1X stream decoder.
void BM_LibraryLzoDecode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string& packed = PackedLzo(state);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    // In and out: the capacity going in, the decoded length coming back, so it is set again for
    // each pass.
    lzo_uint length = out.size();
    benchmark::DoNotOptimize(
        lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                              reinterpret_cast<unsigned char*>(out.data()), &length, nullptr));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LibraryLzoDecode)->Apply(LzoInputs);

void BM_LzoStreamDecode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string& packed = PackedLzo(state);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
    size_t length = out.size();
    benchmark::DoNotOptimize(Lzo1xDecodeQIStream(in, out.data(), length));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzoStreamDecode)->Apply(LzoInputs);

void BM_LzoBufferedReaderDecode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const std::string& packed = PackedLzo(state);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    // Source and reader are both rebuilt for each pass, and their construction counts in the time.
    zrn::CBufferInputStream source(packed.data(), packed.size());
    BufferedStreamReader reader(source, static_cast<int32_t>(packed.size()));
    size_t length = out.size();
    benchmark::DoNotOptimize(Lzo1xDecodeStream(reader, out.data(), length));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LzoBufferedReaderDecode)->Apply(LzoInputs);

void BM_LibraryLz4Decode(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const Lz4Sequence sequence = PackLz4(plain);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    LZ4_streamDecode_t context;
    // Forgets the previous pass's history, since every pass starts again at the first block.
    LZ4_setStreamDecode(&context, nullptr, 0);
    char* to = out.data();
    for (const std::string& block : sequence.blocks) {
      // The result is the number of bytes written, so blocks land end to end and each finds the
      // earlier output it refers to directly before it. The capacity is the piece size PackLz4
      // cuts: 16 times 65536 fills the buffer exactly.
      to += LZ4_decompress_safe_continue(&context, block.data(), to, static_cast<int>(block.size()),
                                         65536);
    }
    benchmark::DoNotOptimize(to);
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_LibraryLz4Decode)->DenseRange(kFirstKind, kLastKind);

// Reads the same packed blocks as BM_LibraryLz4Decode, with the size and block headers parsed as
// well.
void BM_Lz4FrameReader(benchmark::State& state) {
  const std::string& plain = Plain(KindOf(state));
  const Lz4Sequence sequence = PackLz4(plain);
  std::string out(plain.size(), '\0');
  for (auto _ : state) {
    zrn::CBufferInputStream in(sequence.framed.data(), sequence.framed.size());
    benchmark::DoNotOptimize(Lz4FrameReader(in, out.data(), static_cast<int32_t>(out.size())));
  }
  SetOutputBytes(state);
}
BENCHMARK(BM_Lz4FrameReader)->DenseRange(kFirstKind, kLastKind);

}  // namespace
