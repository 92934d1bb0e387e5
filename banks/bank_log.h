#pragma once
// The used-file log: each bank writes the name of every file read from it,
// once, to "FilesUsed\<prefix>.log", so that a run shows which files of a
// bank a mission really needs. Kept only while used-file logging is on.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

class IBankLog : public RefCount {
 public:
  virtual void Open(const RString& prefix) = 0;
  virtual void AddFile(const RString& name) = 0;
  virtual void Flush() = 0;
};

class QFBankLog : public IBankLog {
 public:
  // Closes any open log, creates the folders of the log's path, reads the
  // names an earlier run wrote and opens the file for appending.
  void Open(const RString& prefix) override;
  // Appends a name not written before and flushes the file.
  void AddFile(const RString& name) override;
  void Flush() override {}

  // "FilesUsed\<prefix without its trailing backslash>.log", cut at 1,023
  // characters.
  static RString LogPath(const RString& prefix);

 private:
  platform::WritableFile file_;
  AutoArray<RString> written_;
};
