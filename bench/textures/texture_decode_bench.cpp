// DXT levels of 256 x 256 decoded to ARGB1555 and ARGB4444 beside a plain
// block-decoding loop without the palettes' exact rounding; the header
// scan of 1,000 PAA files in a bank beside reading their first 512 bytes;
// and the header cache's answers (a named source's Init from it, and the
// look-up alone) beside the scan.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "tests/banks/bank_fixture.h"
#include "textures/dxt_decode.h"
#include "textures/texture_header_manager.h"
#include "textures/texture_source_pac.h"
#include "tools/texture_builder/texture_builder.h"

namespace texture_decode_bench {

constexpr int kSide = 256;
constexpr int kFiles = 1'000;

std::vector<uint8_t> Blocks(size_t bytes) {
  std::vector<uint8_t> blocks(bytes);
  uint32_t state = 7;
  for (uint8_t& b : blocks) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return blocks;
}

uint16_t Read16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// The textbook decode: thirds and halves in plain integer arithmetic, 5-6-5
// widened by shifts, written as the same 16-bit forms.
void PlainColors(const uint8_t* block, uint32_t (&rgb)[4][3], bool threeColor) {
  const uint16_t c[2] = {Read16(block), Read16(block + 2)};
  for (int i = 0; i < 2; ++i) {
    rgb[i][0] = c[i] >> 11;
    rgb[i][1] = (c[i] >> 5) & 63;
    rgb[i][2] = c[i] & 31;
  }
  for (int k = 0; k < 3; ++k) {
    if (threeColor && c[1] >= c[0]) {
      rgb[2][k] = rgb[3][k] = (rgb[0][k] + rgb[1][k]) / 2;
    } else {
      rgb[2][k] = (2 * rgb[0][k] + rgb[1][k]) / 3;
      rgb[3][k] = (rgb[0][k] + 2 * rgb[1][k]) / 3;
    }
  }
}

void PlainDxt1(const std::vector<uint8_t>& blocks, std::vector<uint8_t>& out) {
  for (int by = 0; by < kSide / 4; ++by) {
    for (int bx = 0; bx < kSide / 4; ++bx) {
      const uint8_t* const block = blocks.data() + (by * (kSide / 4) + bx) * 8;
      uint32_t rgb[4][3];
      PlainColors(block, rgb, true);
      const uint32_t indices =
          block[4] | block[5] << 8 | block[6] << 16 | static_cast<uint32_t>(block[7]) << 24;
      for (int p = 0; p < 16; ++p) {
        const uint32_t i = (indices >> (2 * p)) & 3;
        const uint32_t v = 0x8000 | rgb[i][0] << 10 | (rgb[i][1] >> 1) << 5 | rgb[i][2];
        uint8_t* const at = out.data() + ((by * 4 + p / 4) * kSide + bx * 4 + p % 4) * 2;
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
}

void PlainDxt5(const std::vector<uint8_t>& blocks, std::vector<uint8_t>& out) {
  for (int by = 0; by < kSide / 4; ++by) {
    for (int bx = 0; bx < kSide / 4; ++bx) {
      const uint8_t* const block = blocks.data() + (by * (kSide / 4) + bx) * 16;
      uint32_t alpha[8] = {block[0], block[1]};
      for (int i = 1; i <= 6; ++i) alpha[1 + i] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
      uint64_t bits = 0;
      for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
      uint32_t rgb[4][3];
      PlainColors(block + 8, rgb, false);
      const uint32_t indices =
          block[12] | block[13] << 8 | block[14] << 16 | static_cast<uint32_t>(block[15]) << 24;
      for (int p = 0; p < 16; ++p) {
        const uint32_t i = (indices >> (2 * p)) & 3;
        const uint32_t a = alpha[(bits >> (3 * p)) & 7] >> 4;
        const uint32_t v =
            a << 12 | (rgb[i][0] >> 1) << 8 | (rgb[i][1] >> 2) << 4 | (rgb[i][2] >> 1);
        uint8_t* const at = out.data() + ((by * 4 + p / 4) * kSide + bx * 4 + p % 4) * 2;
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
}

void BM_DecodeDXT1Image1555(benchmark::State& state) {
  const std::vector<uint8_t> blocks = Blocks(kSide * kSide / 2);
  std::vector<uint8_t> out(kSide * kSide * 2);
  for (auto _ : state) {
    dxt::DecodeDXT1Image1555(blocks, kSide, kSide, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DecodeDXT1Image1555);

void BM_PlainDxt1To1555(benchmark::State& state) {
  const std::vector<uint8_t> blocks = Blocks(kSide * kSide / 2);
  std::vector<uint8_t> out(kSide * kSide * 2);
  for (auto _ : state) {
    PlainDxt1(blocks, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainDxt1To1555);

void BM_DecodeDXT5Image4444(benchmark::State& state) {
  const std::vector<uint8_t> blocks = Blocks(kSide * kSide);
  std::vector<uint8_t> out(kSide * kSide * 2);
  for (auto _ : state) {
    dxt::DecodeDXT5Image4444(blocks, kSide, kSide, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_DecodeDXT5Image4444);

void BM_PlainDxt5To4444(benchmark::State& state) {
  const std::vector<uint8_t> blocks = Blocks(kSide * kSide);
  std::vector<uint8_t> out(kSide * kSide * 2);
  for (auto _ : state) {
    PlainDxt5(blocks, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainDxt5To4444);

// A bank of 1,000 DXT1 PAA files of 256 x 256 with their mips, with or
// without the "SFFO" section of level positions.
struct TextureBank {
  explicit TextureBank(bool offsets = false) {
    texture_builder::SourceImage image;
    image.format = 71;
    image.bitsPerPixel = 16;
    image.width = image.height = kSide;
    image.faces.resize(1);
    for (uint32_t side = kSide; side >= 4; side /= 2)
      image.faces[0].push_back(Blocks(side * side / 2));
    texture_builder::PaaOptions options;
    options.offsets = offsets;
    const std::vector<uint8_t> file = texture_builder::WritePaa(image, options);
    bank_writer::Bank bank = vorn::test::ExtendedBank({{"prefix", "bench"}}, {});
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "data\\t" + std::to_string(i) + "_co.paa";
      bank.entries.push_back(vorn::test::BankEntry(name, std::string(file.begin(), file.end())));
      names.push_back("bench\\" + name);
    }
    folder.WriteBank("bench", bank);
    opened = folder.Open("bench");
    AddBank(opened.Get());
  }
  ~TextureBank() { RemoveBank(opened.Get()); }
  // New sources named after each file, as the texture of that name makes
  // one before its first question; `rounds` of them, file after file.
  std::vector<std::unique_ptr<TextureSourcePac>> Sources(int rounds = 1) const {
    std::vector<std::unique_ptr<TextureSourcePac>> sources;
    for (int round = 0; round < rounds; ++round) {
      for (const std::string& name : names) {
        sources.push_back(std::make_unique<TextureSourcePac>());
        sources.back()->SetName(name.c_str());
      }
    }
    return sources;
  }
  vorn::test::BankDataFolder folder;
  Ref<QFBank> opened;
  std::vector<std::string> names;
};

// Each source's first Init, of new sources made (and later dropped)
// outside the timing: what is timed is the header's answer alone. Eight
// rounds of the files between pauses keep the pauses' own cost small; the
// items are the files' Inits.
void InitNewSources(benchmark::State& state, const TextureBank& bank) {
  constexpr int kRounds = 8;
  for (auto _ : state) {
    state.PauseTiming();
    auto sources = bank.Sources(kRounds);
    state.ResumeTiming();
    for (const auto& source : sources) {
      PacLevelMem levels[10];
      benchmark::DoNotOptimize(source->Init(levels, 10));
    }
    state.PauseTiming();
    sources.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRounds * kFiles);
}

void ScanHeaders(benchmark::State& state, bool offsets) {
  const TextureBank bank(offsets);
  TextureHeaders().SetEnabled(false);
  InitNewSources(state, bank);
  TextureHeaders().SetEnabled(true);
}

// Without level positions every level header is read where it lies.
void BM_PaaHeaderScanInBank(benchmark::State& state) {
  ScanHeaders(state, false);
}
BENCHMARK(BM_PaaHeaderScanInBank);

// With them only the first level's header is read.
void BM_PaaHeaderScanInBankWithOffsets(benchmark::State& state) {
  ScanHeaders(state, true);
}
BENCHMARK(BM_PaaHeaderScanInBankWithOffsets);

void BM_ReadFirst512BytesInBank(benchmark::State& state) {
  const TextureBank bank;
  char bytes[512];
  for (auto _ : state) {
    for (const std::string& name : bank.names) {
      QIFStreamB stream;
      stream.AutoOpen(name.c_str());
      benchmark::DoNotOptimize(stream.Read(bytes, sizeof bytes));
    }
  }
}
BENCHMARK(BM_ReadFirst512BytesInBank);

void BM_PaaHeaderFromCache(benchmark::State& state) {
  const TextureBank bank;
  for (const auto& source : bank.Sources()) {
    PacLevelMem levels[10];
    source->Init(levels, 10);
    TextureHeaders().Insert(TextureHeaderManager::HeaderOf(*source, levels, 0));
  }
  InitNewSources(state, bank);
  TextureHeaders().Clear(true);
}
BENCHMARK(BM_PaaHeaderFromCache);

// The cache's look-up alone, as a texture source makes it.
void BM_HeaderCacheFindTexture(benchmark::State& state) {
  TextureHeaderManager headers;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    TextureHeader header;
    header.name = RString(("bench\\data\\t" + std::to_string(i) + "_co.paa").c_str());
    headers.Insert(header);
    names.push_back(std::string("BENCH\\Data\\t") + std::to_string(i) + "_co.paa");
  }
  for (auto _ : state) {
    for (const std::string& name : names)
      benchmark::DoNotOptimize(headers.FindTexture(name.c_str()));
  }
}
BENCHMARK(BM_HeaderCacheFindTexture);

}  // namespace texture_decode_bench
