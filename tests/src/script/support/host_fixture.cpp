/*
 * Sets up the process-wide state a script host needs and takes it down again around each test. The
 * constructor mounts two temporary folders, makes that file system and the two log captures
 * global, and then creates the script context. Log output flows through plain functions into
 * static lists, which the static accessors read back. Since this state is global, two fixtures
 * can't be alive at once without replacing each other's setup.
 */
#include "tests/src/script/support/host_fixture.h"

#include <filesystem>

#include "src/script/host/vm_error_handler.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/static_buffer.h"

namespace zrn::test {

namespace {

// Kept as a static because the log sink is a plain function with no pointer to a fixture. The list
// outlives each test, so it has to be cleared between them.
std::vector<LoggedLine>& Lines() {
  static std::vector<LoggedLine> lines;
  return lines;
}

std::vector<std::string>& CrashTexts() {
  static std::vector<std::string> texts;
  return texts;
}

void CaptureLine(uint32_t level, uint32_t channel, const char* text) {
  Lines().push_back(LoggedLine{level, channel, text != nullptr ? text : ""});
}

void CaptureCrash(const char* text) {
  CrashTexts().emplace_back(text != nullptr ? text : "");
}

}  // namespace

HostFixture::HostFixture() {
  std::filesystem::create_directories(temp_.Path() / "data");
  std::filesystem::create_directories(temp_.Path() / "profile");
  fileSystem_.AddPath((temp_.Path() / "data").string().c_str(), 0, "data", 1, 0);
  fileSystem_.AddPath((temp_.Path() / "profile").string().c_str(), 1, "profile", 1900, 0);
  SetEngineFileSystem(&fileSystem_);
  SetFileSystem(&fileSystem_);
  SetEngineLogSink(&CaptureLine);
  SetCrashLogWriter(&CaptureCrash);
  ResetCrashLogTexts();
  // Cleared after the sinks are in place and before the context exists, so the lists start empty
  // and then catch what its construction logs.
  ClearLogs();
  context_ = new QuillonScriptContext(CreateStaticBuffer(1u << 20, false));
  QuillonScriptContext::SetGlobal(context_);
}

HostFixture::~HostFixture() {
  // The context goes first, while the file system and the log sinks it may use are still
  // installed. The globals are reset before the member fileSystem_ is destroyed, so none is left
  // pointing at it.
  delete context_;
  SetCrashLogWriter(nullptr);
  SetEngineLogSink(nullptr);
  SetFileSystem(nullptr);
  ClearEngineFileSystem(&fileSystem_);
  ClearLogs();
}

void HostFixture::Write(const std::string& relative, const std::string& text) const {
  temp_.Write("data/" + relative, text);
}

void HostFixture::Folder(const std::string& relative) const {
  std::filesystem::create_directories(temp_.Path() / "data" / relative);
}

std::string HostFixture::DataPath(const std::string& relative) const {
  return (temp_.Path() / "data" / relative).string();
}

std::string HostFixture::ProfilePath(const std::string& relative) const {
  return (temp_.Path() / "profile" / relative).string();
}

std::vector<std::string> HostFixture::ScriptLines(uint32_t level) {
  std::vector<std::string> texts;
  for (const LoggedLine& line : Lines())
    if (line.channel == kLogChannelScript && line.level == level) texts.push_back(line.text);
  return texts;
}

const std::vector<LoggedLine>& HostFixture::Logged() {
  return Lines();
}

const std::vector<std::string>& HostFixture::CrashLog() {
  return CrashTexts();
}

void HostFixture::ClearLogs() {
  Lines().clear();
  CrashTexts().clear();
}

bool HostFixture::CompileRoot(const std::vector<std::string>& paths, bool checkLinks) {
  std::vector<const char*> texts;
  // These pointers borrow the strings in paths, which the caller keeps alive for the length of the
  // compile.
  for (const std::string& path : paths) texts.push_back(path.c_str());
  return context_->Compile(texts.data(), static_cast<int32_t>(texts.size()), checkLinks, nullptr);
}

}  // namespace zrn::test
