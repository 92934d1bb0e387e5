#pragma once
// The loaded state-machine descriptions by file name, shared by every
// machine of a file. The bank keeps a bounded number of them: a script may
// name any file, so when it is full a description no machine uses any more
// is forgotten (read again when named again), and when every one is in use
// a new description is handed out without being kept.

#include <cstddef>

#include "core/ref_count.h"
#include "unitai/fsm/fsm_scripted_type.h"

class FSMTypeBank {
 public:
  // The most descriptions kept at once.
  static constexpr size_t kMaxKept = 256;

  // The description of the file, made and read on first use; also when its
  // file failed to load, so that the failure is told once while kept.
  static Ref<FSMScriptedType> New(const char* fileName);
  // The kept description whose file name equals the name ignoring case, or
  // null.
  static FSMScriptedType* Find(const char* fileName);
  // How many descriptions are kept.
  static size_t KeptCount();
};
