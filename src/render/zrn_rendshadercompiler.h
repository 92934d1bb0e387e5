#pragma once
// The asynchronous shader compiler: up to 5,000 compile jobs run on a
// thread pump, and the closing of the outermost loading batch completes
// them: compiled code goes to its cache file and its shader, a failed job
// falls back to the code an earlier run cached.
//
// The renderer makes a compiler only while asynchronous compilation is on,
// which no setting turns on. A job producer fills a job it was given under
// the producer lock and leaves it for the pump; the slots never move, so a
// pump thread may write a job's results while others are added.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zrn {

class FileSystem;
class KeyedShader;
class VFile;

// The pump compile jobs run on.
class ShaderThreadPump {
 public:
  struct QueueStatus {
    uint32_t io = 0;
    uint32_t process = 0;
    uint32_t device = 0;
  };
  virtual ~ShaderThreadPump() = default;
  virtual QueueStatus GetQueueStatus() = 0;
  virtual uint32_t GetWorkItemCount() = 0;
  // Blocks until the pump is idle; negative on failure.
  virtual int32_t WaitForAllItems() = 0;
  virtual void PurgeAllItems() = 0;
};

// Where the compile report's screen lines go; the default shows them as the
// engine's debug screen texts.
class ShaderReportScreen {
 public:
  virtual ~ShaderReportScreen() = default;
  // Shows the text on the line keyed by key, made on first use.
  virtual void ShowLine(const char* key, const char* text) = 0;
};
ShaderReportScreen& DebugTextScreen();

// One compile: what the producer fills and the pump completes.
struct ShaderCompileJob {
  ShaderCompileJob() = default;
  ShaderCompileJob(const ShaderCompileJob&) = delete;
  ShaderCompileJob& operator=(const ShaderCompileJob&) = delete;
  ~ShaderCompileJob() { Clear(); }

  // Takes a reference of the shader that receives the code.
  void Hold(KeyedShader* shader);
  // Back to an empty slot: blobs, texts and the shader reference given up,
  // both file handles closed.
  void Clear();

  std::vector<uint8_t> result;
  // Compiler warnings or errors; empty for none.
  std::string messages;
  // Non-zero: the compile failed.
  int32_t failure = 0;
  std::vector<char> defines;
  VFile* sourceFile = nullptr;
  // Consecutive jobs of one group make one row of the report.
  std::string group;
  // Logged as it is when not empty.
  std::string message;
  // Relative to the file system's mounts, without "..": checked again
  // before it is written or read.
  std::string cachePath;
  std::string source;
  KeyedShader* target = nullptr;
  VFile* cacheFile = nullptr;
};

class ShaderCompiler {
 public:
  static constexpr uint32_t kJobSlots = 5000;

  // A null pump: the compiler exists, and waiting for it returns at once.
  explicit ShaderCompiler(std::unique_ptr<ShaderThreadPump> pump,
                          ShaderReportScreen& screen = DebugTextScreen());
  // Purges the pump and every job.
  ~ShaderCompiler();
  ShaderCompiler(const ShaderCompiler&) = delete;
  ShaderCompiler& operator=(const ShaderCompiler&) = delete;

  // Producers hold it while they add and fill a job.
  std::mutex& ProducerLock() { return producerLock_; }
  // The next free slot, or null when all are in use (said once).
  ShaderCompileJob* AddJob();
  uint32_t JobCount() const { return jobCount_; }
  ShaderCompileJob& Job(uint32_t index) { return jobs_[index]; }
  ShaderThreadPump* Pump() const { return pump_.get(); }

  // Waits for the pump, then hands every job's code to its cache file and
  // shader in slot order; with the report on, one screen row per group.
  void WaitForAll(bool report);
  // Purges the pump and empties every slot.
  void Purge();

 private:
  struct Row {
    std::string group;
    int32_t ok = 0;
    int32_t writeFailed = 0;
    int32_t bad = 0;
  };
  void Complete(ShaderCompileJob& job, Row& row);
  void FallBack(ShaderCompileJob& job);
  void ShowRow(const Row& row);

  std::unique_ptr<ShaderCompileJob[]> jobs_;
  uint32_t jobCount_ = 0;
  bool refusalReported_ = false;
  std::unique_ptr<ShaderThreadPump> pump_;
  ShaderReportScreen& screen_;
  std::mutex producerLock_;
};

// True for a relative path of names, none of them "." or "..", without a
// backslash, a drive or an empty component: safe below a mount.
bool IsSafeShaderPath(std::string_view path);
// The folder (ending with "/" or empty) and the name joined; empty when the
// name is not a safe path.
std::string JoinShaderPath(std::string_view folder, std::string_view name);

// Writes the data under a temporary name beside the path and renames it
// into place, making the missing folders of the path first (upper first).
// False, with nothing left behind, when a folder, the write or the rename
// fails or the path is not safe.
bool WriteFileWithFolders(FileSystem& files, const std::string& path,
                          std::span<const uint8_t> data);

}  // namespace zrn
