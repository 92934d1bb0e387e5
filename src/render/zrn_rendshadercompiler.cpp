/*
 * Turns finished compile jobs into cache files and device shaders, and checks the paths those
 * files may use. WaitForAll blocks on the pump before it touches a slot, then walks the slots
 * once. Each job goes through Complete, which either writes and creates from the job's result or
 * hands over to FallBack. A Row carries the counts from job to job until the group changes. The
 * slots stay taken after the walk: jobCount_ goes back to zero only in Purge.
 */
#include "src/render/zrn_rendshadercompiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/file_system.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendshaders.h"
#include "src/script/host/script_services.h"
#include "src/system/engine_log.h"
#include "src/system/file_system.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

class DebugTextLines final : public ShaderReportScreen {
 public:
  void ShowLine(const char* key, const char* text) override {
    ShowScreenText(key, nullptr, text, false);
  }
};

// Takes the pointer by reference and nulls it, so a handle closed here is not closed again when
// Clear reaches the same job.
void CloseFile(VFile*& file) {
  if (file != nullptr) file->Close();
  file = nullptr;
}

// Columns match the header lines in WaitForAll. A group fx with 12 written and 1 failed reads
// "FAIL  | 12|  0|  1| fx".
constexpr const char* kRowFormat = "%s|%3d|%3d|%3d| %s";

}  // namespace

ShaderReportScreen& DebugTextScreen() {
  static DebugTextLines screen;
  return screen;
}

// ---- jobs -----------------------------------------------------------------------------

void ShaderCompileJob::Hold(KeyedShader* shader) {
  // The new reference comes before the old one is given up: for the same shader with a count of 1,
  // it goes to 2 and back instead of reaching 0.
  if (shader != nullptr) shader->AddRef();
  if (target != nullptr) target->Release();
  target = shader;
}

void ShaderCompileJob::Clear() {
  // Assigned from new objects, so that the storage goes too.
  result = std::vector<uint8_t>();
  messages = std::string();
  failure = 0;
  defines = std::vector<char>();
  CloseFile(sourceFile);
  group = std::string();
  message = std::string();
  cachePath = std::string();
  source = std::string();
  Hold(nullptr);
  CloseFile(cacheFile);
}

// ---- the compiler ---------------------------------------------------------------------

ShaderCompiler::ShaderCompiler(std::unique_ptr<ShaderThreadPump> pump, ShaderReportScreen& screen)
    : jobs_(std::make_unique<ShaderCompileJob[]>(kJobSlots)),
      pump_(std::move(pump)),
      screen_(screen) {}

ShaderCompiler::~ShaderCompiler() {
  Purge();
}

// The count is a plain integer, so callers need the producer lock. With 4,999 slots taken, index
// 4,999 is still handed out and the next call gets null. Purge does not clear the flag, so a
// refusal is logged once in the compiler's life.
ShaderCompileJob* ShaderCompiler::AddJob() {
  if (jobCount_ < kJobSlots) return &jobs_[jobCount_++];
  if (!refusalReported_)
    EngineLog(kLogError, kRenderLogChannel,
              "Asynchronous shader compiler: all %u job slots are in use, further jobs are refused",
              kJobSlots);
  refusalReported_ = true;
  return nullptr;
}

void ShaderCompiler::Purge() {
  // The pump goes first, so that its queued work is dropped before the slots it fills are emptied.
  if (pump_ != nullptr) pump_->PurgeAllItems();
  for (uint32_t index = 0; index < jobCount_; ++index) jobs_[index].Clear();
  jobCount_ = 0;
}

void ShaderCompiler::WaitForAll(bool report) {
  if (pump_ == nullptr) return;
  const ShaderThreadPump::QueueStatus status = pump_->GetQueueStatus();
  const uint32_t items = pump_->GetWorkItemCount();
  if (items != 0)
    EngineLog(kLogInformation, kRenderLogChannel,
              "Asynchronous shader compiler: waiting for %d items to complete (io %d, proc %d, "
              "dev %d)...",
              items, status.io, status.process, status.device);
  const auto start = std::chrono::steady_clock::now();
  // After a failed wait the pump may still be writing results, so no job is read and the slots
  // stay as they are.
  if (pump_->WaitForAllItems() < 0) {
    EngineLog(kLogError, kRenderLogChannel, "critical error when compiling shaders...");
    return;
  }
  if (items != 0) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EngineLog(kLogInformation, kRenderLogChannel, "Done in %3.2f sec", elapsed.count());
  }
  if (report) {
    for (const char* header : {" res  |OK |WF |BAD| name",
                               "------+---+---+---+----------------------------------------"})
      screen_.ShowLine(header, header);
  }
  Row row;
  for (uint32_t index = 0; index < jobCount_; ++index) {
    ShaderCompileJob& job = jobs_[index];
    if (!job.message.empty())
      EngineLog(kLogInformation, kRenderLogChannel, "%s", job.message.c_str());
    // Only neighbours are merged: groups a, a, b, a make three rows. Jobs with an empty group get
    // no row.
    if (report && job.group != row.group) {
      if (!row.group.empty()) ShowRow(row);
      row = Row{job.group};
    }
    Complete(job, row);
    job.defines = std::vector<char>();
  }
  // No change of group follows the last job, so its row is shown here.
  if (report && !row.group.empty()) ShowRow(row);
}

void ShaderCompiler::Complete(ShaderCompileJob& job, Row& row) {
  if (job.failure != 0) {
    ++row.bad;
    EngineLog(kLogError, kRenderLogChannel, "  FAIL  -> %s", job.source.c_str());
    if (!job.messages.empty())
      EngineLog(kLogError, kRenderLogChannel, "  %s", job.messages.c_str());
    FallBack(job);
    return;
  }
  // Closed before the write, since on some platforms an open handle keeps a file from being
  // replaced.
  CloseFile(job.cacheFile);
  const char* const status = job.messages.empty() ? "OK   " : "OK[W]";
  FileSystem* const files = GetEngineFileSystem();
  if (files != nullptr && WriteFileWithFolders(*files, job.cachePath, job.result)) {
    ++row.ok;
    EngineLog(kLogInformation, kRenderLogChannel, "  %s -> %s (%s)", status, job.source.c_str(),
              job.cachePath.c_str());
  } else {
    ++row.writeFailed;
    EngineLog(kLogError, kRenderLogChannel, "  %s -> write failed! For %s (%s)", status,
              job.source.c_str(), job.cachePath.c_str());
  }
  // The shader is created even when the write failed, as the code is still in memory.
  // CreateFromBytecode drops the old device object first, so a refusal leaves the shader without
  // one.
  if (job.target == nullptr ||
      !job.target->CreateFromBytecode(job.result.data(), job.result.size()))
    EngineLog(kLogError, kRenderLogChannel, "   ! cannot create shader, forcing NULL");
}

void ShaderCompiler::FallBack(ShaderCompileJob& job) {
  // The code an earlier run cached, when that file loads; the shader is
  // left as it was otherwise.
  FileSystem* const files = GetEngineFileSystem();
  if (job.cacheFile == nullptr && files != nullptr && IsSafeShaderPath(job.cachePath))
    job.cacheFile = files->OpenFile(job.cachePath.c_str(), kFileOpenRead);
  bool loaded = false;
  if (job.cacheFile != nullptr) {
    CFileInputStream stream = CFileInputStream::CFileInputStreamFromFile(job.cacheFile, false);
    // The job gives the handle up to the stream without closing it, so a later Clear finds null
    // and leaves it alone.
    job.cacheFile = nullptr;
    loaded = job.target != nullptr && job.target->LoadFromStream(stream);
  }
  if (!loaded) EngineLog(kLogError, kRenderLogChannel, "  Can't load '%s'", job.cachePath.c_str());
}

void ShaderCompiler::ShowRow(const Row& row) {
  char text[512];
  std::snprintf(text, sizeof(text), kRowFormat, row.bad != 0 ? "FAIL  " : "OK    ", row.ok,
                row.writeFailed, row.bad, row.group.c_str());
  screen_.ShowLine(kRowFormat, text);
}

// ---- paths and cache files ------------------------------------------------------------

bool IsSafeShaderPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // Refused anywhere in the path: Windows takes a backslash as a separator, so the split on "/"
  // below would miss the ".." in "a\..\b".
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // Runs at start == size too, so that a trailing slash yields an empty part: "fx/" is refused
  // with start at 3. For "fx/a" start goes 0, 3, 5 and the loop ends.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Only the name is checked. The folder is taken as given and no separator is added.
std::string JoinShaderPath(std::string_view folder, std::string_view name) {
  if (!IsSafeShaderPath(name)) return {};
  std::string joined(folder);
  joined.append(name);
  return joined;
}

namespace {

// Makes the missing folders of the path's folder, the upper first.
bool MakeFolders(FileSystem& files, const std::string& path) {
  // A safe path has no leading "/", so every cut names a folder.
  size_t existing = path.rfind('/');
  // Cuts are collected from the deepest folder up. For "a/b/c.bin" with no folder there they are 3
  // and 1, and the reverse walk below makes "a", then "a/b".
  std::vector<size_t> missing;
  while (existing != std::string::npos) {
    if (files.FileExist(path.substr(0, existing).c_str(), 0, -1)) break;
    missing.push_back(existing);
    existing = path.rfind('/', existing - 1);
  }
  if (existing != std::string::npos) {
    std::string native;
    if (!files.ResolvePath(path.substr(0, existing).c_str(), native, true)) return false;
  }
  for (auto cut = missing.rbegin(); cut != missing.rend(); ++cut)
    if (!files.MakeDirectory(path.substr(0, *cut).c_str())) return false;
  return true;
}

}  // namespace

bool WriteFileWithFolders(FileSystem& files, const std::string& path,
                          std::span<const uint8_t> data) {
  if (!IsSafeShaderPath(path) || data.size() > UINT32_MAX) return false;
  const std::string temporary = path + ".tmp";
  VFile* file = files.OpenFile(temporary.c_str(), kFileOpenWrite);
  // Folders are looked at only after a first open failed, so the usual write into an existing
  // folder costs no extra checks.
  if (file == nullptr && MakeFolders(files, path))
    file = files.OpenFile(temporary.c_str(), kFileOpenWrite);
  if (file == nullptr) return false;
  const auto size = static_cast<uint32_t>(data.size());
  const bool written = file->Write(data.data(), size) == size;
  file->Close();
  // A reader never sees half a cache file: the whole one is renamed over
  // the old.
  std::string from;
  // The final name is the resolved temporary name less the 4 characters of ".tmp", so both lie in
  // the same native folder. A different suffix needs a different count here.
  if (written && files.ResolvePath(temporary.c_str(), from, true) &&
      platform::RenameReplacing(from, from.substr(0, from.size() - 4)))
    return true;
  files.DeleteFile(temporary.c_str());
  return false;
}

}  // namespace zrn
