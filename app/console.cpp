/*
 * Writes time-stamped lines to one descriptor, keeps the console title, and sets up and takes down
 * the console around the server's run. The output descriptor, the mirror hook and the title are
 * shared between threads and guarded by one lock, while each line is formatted on the caller's
 * stack before the lock is taken. Start replaces signal actions and Stop puts them back, so the
 * two calls belong together.
 */
#include "app/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "app/app_flags.h"
#include "app/app_links.h"
#include "banks/stringtable/string_ids.h"
#include "banks/stringtable/stringtable_set.h"
#include "core/clock.h"
#include "platform/signal_safe_text.h"
#include "platform/stop_signals.h"

namespace {

constexpr size_t kLineSize = 512;
constexpr size_t kTitleSize = 512;

std::mutex gLock;
int gOutput = STDOUT_FILENO;
ConsoleMirror gMirror = nullptr;
std::string gTitle;

void OnStopSignal(int) { RequestServerStop(); }

}  // namespace

bool StartServerConsole(const ConsoleSettings& settings, bool server) {
  (void)settings;
  (void)server;
  // A closed reader of the console pipe must not end the server.
  platform::IgnoreBrokenPipe();
  Links().drawing->CreateNullEngine();
  // The sound system is created only once the stop handler is in place.
  const bool started =
      platform::InstallStopSignalHandler(&OnStopSignal) && Links().sound->CreateSoundSystem(DedicatedServerFlag);
  if (!started) {
    AppQuit.store(true);
    return false;
  }
  const RString created = LocalizeString(STR_DS_SERVER_CREATED);
  ConsolePrintF("%s", created.IsEmpty() ? "STR_DS_SERVER_CREATED" : created.CStr());
  return true;
}

void StopServerConsole() {
  platform::RestoreStopSignalActions();
  platform::RestoreBrokenPipe();
}

int ConsolePrintF(const char* format, ...) {
  char line[kLineSize];
  size_t length = 0;
  std::tm local{};
  if (LocalTime(std::time(nullptr), local)) {
    const int stamp = std::snprintf(line, sizeof line, "%2d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    if (stamp > 0) length = static_cast<size_t>(stamp);
  }
  // The text is cut so that the line end still fits.
  va_list args;
  va_start(args, format);
  // One byte is held back for the line end. After a 9-byte stamp such as " 7:05:09 " 502 bytes
  // remain, so at most 501 characters fit; vsnprintf returns the uncut length, hence the limit to
  // 510 below.
  const int text = std::vsnprintf(line + length, sizeof line - length - 1, format, args);
  va_end(args);
  if (text > 0) length = std::min(length + static_cast<size_t>(text), sizeof line - 2);
  line[length] = '\0';

  std::lock_guard lock(gLock);
  // The mirror gets the line without its line end. It must not print to the console itself: the
  // lock is held here and std::mutex is not recursive.
  if (gMirror != nullptr) gMirror(line);
  line[length++] = '\n';
  return platform::WriteAllToDescriptor(gOutput, line, length) ? 0 : -1;
}

void SetConsoleTitleF(const char* format, ...) {
  char title[kTitleSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(title, sizeof title, format, args);
  va_end(args);

  std::lock_guard lock(gLock);
  gTitle = title;
  if (::isatty(gOutput) != 1) return;
  // The terminal's window title; control characters would end the sequence.
  std::string sequence = "\033]0;";
  // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
  // turn into blanks.
  for (const char c : gTitle) sequence += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  sequence += '\007';
  platform::WriteAllToDescriptor(gOutput, sequence.data(), sequence.size());
}

std::string ConsoleTitle() {
  std::lock_guard lock(gLock);
  return gTitle;
}

int SetConsoleOutput(int descriptor) {
  std::lock_guard lock(gLock);
  const int previous = gOutput;
  gOutput = descriptor;
  return previous;
}

void SetConsoleMirror(ConsoleMirror mirror) {
  std::lock_guard lock(gLock);
  gMirror = mirror;
}
