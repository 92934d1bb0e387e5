// The stored records' encoding beside msgpack-c on the same values, and the
// record frame beside calling liblz4 directly on the same bytes.

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <msgpack.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "persistence/lz4_frame.h"

namespace {

// One character-like record: ids and counters, positions and health
// fractions, a name and an item class, an orientation.
struct Record {
  int32_t id;
  int32_t counter;
  float position[3];
  float health;
  std::string name;
  std::string itemClass;
  Vector3 direction;
};

// Built once, on the first call, and shared by both encoders, so they work on the same values. The
// fixed seed repeats the same sequence in each run.
const std::vector<Record>& Records() {
  static const std::vector<Record> records = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> id(0, 1 << 24);
    std::uniform_int_distribution<int32_t> small(0, 200);
    std::uniform_real_distribution<float> coordinate(0.0f, 15000.0f);
    std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.28f);
    std::vector<Record> out(1000);
    for (size_t i = 0; i < out.size(); ++i) {
      const float a = angle(random);
      // Braced initialisers are evaluated left to right, so the random draws happen in field
      // order; reordering the fields would change the data. The middle coordinate is scaled down
      // to 0 to 150, and the sine and cosine of one angle give a horizontal direction of unit
      // length.
      out[i] = {id(random),
                small(random),
                {coordinate(random), coordinate(random) * 0.01f, coordinate(random)},
                fraction(random),
                "Survivor_" + std::to_string(i),
                i % 2 == 0 ? "AmmoBox_545x39" : "Rifle_Mosin9130",
                {std::sin(a), 0.0f, std::cos(a)}};
    }
    return out;
  }();
  return records;
}

// The order of the writes is the format: BM_ValuePackRead reads two ints, four floats, two strings
// and a packed vector per record, and must change together with this.
void WriteOurs(ValuePackWriter& writer) {
  for (const Record& r : Records()) {
    writer.WriteInt(r.id);
    writer.WriteInt(r.counter);
    for (const float p : r.position) writer.WriteFloat(p);
    writer.WriteFloat(r.health);
    writer.WriteString(r.name);
    writer.WriteString(r.itemClass);
    writer.WritePackedVector(r.direction);
  }
}

void PackPeer(msgpack_packer& packer) {
  for (const Record& r : Records()) {
    msgpack_pack_int32(&packer, r.id);
    msgpack_pack_int32(&packer, r.counter);
    for (const float p : r.position) msgpack_pack_float(&packer, p);
    msgpack_pack_float(&packer, r.health);
    msgpack_pack_str_with_body(&packer, r.name.data(), r.name.size());
    msgpack_pack_str_with_body(&packer, r.itemClass.data(), r.itemClass.size());
    // The array header keeps the three components together as one object of 16 bytes (1 + 3 * 5).
    // Without it the reader would meet three loose floats and add all of them, not just x.
    msgpack_pack_array(&packer, 3);
    msgpack_pack_float(&packer, r.direction.x);
    msgpack_pack_float(&packer, r.direction.y);
    msgpack_pack_float(&packer, r.direction.z);
  }
}

void BM_ValuePackWrite(benchmark::State& state) {
  ValuePackBuffer buffer;
  buffer.Init(1 << 16);
  for (auto _ : state) {
    // Back to the start, so each pass writes over the last one instead of growing the buffer.
    buffer.Seek(0, 0);
    ValuePackWriter writer(buffer);
    WriteOurs(writer);
    benchmark::DoNotOptimize(buffer.Data());
  }
  // The encoded size of one pass over the 1000 records, to set beside msgpack's count.
  state.counters["bytes"] = static_cast<double>(buffer.Size());
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValuePackWrite);

void BM_MsgpackWrite(benchmark::State& state) {
  msgpack_sbuffer buffer;
  msgpack_sbuffer_init(&buffer);
  msgpack_packer packer;
  msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
  for (auto _ : state) {
    // Emptying by size alone keeps the allocation, so later passes reuse the memory. The packer
    // holds only a pointer to the buffer and needs no new init.
    buffer.size = 0;
    PackPeer(packer);
    benchmark::DoNotOptimize(buffer.data);
  }
  state.counters["bytes"] = static_cast<double>(buffer.size);
  msgpack_sbuffer_destroy(&buffer);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MsgpackWrite);

void BM_ValuePackRead(benchmark::State& state) {
  ValuePackWriter writer;
  // Encoded once outside the loop, so only decoding is timed; the writer must live as long as the
  // readers that point into its data.
  WriteOurs(writer);
  for (auto _ : state) {
    ValuePackReader reader(writer.Data(), writer.Size());
    int64_t ints = 0;
    float floats = 0.0f;
    size_t chars = 0;
    // The bound must match the 1000 entries of Records(), since the reader is not asked whether
    // data is left.
    for (size_t i = 0; i < 1000; ++i) {
      ints += reader.ReadInt();
      ints += reader.ReadInt();
      // Three position components and then health, which were written one after another as floats.
      for (int p = 0; p < 4; ++p) floats += reader.ReadFloat();
      chars += reader.ReadString().size();
      chars += reader.ReadString().size();
      floats += reader.ReadPackedVector().x;
    }
    benchmark::DoNotOptimize(ints);
    benchmark::DoNotOptimize(floats);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValuePackRead);

void BM_MsgpackRead(benchmark::State& state) {
  msgpack_sbuffer buffer;
  msgpack_sbuffer_init(&buffer);
  msgpack_packer packer;
  msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
  PackPeer(packer);
  msgpack_unpacked result;
  msgpack_unpacked_init(&result);
  for (auto _ : state) {
    // Each call moves the offset past one object. A record gives 9 top-level objects, so a pass
    // makes 9000 successful calls, and the next one finds no data and ends the loop.
    size_t offset = 0;
    int64_t ints = 0;
    float floats = 0.0f;
    size_t chars = 0;
    // The same values taken into the same kinds of results: numbers, owned
    // strings, a vector's components.
    while (msgpack_unpack_next(&result, buffer.data, buffer.size, &offset) ==
           MSGPACK_UNPACK_SUCCESS) {
      const msgpack_object& o = result.data;
      switch (o.type) {
        // msgpack sorts integers by value, not by the type they were packed from, so the ids and
        // counters, none below zero, arrive here.
        case MSGPACK_OBJECT_POSITIVE_INTEGER: ints += static_cast<int64_t>(o.via.u64); break;
        case MSGPACK_OBJECT_NEGATIVE_INTEGER: ints += o.via.i64; break;
        // The library hands a 32-bit float back widened in the f64 member, hence the cast.
        case MSGPACK_OBJECT_FLOAT32: floats += static_cast<float>(o.via.f64); break;
        case MSGPACK_OBJECT_STR: chars += std::string(o.via.str.ptr, o.via.str.size).size(); break;
        // Only x is added, as the other reader does with its packed vector.
        case MSGPACK_OBJECT_ARRAY: floats += static_cast<float>(o.via.array.ptr[0].via.f64); break;
        default: break;
      }
    }
    benchmark::DoNotOptimize(ints);
    benchmark::DoNotOptimize(floats);
    benchmark::DoNotOptimize(chars);
  }
  // Each unpack call releases the previous result itself; this frees what the last one left.
  msgpack_unpacked_destroy(&result);
  msgpack_sbuffer_destroy(&buffer);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MsgpackRead);

const ValuePackBuffer& FrameSource() {
  static const ValuePackBuffer source = [] {
    ValuePackBuffer buffer;
    ValuePackWriter writer(buffer);
    while (buffer.Size() < (1 << 20)) WriteOurs(writer);
    // Whole passes are appended until at least 1 MiB is reached, so the size can overshoot by up
    // to one pass. Both round trips share this one source.
    return buffer;
  }();
  return source;
}

void BM_Lz4FrameRoundTrip(benchmark::State& state) {
  const ValuePackBuffer& source = FrameSource();
  for (auto _ : state) {
    // New buffers in each iteration put allocation into the measured time, as in the direct
    // version.
    ValuePackBuffer frame;
    ValuePackBuffer back;
    // A failed compression skips the decompression, and the break is needed because SkipWithError
    // does not leave the loop by itself.
    if (!lz4_frame::CompressTo(source, frame) || !lz4_frame::DecompressTo(frame, back)) {
      state.SkipWithError("frame failed");
      break;
    }
    benchmark::DoNotOptimize(back.Data());
  }
  state.SetBytesProcessed(state.iterations() * source.Size());
}
BENCHMARK(BM_Lz4FrameRoundTrip);

void BM_Lz4DirectRoundTrip(benchmark::State& state) {
  const ValuePackBuffer& source = FrameSource();
  const int size = source.Size();
  for (auto _ : state) {
    // Uninitialised, as the frame's own buffers are.
    auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(LZ4_compressBound(size)) + 4);
    // Acceleration 1 is the library's default level. A capacity of LZ4_compressBound(size) means
    // the output always fits, and the returned length is kept because decoding needs the exact
    // compressed size.
    const int compressed =
        LZ4_compress_fast(reinterpret_cast<const char*>(source.Data()), block.get(), size,
                          LZ4_compressBound(size), 1);
    auto back = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
    benchmark::DoNotOptimize(LZ4_decompress_safe(block.get(), back.get(), compressed, size));
    benchmark::DoNotOptimize(back.get());
  }
  // Counts uncompressed bytes, as the frame benchmark does, so the two speeds compare directly.
  state.SetBytesProcessed(state.iterations() * source.Size());
}
BENCHMARK(BM_Lz4DirectRoundTrip);

}  // namespace
