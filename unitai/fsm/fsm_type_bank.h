#pragma once
// The loaded state-machine descriptions by file name, shared by every
// machine of a file and kept for the program's life.

#include "core/ref_count.h"
#include "unitai/fsm/fsm_scripted_type.h"

class FSMTypeBank {
 public:
  // The description of the file, made and read on first use; also when its
  // file failed to load, so that the failure is told once.
  static Ref<FSMScriptedType> New(const char* fileName);
  // The description whose file name equals the name ignoring case, or null.
  static FSMScriptedType* Find(const char* fileName);
};
