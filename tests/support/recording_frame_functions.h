#pragma once
// A frame-functions object that records what each funnel delivered, installed
// for the lifetime of the object.

#include <mutex>
#include <string>
#include <vector>

#include "core/diagnostics.h"

namespace vorn::test {

enum class Slot { ErrF, LstF, LstFDebugOnly, DebugOutput, ErrorMessage, ErrorMessageLevel, Warning, EngineText };

struct RecordedCall {
  Slot slot;
  int level;  // for ErrorMessageLevel and EngineText, else 0
  std::string text;
};

class RecordingFrameFunctions : public AppFrameFunctions {
 public:
  RecordingFrameFunctions();
  ~RecordingFrameFunctions() override;

  void ErrF(const char* format, va_list args) override;
  void LstF(const char* format, va_list args) override;
  void LstFDebugOnly(const char* format, va_list args) override;
  void DebugOutputF(const char* format, va_list args) override;
  void ErrorMessage(const char* format, va_list args) override;
  void ErrorMessageLevel(int level, const char* format, va_list args) override;
  void WarningMessage(const char* format, va_list args) override;
  void ShowEngineText(int level, const char* text) override;

  std::vector<RecordedCall> Calls() const;
  // The texts received by one slot, in order.
  std::vector<std::string> Texts(Slot slot) const;
  // True when any text of the slot contains the fragment.
  bool Contains(Slot slot, const std::string& fragment) const;
  void Clear();

 private:
  void Record(Slot slot, int level, const char* format, va_list args);

  AppFrameFunctions* previous_;
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
};

}  // namespace vorn::test
