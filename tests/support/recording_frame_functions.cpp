/*
 * Keeps a list of the messages the program reports while the object lives, so that a test can ask
 * for them afterwards. The constructor installs the object and remembers the one it replaced,
 * which the destructor puts back; nested recorders must therefore go in reverse order of creation.
 * Messages with a format pass through Record, and one mutex guards the list for writers and
 * readers alike.
 */
#include "tests/support/recording_frame_functions.h"

#include <cstdio>

namespace vorn::test {

RecordingFrameFunctions::RecordingFrameFunctions() : previous_(InstallFrameFunctions(this)) {}

RecordingFrameFunctions::~RecordingFrameFunctions() { InstallFrameFunctions(previous_); }

void RecordingFrameFunctions::Record(Slot slot, int level, const char* format, va_list args) {
  // The first vsnprintf only measures and uses up its argument list, so it works on a copy. For
  // "abc" it returns 3, and the second call gets room for 4 with the terminator. A negative
  // length, a format error, leaves the text empty.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  std::lock_guard lock(mutex_);
  calls_.push_back({slot, level, std::move(text)});
}

void RecordingFrameFunctions::ErrF(const char* format, va_list args) { Record(Slot::ErrF, 0, format, args); }
void RecordingFrameFunctions::LstF(const char* format, va_list args) { Record(Slot::LstF, 0, format, args); }
void RecordingFrameFunctions::LstFDebugOnly(const char* format, va_list args) {
  Record(Slot::LstFDebugOnly, 0, format, args);
}
void RecordingFrameFunctions::DebugOutputF(const char* format, va_list args) {
  Record(Slot::DebugOutput, 0, format, args);
}
void RecordingFrameFunctions::ErrorMessage(const char* format, va_list args) {
  Record(Slot::ErrorMessage, 0, format, args);
}
void RecordingFrameFunctions::ErrorMessageLevel(int level, const char* format, va_list args) {
  Record(Slot::ErrorMessageLevel, level, format, args);
}
void RecordingFrameFunctions::WarningMessage(const char* format, va_list args) {
  Record(Slot::Warning, 0, format, args);
}
// The text is final, so it is stored as it is and a percent sign in it stays.
void RecordingFrameFunctions::ShowEngineText(int level, const char* text) {
  std::lock_guard lock(mutex_);
  calls_.push_back({Slot::EngineText, level, text});
}

std::vector<RecordedCall> RecordingFrameFunctions::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> RecordingFrameFunctions::Texts(Slot slot) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const RecordedCall& call : calls_) {
    if (call.slot == slot) texts.push_back(call.text);
  }
  return texts;
}

bool RecordingFrameFunctions::Contains(Slot slot, const std::string& fragment) const {
  // Texts takes the lock and returns a copy; locking here as well would deadlock, since the mutex
  // is not recursive.
  for (const std::string& text : Texts(slot)) {
    if (text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void RecordingFrameFunctions::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace vorn::test
