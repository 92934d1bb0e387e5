#pragma once
// A stretch of work on one thread during which the files it reads are not
// rewritten, such as a mission's description and string table read one
// after the other. Opening a file's cached read handle normally checks the
// file on disk (a stat) in case it was replaced; inside a scope a handle
// checked once is trusted until the scope ends, so a file probed, opened
// and read by several layers in turn costs one check. Changes made before
// the scope began are all seen. Scopes nest; the outermost one counts.

#include <cstdint>

class UnchangedFilesScope {
 public:
  UnchangedFilesScope();
  ~UnchangedFilesScope();
  UnchangedFilesScope(const UnchangedFilesScope&) = delete;
  UnchangedFilesScope& operator=(const UnchangedFilesScope&) = delete;

  // The calling thread's outermost scope, never reused; 0 outside any.
  static uint64_t Current();

 private:
  bool outermost_;
};
