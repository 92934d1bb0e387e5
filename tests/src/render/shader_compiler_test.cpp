// The asynchronous shader compiler as a job producer and a pump would drive
// it: loading batches make and complete it, finished jobs reach their cache
// files and shaders, failed ones fall back to an earlier run's cache, the
// report shows a row per group, and cache files are written whole below
// safe paths only.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "src/render/zrn_rendshadercompiler.h"
#include "src/render/zrn_rendshaders.h"
#include "src/system/file_system_posix.h"
#include "tests/src/render/render_fixture.h"
#include "tests/support/temp_dir.h"

namespace zrn::render_test {
namespace {

// A pump whose jobs are done before it is asked: the producer filled them.
struct FakePump final : ShaderThreadPump {
  // Runs the shader compiler through loading batches without compiling anything: tests add jobs
  // already filled with bytecode or a failure code, and a fake pump reports them done. A nested
  // batch makes the compiler. Closing the outermost one waits on the pump, writes cache files,
  // hands the code to the shaders and drops the jobs' references. The file system is rooted in a
  // temporary folder, so cache and source paths are real files there. The pump's counters are
  // static and reset by the fixture's constructor.
  struct Counts {
    int waits = 0;
    int purges = 0;
    uint32_t items = 0;
    int32_t waitResult = 0;
  };
  explicit FakePump(Counts& counts) : counts(counts) {}
  // Three different values, so the waiting message shows which went where: io 1, proc 2, dev 3.
  QueueStatus GetQueueStatus() override { return {1, 2, 3}; }
  uint32_t GetWorkItemCount() override { return counts.items; }
  int32_t WaitForAllItems() override {
    ++counts.waits;
    // A negative result, as one test sets, means the wait failed and no job may be handled.
    return counts.waitResult;
  }
  void PurgeAllItems() override { ++counts.purges; }
  // A reference to counts kept outside, since the pump is gone with the compiler by the time a
  // test reads them.
  Counts& counts;
};

// The pump factory is a plain function pointer with no room for state, so the counts are reached
// through this static.
FakePump::Counts& PumpCounts() {
  static FakePump::Counts counts;
  return counts;
}
std::unique_ptr<ShaderThreadPump> MakePump() {
  return std::make_unique<FakePump>(PumpCounts());
}

struct RecordedScreen final : ShaderReportScreen {
  // The key is the unformatted line and the text the finished one. Both are copied, as the
  // pointers need not outlast the call.
  void ShowLine(const char* key, const char* text) override { lines.emplace_back(key, text); }
  std::vector<std::pair<std::string, std::string>> lines;
};

class ShaderCompilerTest : public RenderFixture {
 protected:
  // The engine's file system is a global. The previous one is kept so that the destructor can put
  // it back.
  ShaderCompilerTest() : renderer_(WithDevice()) {
    PumpCounts() = {};
    EXPECT_TRUE(files_.AddPath(temp_.Path().c_str(), 0, "cache", 1, 0));
    previous_ = GetEngineFileSystem();
    SetEngineFileSystem(&files_);
  }
  // The renderer goes first, while the test's file system is still installed and the screen it was
  // given still exists. The global must be restored before files_ is destroyed, or it would
  // dangle.
  ~ShaderCompilerTest() override {
    DestroyRenderer();
    SetEngineFileSystem(previous_);
  }
  // A compiler with the fake pump, as a nested batch makes it.
  ShaderCompiler& Open() {
    // The switch has to be on before the batches open, and it takes the second opening to make a
    // compiler. The returned reference is valid until Close.
    renderer_.SetAsynchronousShaderCompilation(true, &MakePump, &screen_);
    renderer_.BeginShaderLoading();
    renderer_.BeginShaderLoading();
    return *renderer_.Compiler();
  }
  // Closes both batches that Open began; the outer one completes the compiler and destroys it.
  void Close() {
    renderer_.EndShaderLoading();
    renderer_.EndShaderLoading();
  }
  KeyedShader* Shader(const char* name) {
    KeyedShader* const shader = renderer_.GetShader(name, 3, nullptr, 0);
    // Gives up the caller's reference at once. The pointer stays usable because the renderer holds
    // another, which is the count of 1 the tests look for at the end.
    shader->Release();
    return shader;
  }
  // A job as a producer leaves it.
  static ShaderCompileJob& Add(ShaderCompiler& compiler, KeyedShader* target, const char* group,
                               std::string cachePath, std::vector<uint8_t> code, int32_t failure) {
    // Held to the end of the function, so taking a slot and filling it are one step for anyone
    // else using the lock.
    const std::lock_guard<std::mutex> lock(compiler.ProducerLock());
    // AddJob returns null once the slots are used up, so this helper suits only tests with a few
    // jobs.
    ShaderCompileJob& job = *compiler.AddJob();
    // The job takes its own reference to the shader; the tests check that it is given back.
    job.Hold(target);
    job.group = group;
    job.cachePath = std::move(cachePath);
    job.source = "world/vs_basic [COL]";
    job.result = std::move(code);
    job.failure = failure;
    job.defines = {'C', 'O', 'L', 0};
    return job;
  }
  void ReportOn() {
    // The group report is off during the first frame, so one whole frame has to pass before it is
    // shown.
    renderer_.BeginFrame();
    renderer_.EndFrame();
  }
  std::vector<uint8_t> Bytecode(const KeyedShader& shader) const {
    // Copied into a vector, so the result compares by content and does not depend on the shader's
    // storage.
    const auto code = shader.Bytecode();
    return {code.begin(), code.end()};
  }

  IRenderer& renderer_;
  vorn::test::TempDir temp_;
  IFileSystemPosix files_{false};
  FileSystem* previous_ = nullptr;
  RecordedScreen screen_;
};

TEST_F(ShaderCompilerTest, OnlyANestedBatchWithTheSwitchOnMakesACompilerTheLastClosingCompletes) {
  renderer_.BeginShaderLoading();
  renderer_.BeginShaderLoading();
  EXPECT_EQ(renderer_.Compiler(), nullptr) << "the switch is off";
  renderer_.EndShaderLoading();
  renderer_.EndShaderLoading();

  renderer_.SetAsynchronousShaderCompilation(true, &MakePump, &screen_);
  renderer_.BeginShaderLoading();
  EXPECT_EQ(renderer_.Compiler(), nullptr) << "the outermost opening makes none";
  renderer_.BeginShaderLoading();
  ASSERT_NE(renderer_.Compiler(), nullptr);
  renderer_.EndShaderLoading();
  // Closing the inner batch completes nothing: the compiler lives on and the pump has not been
  // waited for.
  EXPECT_NE(renderer_.Compiler(), nullptr);
  EXPECT_EQ(PumpCounts().waits, 0);
  renderer_.EndShaderLoading();
  EXPECT_EQ(renderer_.Compiler(), nullptr);
  EXPECT_EQ(PumpCounts().waits, 1);
  EXPECT_EQ(PumpCounts().purges, 1);
  EXPECT_EQ(Count("Using relative source directory for shader sources (system/shaders/)"), 1u);

  // A null factory is allowed. The compiler is still made, but its jobs are dropped unhandled,
  // though their bytecode is ready.
  renderer_.SetAsynchronousShaderCompilation(true, nullptr, &screen_);
  renderer_.BeginShaderLoading();
  renderer_.BeginShaderLoading();
  ASSERT_NE(renderer_.Compiler(), nullptr) << "made without a pump";
  KeyedShader* const shader = Shader("vs_a");
  Add(*renderer_.Compiler(), shader, "A", "a.bin", {1, 2, 3}, 0);
  Close();
  EXPECT_EQ(shader->DeviceObject(), nullptr) << "without a pump nothing is waited for";
  EXPECT_EQ(shader->RefCount(), 1) << "the job's reference given up";
}

TEST_F(ShaderCompilerTest, FinishedJobsReachTheirCacheFilesAndShadersWithARowPerGroup) {
  ReportOn();
  ShaderCompiler& compiler = Open();
  KeyedShader* const first = Shader("vs_first");
  KeyedShader* const second = Shader("vs_second");
  KeyedShader* const third = Shader("vs_third");
  // The code an earlier run would have left for the shader whose job fails below. The length is
  // given, as the bytes are not text.
  temp_.Write("cache/third.bin", std::string("\x07\x08", 2));
  // Messages can be set after Add has let go of the lock, because no job is looked at before
  // Close.
  Add(compiler, first, "A", "cache/vs/first.bin", {1, 2, 3}, 0).messages = "warning X";
  Add(compiler, second, "A", "cache/vs/second.bin", {4, 5}, 0).message = "compiled two";
  Add(compiler, third, "B", "cache/third.bin", {}, 1).messages = "error X";
  // Feeds the "waiting for 3 items" message only; the pump does not count the jobs itself.
  PumpCounts().items = 3;
  Close();

  EXPECT_EQ(vorn::test::TempDir::Read(temp_.File("cache/vs/first.bin")), "\x01\x02\x03");
  EXPECT_EQ(Bytecode(*first), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_NE(first->DeviceObject(), nullptr);
  EXPECT_EQ(Bytecode(*second), (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Bytecode(*third), (std::vector<uint8_t>{7, 8})) << "the earlier run's code";
  EXPECT_NE(third->DeviceObject(), nullptr);

  // The columns count written jobs, failed writes and failed compiles per group. Group B stands
  // under BAD although its shader was filled from the old cache file. Keys are the unformatted
  // rows, so every group shares one.
  const std::vector<std::pair<std::string, std::string>> expected{
      {" res  |OK |WF |BAD| name", " res  |OK |WF |BAD| name"},
      {"------+---+---+---+----------------------------------------",
       "------+---+---+---+----------------------------------------"},
      {"%s|%3d|%3d|%3d| %s", "OK    |  2|  0|  0| A"},
      {"%s|%3d|%3d|%3d| %s", "FAIL  |  0|  0|  1| B"}};
  EXPECT_EQ(screen_.lines, expected);
  // A finished job with compiler messages is marked OK[W], one without them plain OK. The message
  // text is logged as it is, the messages text indented by two spaces.
  for (const char* line :
       {"Asynchronous shader compiler: waiting for 3 items to complete (io 1, proc 2, dev 3)...",
        "compiled two", "  OK[W] -> world/vs_basic [COL] (cache/vs/first.bin)",
        "  OK    -> world/vs_basic [COL] (cache/vs/second.bin)", "  FAIL  -> world/vs_basic [COL]",
        "  error X"})
    EXPECT_EQ(Count(line), 1u) << line;
  EXPECT_EQ(first->RefCount(), 1) << "the jobs' references given up";
}

TEST_F(ShaderCompilerTest, AFailedJobWithoutALoadableCacheLeavesItsShaderAsItWas) {
  KeyedShader* const shader = Shader("vs_kept");
  const std::vector<uint8_t> kept{9, 9};
  // Gives the shader code of its own first, so a failed job that cleared it would show.
  ASSERT_TRUE(shader->CreateFromBytecode(kept.data(), kept.size()));
  // One byte over the limit, the smallest size that must be refused.
  const std::string large(KeyedShader::kMaxStreamBytes + 1, '\x01');
  temp_.Write("large.bin", large);
  // A missing file, one too large, a step above the root and an absolute path. All four end in the
  // same message and leave the shader's code alone.
  const char* const paths[] = {"missing.bin", "large.bin", "../outside.bin", "/etc/hostname"};
  for (const char* path : paths) {
    // A new compiler for each path, as Close destroys the one before.
    ShaderCompiler& compiler = Open();
    Add(compiler, shader, "A", path, {}, 1);
    Close();
    EXPECT_EQ(Count(std::string("  Can't load '") + path + "'"), 1u) << path;
    EXPECT_EQ(Bytecode(*shader), kept) << path;
  }
  EXPECT_TRUE(screen_.lines.empty()) << "the report is off in the first frame";
}

TEST_F(ShaderCompilerTest, AWriteFailureStillGivesTheShaderItsCode) {
  ReportOn();
  ShaderCompiler& compiler = Open();
  KeyedShader* const shader = Shader("vs_written");
  // The path climbs out of the root, so the write is refused, while the shader still gets its code
  // from memory.
  Add(compiler, shader, "A", "../escape.bin", {5, 6}, 0);
  Close();
  EXPECT_EQ(Count("  OK    -> write failed! For world/vs_basic [COL] (../escape.bin)"), 1u);
  EXPECT_EQ(Bytecode(*shader), (std::vector<uint8_t>{5, 6}));
  EXPECT_FALSE(std::filesystem::exists(temp_.Path().parent_path() / "escape.bin"));
  ASSERT_FALSE(screen_.lines.empty());
  // The job counts under WF alone and not also under OK.
  EXPECT_EQ(screen_.lines.back().second, "OK    |  0|  1|  0| A");
}

TEST_F(ShaderCompilerTest, APumpThatFailsToWaitHandlesNoJob) {
  ShaderCompiler& compiler = Open();
  KeyedShader* const shader = Shader("vs_waiting");
  Add(compiler, shader, "A", "never.bin", {1}, 0);
  // Set before Close, which is where the pump is waited for.
  PumpCounts().waitResult = -1;
  Close();
  EXPECT_EQ(Count("critical error when compiling shaders..."), 1u);
  EXPECT_FALSE(std::filesystem::exists(temp_.File("never.bin")));
  // The job held good bytecode, but after a failed wait no result may be used, so there is neither
  // a cache file nor a device object.
  EXPECT_EQ(shader->DeviceObject(), nullptr);
  EXPECT_EQ(shader->RefCount(), 1) << "the destroyed compiler gave its jobs up";
}

TEST_F(ShaderCompilerTest, TheJobSlotsAreAHardLimitSaidOnce) {
  ShaderCompiler& compiler = Open();
  for (uint32_t job = 0; job < ShaderCompiler::kJobSlots; ++job)
    ASSERT_NE(compiler.AddJob(), nullptr);
  // Refused twice and logged once, so callers must check for null and cannot rely on a message
  // each time.
  EXPECT_EQ(compiler.AddJob(), nullptr);
  EXPECT_EQ(compiler.AddJob(), nullptr);
  EXPECT_EQ(compiler.JobCount(), ShaderCompiler::kJobSlots);
  EXPECT_EQ(Count("Asynchronous shader compiler: all 5000 job slots are in use, further jobs "
                  "are refused"),
            1u);
  // Frees all slots, so Close has no empty jobs to finish.
  compiler.Purge();
  EXPECT_EQ(compiler.JobCount(), 0u);
  Close();
}

TEST_F(ShaderCompilerTest, CacheFilesAreWrittenWholeUnderTheirMissingFolders) {
  const std::vector<uint8_t> code{1, 2, 3, 4};
  ASSERT_TRUE(WriteFileWithFolders(files_, "shaders/cache/vs.bin", code));
  EXPECT_EQ(vorn::test::TempDir::Read(temp_.File("shaders/cache/vs.bin")), "\x01\x02\x03\x04");
  // The temporary file must not remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(temp_.File("shaders/cache/vs.bin.tmp")));
  // One byte over the earlier four: a write in place without truncation would leave the old tail
  // behind.
  ASSERT_TRUE(WriteFileWithFolders(files_, "shaders/cache/vs.bin", std::vector<uint8_t>{9}));
  EXPECT_EQ(vorn::test::TempDir::Read(temp_.File("shaders/cache/vs.bin")), "\x09")
      << "an old file is replaced";

  // In order: empty, absolute, a step up, a step up behind a folder, an empty part, a backslash, a
  // drive letter, a dot part and a bare folder. Each must fail in the check and in the write
  // alike.
  const char* const unsafe[] = {"",         "/abs.bin", "../up.bin", "a/../../up.bin",
                                "a//b.bin", "a\\b.bin", "c:/x.bin",  "./x.bin",
                                "dir/"};
  for (const char* path : unsafe) {
    EXPECT_FALSE(IsSafeShaderPath(path)) << path;
    EXPECT_FALSE(WriteFileWithFolders(files_, path, code)) << path;
  }
  EXPECT_EQ(JoinShaderPath("system/shaders/", "world/vs_basic.hlsl"),
            "system/shaders/world/vs_basic.hlsl");
  // An unsafe name gives an empty path, which IsSafeShaderPath refuses in turn.
  EXPECT_EQ(JoinShaderPath("system/shaders/", "../secret"), "");
}

TEST_F(ShaderCompilerTest, ABatchOpensEachSourceOnceAndItsEndClosesThem) {
  temp_.Write("system/shaders/common.h", "x");
  temp_.Write("system/shaders/world/vs.hlsl", "y");
  renderer_.BeginShaderLoading();
  ShaderSourceFiles& sources = renderer_.ShaderSources();
  const std::string folder = renderer_.ShaderSourceFolder();
  VFile* const common = sources.Open(files_, folder, "common.h");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(sources.Open(files_, folder, "common.h"), common);
  // Twenty requests for one file still leave a single open entry.
  for (int i = 0; i < 20; ++i) sources.Open(files_, folder, "world/vs.hlsl");
  EXPECT_EQ(sources.Open(files_, folder, "missing.h"), nullptr);
  // This leads back to a file that exists, so it is the form of the path that is refused.
  EXPECT_EQ(sources.Open(files_, folder, "../shaders/common.h"), nullptr);
  // Only the two files that opened are counted, not repeated requests or failed ones.
  EXPECT_EQ(sources.OpenCount(), 2u);
  EXPECT_EQ(sources.Opened(), 2u);
  EXPECT_EQ(sources.Find("world/vs.hlsl"), sources.Open(files_, folder, "world/vs.hlsl"));
  // Grows the shared buffer so that its release at the end of the batch can be seen. Scratch(0)
  // below returns it without growing it again.
  sources.Scratch(4096);
  renderer_.EndShaderLoading();
  EXPECT_EQ(sources.OpenCount(), 0u);
  EXPECT_EQ(sources.Find("common.h"), nullptr);
  EXPECT_EQ(sources.Requests(), 0u);
  EXPECT_EQ(sources.Scratch(0).capacity(), 0u);
}

TEST_F(ShaderCompilerTest, SourceDatesGiveMemoryBackByFlushLevel) {
  ShaderSourceDates& dates = renderer_.ShaderDates();
  dates.Set("b.hlsl", 2);
  dates.Set("a.hlsl", 1);
  // Setting a known name replaces its date, so the size stays at 2.
  dates.Set("b.hlsl", 3);
  EXPECT_EQ(dates.Size(), 2u);
  EXPECT_EQ(dates.Find("b.hlsl"), 3u);
  EXPECT_EQ(dates.Find("c.hlsl"), std::nullopt);

  // Entries are added one by one, so the storage has doubled past the
  // count: 17 entries leave 15 unused (over 256 bytes), 5 leave 3 (under).
  const struct {
    int level;
    size_t entries;
    // 17 entries sit in storage for 32 and 5 in storage for 8. Level 0 gives memory back only past
    // the 256 bytes, while level 5 does so for 3 unused entries. In the last case 4 entries fill
    // their storage exactly, leaving nothing to give back.
    bool shrinks;
  } cases[] = {{0, 17, true}, {0, 5, false}, {5, 5, true}, {7, 4, false}};
  for (const auto& c : cases) {
    // Capacity left from the previous case would change how the storage grows, so each case starts
    // from none.
    dates.Flush(100);
    EXPECT_EQ(dates.Capacity(), 0u) << "level 100 frees everything";
    for (size_t i = 0; i < c.entries; ++i) dates.Set("f" + std::to_string(i), i);
    const size_t before = dates.Capacity();
    dates.Flush(c.level);
    EXPECT_EQ(dates.Size(), c.entries);
    EXPECT_EQ(dates.Capacity() < before, c.shrinks) << c.level << " " << c.entries;
    // The entries must still be found after the storage has moved; every case has at least four,
    // so f1 exists.
    EXPECT_EQ(dates.Find("f1"), 1u);
  }
  dates.Flush(100);
  dates.Set("x", 1);
  // Flushes through the global call and not through the object, so the table empties only if it is
  // registered there.
  FlushFlushableObjects(100);
  EXPECT_EQ(dates.Size(), 0u) << "registered with the allocator";
}

}  // namespace
}  // namespace zrn::render_test
