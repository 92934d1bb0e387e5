/*
 * Holds one string for the process behind a mutex, created on first use.
 */
#include "platform/clipboard.h"

#include <mutex>

namespace platform {
namespace {

struct Clipboard {
  std::mutex mutex;
  std::string text;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

}  // namespace

void SetClipboardText(std::string_view text) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  clipboard.text = text;
}

std::string ClipboardText() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard lock(clipboard.mutex);
  // The copy is made before the lock is released, so a concurrent SetClipboardText cannot disturb
  // it.
  return clipboard.text;
}

}  // namespace platform
