#pragma once
// The economy's text output files, in the folder tree of the report
// category ("lmap"): a log whose lines are appended one by one to a file
// that other programs may read meanwhile, and whole files written to a
// path of that tree. A sub-folder or file name that is not one plain name
// (empty, ".", "..", a separator or a drive) names no file.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

struct WRStorageCategory;

class StorageTextLog {
 public:
  // What writing to a log that is not open answers.
  static constexpr int32_t kClosed = -256;

  // Opens "<root><sub>\<name>[_%04d].<ext>" of the category for appending,
  // creating the folders on the way and the file when missing; false when
  // it cannot be opened.
  bool Open(const WRStorageCategory& reports, std::string_view subFolder, std::string_view name,
            std::string_view extension, int32_t sequence = -1);
  // Appends the text and "\n": 0, kClosed without an open file, -1 when
  // the write failed.
  int32_t WriteLine(std::string_view text);
  // Closes the file; false when what was written did not reach it.
  bool Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }

 private:
  platform::WritableFile file_;
  std::string path_;
};

// Writes the text, without any header, to "<root><sub>\<name>[_%04d].<ext>"
// of the category, replacing the file whole; false, with a line naming the
// path, when it cannot.
bool WriteStorageTextFile(const WRStorageCategory& reports, std::string_view subFolder,
                          std::string_view name, std::string_view extension, int32_t sequence,
                          std::string_view text);
