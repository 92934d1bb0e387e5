// Hashing and signature costs: SHA-1 throughput (compare with
// `openssl speed sha1`) through a calculator made per hash against one
// reused libgcrypt digest, the bank hash job and the content hash over a large
// bank against sha1sum and against read(2) plus SHA-1 over the same file, and
// signature verifications per second.
//
// The bank is 1 GiB unless VORN_BENCH_BANK_MIB says otherwise; it is written
// once to a temporary folder and removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gcrypt.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_hash_job.h"
#include "banks/bank_registry.h"
#include "banks/bank_signature.h"
#include "banks/fileserver/file_server_start.h"
#include "banks/gcrypt_library.h"
#include "banks/hash_calculator.h"
#include "tools/bank_writer/bank_writer.h"

namespace {

std::string Filler(size_t size, uint32_t seed) {
  std::string bytes(size, 0);
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

void BM_Sha1(benchmark::State& state) {
  const std::string data = Filler(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    HashCalculator hash;
    hash.Update(data.data(), data.size());
    AutoArray<uint8_t> digest;
    benchmark::DoNotOptimize(hash.GetResult(digest));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);

// The peer of a calculator made per hash: one libgcrypt digest opened once
// and reset before each hash.
void BM_Sha1ReusedDigest(benchmark::State& state) {
  const std::string data = Filler(static_cast<size_t>(state.range(0)), 1);
  EnsureGcryptInitialized();
  gcry_md_hd_t sha1 = nullptr;
  gcry_md_open(&sha1, GCRY_MD_SHA1, 0);
  uint8_t digest[kSha1DigestSize];
  for (auto _ : state) {
    gcry_md_reset(sha1);
    gcry_md_write(sha1, data.data(), data.size());
    std::memcpy(digest, gcry_md_read(sha1, GCRY_MD_SHA1), sizeof digest);
    benchmark::DoNotOptimize(digest);
  }
  gcry_md_close(sha1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha1ReusedDigest)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1 << 20);

// One large stored entry with the SHA-1 trailer, written in pieces so that
// the bank never has to be held in memory.
class LargeBank {
 public:
  LargeBank() {
    const char* const mib = std::getenv("VORN_BENCH_BANK_MIB");
    size_ = (mib != nullptr ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
    char pattern[] = "/tmp/vorn_hash_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;

    bank_writer::Bank header;
    header.headerExtension = true;
    header.properties = {{"prefix", "large"}};
    bank_writer::Entry entry;
    entry.name = "large.bin";
    entry.declaredSize = static_cast<uint32_t>(size_);
    header.entries.push_back(entry);
    const std::string head = bank_writer::BuildBank(header);

    std::ofstream out(Path() + ".pbo", std::ios::binary);
    HashCalculator hash;
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    hash.Update(head.data(), head.size());
    const std::string piece = Filler(1 << 20, 2);
    for (uint64_t written = 0; written < size_; written += piece.size()) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), size_ - written));
      out.write(piece.data(), static_cast<std::streamsize>(n));
      hash.Update(piece.data(), n);
    }
    AutoArray<uint8_t> digest;
    hash.GetResult(digest);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(digest.Data()), digest.Size());
  }
  ~LargeBank() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::string Path() const { return folder_ + "/large"; }
  uint64_t Size() const { return size_; }

 private:
  std::string folder_;
  uint64_t size_ = 0;
};

const LargeBank& TheLargeBank() {
  static const LargeBank bank;
  return bank;
}

// The CPU time of the whole process (the file server's worker and any other
// thread included) per iteration, beside the benchmark's CPU time of the
// thread that runs it.
class ProcessCpuCounter {
 public:
  explicit ProcessCpuCounter(benchmark::State& state) : state_(state), start_(Now()) {}
  ~ProcessCpuCounter() {
    state_.counters["process_cpu_ms"] =
        benchmark::Counter((Now() - start_) * 1e3, benchmark::Counter::kAvgIterations);
  }
  ProcessCpuCounter(const ProcessCpuCounter&) = delete;
  ProcessCpuCounter& operator=(const ProcessCpuCounter&) = delete;

 private:
  static double Now() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  benchmark::State& state_;
  double start_;
};

// How the job's owner drives it between steps.
enum class Owner {
  // Nothing but the job's steps.
  kStepsOnly,
  // The owner submits every queued read after each step, as a loading
  // screen does, so that background reads do not wait their delay.
  kSubmitsAll,
};

void RunBankHashJob(benchmark::State& state, BankHashJob::Mode mode, Owner owner) {
  const LargeBank& large = TheLargeBank();
  const Ref<QFBank> bank = new QFBank();
  if (!bank->OpenBankFile(large.Path().c_str(), nullptr, nullptr)) {
    state.SkipWithError("the bank could not be opened");
    return;
  }
  ClearBanks();
  AddBank(bank.Get());
  const ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    BankHashJob job(0, mode);
    while (!job.Advance()) {
      if (owner == Owner::kSubmitsAll) GFileServerSubmitAll();
    }
    if (!job.Verify()) state.SkipWithError("the bank did not verify");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.Size()));
  ClearBanks();
}

void BM_BankHashJobOneBlockPerStep(benchmark::State& state) {
  RunBankHashJob(state, BankHashJob::Mode::kOneBlockPerStep, Owner::kStepsOnly);
}
BENCHMARK(BM_BankHashJobOneBlockPerStep)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The loaded-blocks-only mode hashes what the file server has loaded and
// asks for the rest at background priority; here the owner submits those
// reads after each step, so this is the job's own cost beside the file
// server's reads.
void BM_BankHashJobLoadedBlocksOnly(benchmark::State& state) {
  RunBankHashJob(state, BankHashJob::Mode::kLoadedBlocksOnly, Owner::kSubmitsAll);
}
BENCHMARK(BM_BankHashJobLoadedBlocksOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The same mode left to the background pace: a background read waits a
// second after it was asked for before the server reads it, and the job asks
// kLookAhead ahead, so a bank larger than that takes about a second per
// kLookAhead. One pass: a second pass would find the blocks of a bank smaller
// than the cache still loaded.
void BM_BankHashJobLoadedBlocksOnlyBackgroundPace(benchmark::State& state) {
  RunBankHashJob(state, BankHashJob::Mode::kLoadedBlocksOnly, Owner::kStepsOnly);
}
BENCHMARK(BM_BankHashJobLoadedBlocksOnlyBackgroundPace)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// QFBank::HashContent over the bank's one large entry.
void BM_BankHashContent(benchmark::State& state) {
  const LargeBank& large = TheLargeBank();
  const Ref<QFBank> bank = new QFBank();
  if (!bank->OpenBankFile(large.Path().c_str(), nullptr, nullptr)) {
    state.SkipWithError("the bank could not be opened");
    return;
  }
  const ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    AutoArray<uint8_t> digest;
    if (!bank->HashContent(digest)) state.SkipWithError("the content did not hash");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.Size()));
}
BENCHMARK(BM_BankHashContent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer of the bank hashes: read(2) in 128 KiB pieces and SHA-1 over the
// whole file.
void BM_ReadAndSha1SameBank(benchmark::State& state) {
  const LargeBank& large = TheLargeBank();
  const std::string path = large.Path() + ".pbo";
  EnsureGcryptInitialized();
  std::vector<char> piece(131072);
  const ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    const int descriptor = open(path.c_str(), O_RDONLY);
    gcry_md_hd_t sha1 = nullptr;
    gcry_md_open(&sha1, GCRY_MD_SHA1, 0);
    for (ssize_t got; (got = read(descriptor, piece.data(), piece.size())) > 0;)
      gcry_md_write(sha1, piece.data(), static_cast<size_t>(got));
    benchmark::DoNotOptimize(gcry_md_read(sha1, GCRY_MD_SHA1));
    gcry_md_close(sha1);
    close(descriptor);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.Size()));
}
BENCHMARK(BM_ReadAndSha1SameBank)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The reference: the system's sha1sum over the same file (process start
// included, which is small next to a large file).
void BM_Sha1sumSameBank(benchmark::State& state) {
  const LargeBank& large = TheLargeBank();
  const std::string command = "sha1sum '" + large.Path() + ".pbo' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha1sum failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * large.Size()));
}
BENCHMARK(BM_Sha1sumSameBank)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A key made here for the benchmark, and one signature of a digest.
struct SignedDigest {
  SignatureRecord record;
  AutoArray<uint8_t> digest;
};

SignedDigest MakeSignedDigest(unsigned bits) {
  EnsureGcryptInitialized();
  SignedDigest made;
  gcry_sexp_t parameters = nullptr;
  gcry_sexp_build(&parameters, nullptr, "(genkey (rsa (nbits %u)))", bits);
  gcry_sexp_t pair = nullptr;
  gcry_pk_genkey(&pair, parameters);
  gcry_sexp_release(parameters);

  const auto littleEndian = [](gcry_mpi_t value, size_t length) {
    std::vector<uint8_t> big(length);
    size_t written = 0;
    gcry_mpi_print(GCRYMPI_FMT_USG, big.data(), big.size(), &written, value);
    std::vector<uint8_t> little(length, 0);
    for (size_t i = 0; i < written; ++i) little[i] = big[written - 1 - i];
    return little;
  };
  gcry_mpi_t n = nullptr;
  gcry_mpi_t e = nullptr;
  gcry_sexp_t publicKey = gcry_sexp_find_token(pair, "public-key", 0);
  gcry_sexp_extract_param(publicKey, "rsa", "ne", &n, &e, nullptr);
  const size_t length = bits / 8;
  std::vector<uint8_t> blob(16, 0);
  const std::vector<uint8_t> exponent = littleEndian(e, 4);
  const std::vector<uint8_t> modulus = littleEndian(n, length);
  blob.insert(blob.end(), exponent.begin(), exponent.end());
  blob.insert(blob.end(), modulus.begin(), modulus.end());
  made.record.signer.name = "bench";
  made.record.signer.key.Resize(static_cast<int>(blob.size()));
  std::copy(blob.begin(), blob.end(), made.record.signer.key.Data());

  made.digest.Resize(20);
  gcry_md_hash_buffer(GCRY_MD_SHA1, made.digest.Data(), "bench", 5);
  gcry_sexp_t data = nullptr;
  gcry_sexp_build(&data, nullptr, "(data (flags pkcs1) (hash sha1 %b))", 20, made.digest.Data());
  gcry_sexp_t signature = nullptr;
  gcry_pk_sign(&signature, data, pair);
  gcry_mpi_t s = nullptr;
  gcry_sexp_extract_param(signature, "sig-val!rsa", "s", &s, nullptr);
  const std::vector<uint8_t> sig = littleEndian(s, length);
  made.record.signature1.Resize(static_cast<int>(sig.size()));
  std::copy(sig.begin(), sig.end(), made.record.signature1.Data());

  for (gcry_mpi_t value : {n, e, s}) gcry_mpi_release(value);
  for (gcry_sexp_t expression : {pair, publicKey, data, signature}) gcry_sexp_release(expression);
  return made;
}

void BM_VerifySignature(benchmark::State& state) {
  const SignedDigest made = MakeSignedDigest(static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    if (!VerifySignatureHash(made.digest, made.record, 0)) state.SkipWithError("did not verify");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_VerifySignature)->Arg(1024)->Arg(2048)->Arg(4096);

}  // namespace
