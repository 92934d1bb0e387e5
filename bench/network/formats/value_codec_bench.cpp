// Encode and decode cost per value of the codec's number, float, vector,
// matrix and string forms, beside a plain LEB128 loop and a memcpy of the
// same bytes (the ceiling).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_string_tables.h"

namespace {

// Fixed, seeded inputs are built before the timed loop, and one iteration then runs over the whole
// set of 1024 values, so the item count is iterations times that number. The codec's encoders
// write into one writer that is cleared at the start of an iteration. The decoders have their
// bytes written once and open a new reader per iteration to start again at the first byte. A
// decoder has to use the compression method that wrote the bytes and read no more values than were
// written. Results go to DoNotOptimize or are followed by ClobberMemory, so the compiler can't
// drop the work.
constexpr int kValues = 1024;

// Values whose varuint takes exactly `bytes` bytes.
std::vector<uint32_t> VarUIntValues(int bytes) {
  // Seeding with the width gives the encode, decode and memcpy runs of one width the same values,
  // so their times can be compared.
  std::mt19937 random(bytes);
  // A varuint byte carries 7 bits, so n bytes begin at 2^(7(n-1)): two bytes cover 128 to 16383.
  // One byte starts at 0, because zero still takes a byte.
  const uint64_t low = bytes == 1 ? 0 : uint64_t{1} << (7 * (bytes - 1));
  // Five bytes could carry 35 bits, so the top is held at the 32-bit maximum. A larger pick would
  // be cut by the cast below and might then encode in fewer bytes.
  const uint64_t high = bytes == 5 ? 0xFFFFFFFFull : (uint64_t{1} << (7 * bytes)) - 1;
  std::uniform_int_distribution<uint64_t> pick(low, high);
  std::vector<uint32_t> values(kValues);
  for (uint32_t& v : values) v = static_cast<uint32_t>(pick(random));
  return values;
}

// Copies the bytes out, because the writer that holds them ends with this function. The codec's
// reader, the plain loop and memcpy all take their input from here, so they work on identical
// bytes.
std::vector<uint8_t> Encoded(const std::vector<uint32_t>& values) {
  NetworkMessageWriter writer;
  for (const uint32_t v : values) writer.WriteVarUInt(v);
  return {writer.Data(), writer.Data() + writer.Size()};
}

// The peer: an unchecked LEB128 loop over a buffer known to be well formed.
size_t PlainLeb128Decode(const uint8_t* p, uint32_t* out, int count) {
  // The start is kept so the return value can be the number of bytes consumed. That number depends
  // on the length of each value, which ties the whole loop to the caller's DoNotOptimize.
  const uint8_t* const start = p;
  for (int i = 0; i < count; ++i) {
    uint32_t value = 0;
    int shift = 0;
    uint8_t b;
    // The body runs before the test because even zero has one byte. Nothing checks for the end of
    // the buffer, so it must hold at least count values of at most five bytes each; a longer one
    // would shift past 32 bits.
    do {
      b = *p++;
      // The low group comes first: bytes AC 02 give 0x2C, then 2 << 7 = 256 is added, making 300.
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      shift += 7;
    } while ((b & 0x80) != 0);
    out[i] = value;
  }
  return static_cast<size_t>(p - start);
}

// The caller must provide room for five bytes per value, the longest form of a 32-bit number, as
// the output pointer moves on without a check.
size_t PlainLeb128Encode(const uint32_t* values, int count, uint8_t* out) {
  uint8_t* p = out;
  for (int i = 0; i < count; ++i) {
    uint32_t v = values[i];
    // While more than 7 bits remain, the low ones go out with the high bit set. For 300 the cast
    // keeps AC, v becomes 2, and the last byte 02 is written without the high bit, which ends the
    // value.
    while (v >= 0x80) {
      *p++ = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
  }
  return static_cast<size_t>(p - out);
}

void BM_VarUIntDecode(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Encoded(VarUIntValues(static_cast<int>(state.range(0))));
  std::vector<uint32_t> out(kValues);
  for (auto _ : state) {
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    // The out vector has exactly as many elements as there are encoded values, so this loop reads
    // the buffer once through.
    for (uint32_t& value : out) reader.ReadVarint(value);
    benchmark::DoNotOptimize(reader.Position());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
// Both ends of the range are included, giving one run for each varuint length.
BENCHMARK(BM_VarUIntDecode)->DenseRange(1, 5);

void BM_PlainLeb128Decode(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Encoded(VarUIntValues(static_cast<int>(state.range(0))));
  std::vector<uint32_t> out(kValues);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainLeb128Decode(bytes.data(), out.data(), kValues));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainLeb128Decode)->DenseRange(1, 5);

void BM_VarUIntEncode(benchmark::State& state) {
  const std::vector<uint32_t> values = VarUIntValues(static_cast<int>(state.range(0)));
  NetworkMessageWriter writer;
  // Room for the longest varuint, 5120 bytes in total, is asked for up front so that buffer growth
  // stays out of the timed loop.
  writer.ReserveCapacity(kValues * 5);
  for (auto _ : state) {
    writer.Clear();
    for (const uint32_t v : values) writer.WriteVarUInt(v);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VarUIntEncode)->DenseRange(1, 5);

void BM_PlainLeb128Encode(benchmark::State& state) {
  const std::vector<uint32_t> values = VarUIntValues(static_cast<int>(state.range(0)));
  // Sized for the worst case whatever the width under test, because the plain encoder relies on
  // its caller for space.
  std::vector<uint8_t> out(kValues * 5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainLeb128Encode(values.data(), kValues, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainLeb128Encode)->DenseRange(1, 5);

// The ceiling: copying the encoded bytes of the same values.
void BM_MemcpyOfVarUIntBytes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = Encoded(VarUIntValues(static_cast<int>(state.range(0))));
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  // Items are values here too, not bytes, so the copy's rate can be set directly beside the
  // decoders' rates for the same width.
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MemcpyOfVarUIntBytes)->DenseRange(1, 5);

std::vector<int32_t> SignedValues() {
  std::mt19937 random(7);
  std::vector<int32_t> values(kValues);
  // The shift of 0 to 30 keeps the sign and spreads the magnitudes, so small and large numbers of
  // both signs occur. The lowest 32-bit value shifted by 30 becomes -2. The remainder by 31 keeps
  // the shift below the width of the type.
  for (int32_t& v : values) v = static_cast<int32_t>(random()) >> (random() % 31);
  return values;
}

void BM_IntegerCompactEncode(benchmark::State& state) {
  const std::vector<int32_t> values = SignedValues();
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kValues * 5);
  for (auto _ : state) {
    writer.Clear();
    for (const int32_t v : values) writer.WriteInt(v, NetworkCompression::Compact);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IntegerCompactEncode);

void BM_IntegerCompactDecode(benchmark::State& state) {
  NetworkMessageWriter writer;
  // Encoding happens once, ahead of the timing, and the writer is left alone afterwards, so each
  // reader below sees the same bytes.
  for (const int32_t v : SignedValues()) writer.WriteInt(v, NetworkCompression::Compact);
  int32_t sink = 0;
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    int32_t value;
    for (int i = 0; i < kValues; ++i) {
      reader.ReadInt(value, NetworkCompression::Compact);
      sink += value;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IntegerCompactDecode);

std::vector<float> FloatValues(NetworkCompression method) {
  std::mt19937 random(11);
  const bool angle =
      method == NetworkCompression::AngleByte || method == NetworkCompression::AngleVarInt;
  // Angles stay within a half turn either way, in radians. The other methods get -0.2 to 1.2, so
  // about two values in seven fall outside 0 to 1 and the edges of that range are exercised as
  // well.
  std::uniform_real_distribution<float> pick(angle ? -3.0f : -0.2f, angle ? 3.0f : 1.2f);
  std::vector<float> values(kValues);
  for (float& v : values) v = pick(random);
  return values;
}

void BM_FloatEncode(benchmark::State& state) {
  // The benchmark argument is the enum's number. Renumbering NetworkCompression would change which
  // method is measured without a compile error.
  const auto method = static_cast<NetworkCompression>(state.range(0));
  const std::vector<float> values = FloatValues(method);
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kValues * 5);
  for (auto _ : state) {
    writer.Clear();
    for (const float v : values) writer.WriteFloat(v, method);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
// Eight runs: method 0, then 4 to 10. The decode benchmark lists the same arguments, so each
// encode time has its counterpart.
BENCHMARK(BM_FloatEncode)->Arg(0)->DenseRange(4, 10);

void BM_FloatDecode(benchmark::State& state) {
  const auto method = static_cast<NetworkCompression>(state.range(0));
  NetworkMessageWriter writer;
  for (const float v : FloatValues(method)) writer.WriteFloat(v, method);
  float sink = 0.0f;
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    float value;
    for (int i = 0; i < kValues; ++i) {
      reader.ReadFloat(value, method);
      // Adding up the results makes the final sum depend on each value read, and the sum is handed
      // over once after the loop.
      sink += value;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FloatDecode)->Arg(0)->DenseRange(4, 10);

std::vector<Vector3> Positions() {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> pick(-1000.0f, 14000.0f);
  std::vector<Vector3> values(kValues);
  // Braces fix the order of the three draws from left to right, so the seed gives the same vectors
  // wherever they are used. The middle component is divided by ten and spans -100 to 1400.
  for (Vector3& v : values) v = {pick(random), pick(random) / 10.0f, pick(random)};
  return values;
}

void BM_VectorWorldPositionEncode(benchmark::State& state) {
  const std::vector<Vector3> values = Positions();
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kValues * 4);
  for (auto _ : state) {
    writer.Clear();
    for (const Vector3& v : values) writer.WriteVector(v, NetworkCompression::WorldPosition);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VectorWorldPositionEncode);

void BM_VectorWorldPositionDecode(benchmark::State& state) {
  NetworkMessageWriter writer;
  for (const Vector3& v : Positions()) writer.WriteVector(v, NetworkCompression::WorldPosition);
  float sink = 0.0f;
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    Vector3 value;
    for (int i = 0; i < kValues; ++i) {
      reader.ReadVector(value, NetworkCompression::WorldPosition);
      sink += value.x;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VectorWorldPositionDecode);

std::vector<Matrix3> Orientations() {
  std::mt19937 random(17);
  // Yaw uses the full range; the other two angles are divided by three below and stay between -1
  // and 1.
  std::uniform_real_distribution<float> pick(-3.0f, 3.0f);
  std::vector<Matrix3> values(kValues);
  for (Matrix3& m : values)
    m.SetFromYawPitchRoll(pick(random), pick(random) / 3.0f, pick(random) / 3.0f);
  return values;
}

void BM_MatrixOrientationEncode(benchmark::State& state) {
  const std::vector<Matrix3> values = Orientations();
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kValues * 10);
  for (auto _ : state) {
    writer.Clear();
    for (const Matrix3& m : values) writer.WriteMatrix(m, NetworkCompression::Orientation);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MatrixOrientationEncode);

void BM_MatrixOrientationDecode(benchmark::State& state) {
  NetworkMessageWriter writer;
  for (const Matrix3& m : Orientations()) writer.WriteMatrix(m, NetworkCompression::Orientation);
  float sink = 0.0f;
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    Matrix3 value;
    for (int i = 0; i < kValues; ++i) {
      reader.ReadMatrix(value, NetworkCompression::Orientation);
      // One element per matrix goes into the sum, which keeps the added arithmetic small beside
      // the read.
      sink += value.m[0];
    }
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MatrixOrientationDecode);

// Names from the frequent-string table, so method 2 sends ids.
std::vector<RString> Names() {
  std::vector<RString> values;
  // Steps of 7 modulo 1216 share no factor, so the 1024 indices are all different; i = 200 gives
  // 1400 % 1216 = 184. Each string is built from the characters rather than from the table's own
  // string object.
  for (int i = 0; i < kValues; ++i)
    values.emplace_back(NetworkFrequentStrings().GetName(i * 7 % 1216).CStr());
  return values;
}

void BM_StringEncode(benchmark::State& state) {
  const auto method = static_cast<NetworkCompression>(state.range(0));
  const std::vector<RString> values = Names();
  NetworkMessageWriter writer;
  writer.ReserveCapacity(kValues * 40);
  for (auto _ : state) {
    writer.Clear();
    for (const RString& s : values) writer.WriteString(s, method);
    benchmark::DoNotOptimize(writer.Data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  // The writer still holds the last iteration's output, since it is cleared at the start of an
  // iteration and not at the end. The counter shows the size a method gains beside its time.
  state.counters["bytes_per_value"] = static_cast<double>(writer.Size()) / kValues;
}
BENCHMARK(BM_StringEncode)->Arg(0)->Arg(2);

void BM_StringDecode(benchmark::State& state) {
  const auto method = static_cast<NetworkCompression>(state.range(0));
  NetworkMessageWriter writer;
  for (const RString& s : Names()) writer.WriteString(s, method);
  // The strings are kept across iterations, so from the second one on a read replaces a string
  // that already has a value.
  std::vector<RString> out(kValues);
  for (auto _ : state) {
    NetworkMessageReader reader(writer.Data(), writer.Size());
    for (RString& s : out) reader.ReadString(s, method);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StringDecode)->Arg(0)->Arg(2);

}  // namespace
