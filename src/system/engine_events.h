#pragma once
// Engine events and their handlers. Events are plain records built on the
// sender's stack and broadcast through the engine object; a handler tests
// an event's kind with IsKindOf.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/zrn/base_item.h"
#include "src/system/file_info.h"

namespace zrn {

class LogFile;

class Event : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Event"; }
};

class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual int32_t OnEvent(const Event& event) = 0;
};

// One event class: its own type, and a kind of Event; the device events of
// the input use it too.
#define VORN_ENGINE_EVENT_TYPE(ClassName)               \
 public:                                                \
  static const TypeInfo kTypeInfo;                      \
  bool IsKindOf(const TypeInfo* type) const override {  \
    return type == &kTypeInfo || Event::IsKindOf(type); \
  }                                                     \
  const TypeInfo* GetTypeInfo() const override {        \
    return &kTypeInfo;                                  \
  }                                                     \
  const char* GetClassName() const override {           \
    return #ClassName;                                  \
  }

class AfterRenderEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(AfterRenderEvent)
};

class BeforeResetEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(BeforeResetEvent)
};

class AfterResetEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(AfterResetEvent)
};

class SetPausedEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(SetPausedEvent)
  explicit SetPausedEvent(bool isPaused) : paused(isPaused) {}
  bool paused;
};

class ScriptLogEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(ScriptLogEvent)
  explicit ScriptLogEvent(std::string_view line) : text(line) {}
  std::string_view text;
};

class CrashLogEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(CrashLogEvent)
  explicit CrashLogEvent(LogFile& log) : crashLog(log) {}
  LogFile& crashLog;
};

class SignStatusEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(SignStatusEvent)
  explicit SignStatusEvent(std::string_view status) : text(status) {}
  std::string_view text;
};

class ConsoleEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(ConsoleEvent)
  explicit ConsoleEvent(std::string_view commandLine) : line(commandLine) {}
  std::string_view line;
};

class ReloadShadersEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(ReloadShadersEvent)
};

class WindowsResizeEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(WindowsResizeEvent)
  WindowsResizeEvent(uint32_t newWidth, uint32_t newHeight, bool isWindowed)
      : width(newWidth), height(newHeight), windowed(isWindowed) {}
  uint32_t width;
  uint32_t height;
  bool windowed;
};

// The script debugger link: a connection is about to be made, a break
// begins and ends, and the main thread waits for the debugger (sent between
// the polls of every wait, so that listeners keep essential services alive).
class StartScriptDebuggerEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(StartScriptDebuggerEvent)
};

class BeforeScriptBreakEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(BeforeScriptBreakEvent)
};

class AfterScriptBreakEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(AfterScriptBreakEvent)
};

class ScriptBreakWaitEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(ScriptBreakWaitEvent)
};

// The voice capture's state, as the network manager turns it: 1 when
// capture starts.
class VONStateEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(VONStateEvent)
  explicit VONStateEvent(int32_t voiceState) : state(voiceState) {}
  int32_t state;
};

// The engine is shutting down: sent before Engine::Done, so that modules
// stop their threads while every other module still exists.
class TerminationEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(TerminationEvent)
};

// A resource file appeared, changed or went: its path, its resource GUID
// and its file record.
class OnFileAddedEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(OnFileAddedEvent)
  OnFileAddedEvent(std::string_view filePath, uint64_t fileGuid, const FindData& fileInfo)
      : path(filePath), guid(fileGuid), info(fileInfo) {}
  std::string_view path;
  uint64_t guid;
  const FindData& info;
};

class OnFileChangedEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(OnFileChangedEvent)
  OnFileChangedEvent(std::string_view filePath, uint64_t fileGuid, const FindData& fileInfo)
      : path(filePath), guid(fileGuid), info(fileInfo) {}
  std::string_view path;
  uint64_t guid;
  const FindData& info;
};

class OnFileRemovedEvent final : public Event {
  VORN_ENGINE_EVENT_TYPE(OnFileRemovedEvent)
  OnFileRemovedEvent(std::string_view filePath, uint64_t fileGuid)
      : path(filePath), guid(fileGuid) {}
  std::string_view path;
  uint64_t guid;
};

}  // namespace zrn
