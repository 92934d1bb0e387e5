#pragma once
// One absolute file path split into its directory, title and extension, with
// the composed path kept beside the parts in one buffer so that reading any of
// them never allocates. Paths are POSIX paths: absolute means a leading '/',
// and a backslash in a given text is taken as a separator.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/file_system.h"

// What Pathname::Exists finds on disk.
using PathStatus = platform::PathEntryStatus;

class Pathname {
 public:
  // Set with the text.
  explicit Pathname(const char* path = "*.*");
  virtual ~Pathname();
  Pathname(const Pathname& other);
  Pathname& operator=(const Pathname& other);

  // Null or empty empties the object. A relative text is resolved against
  // the current folder; "." and ".." parts are resolved.
  void Set(const char* path);
  // A non-empty directory gets a trailing '/' when it has none.
  void SetDirectory(const char* directory);
  // Split at the last dot into title and extension (with the dot).
  void SetFilename(const char* filename);
  void SetTitle(const char* title);
  // A dot is put in front of a non-empty text that lacks one.
  void SetExtension(const char* extension);

  const char* GetFullPath() const { return Text(0); }
  const char* GetDirectory() const { return Text(directory_); }
  const char* GetTitle() const { return Text(title_); }
  const char* GetExtension() const { return Text(extension_); }
  // The directory without its trailing '/', except for the root "/" (and an
  // empty directory), which is returned unchanged. Valid until the next change.
  const char* GetDirectoryWithoutSlash() const;

  // The file of the loaded library, or of the program's executable for null.
  static Pathname FromModule(platform::LibraryHandle module);

  // Queries the full path on disk, filling the status when given.
  bool Exists(PathStatus* status = nullptr) const;

 private:
  const char* Text(size_t offset) const { return buffer_ ? buffer_.get() + offset : ""; }
  // Lays the parts out behind the composed path, reusing the buffer when
  // they fit; copies are taken first, since the parts may lie in the buffer.
  void Compose(std::string directory, std::string title, std::string extension);

  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t directory_ = 0;
  size_t title_ = 0;
  size_t extension_ = 0;
  mutable std::string withoutSlash_;
};

// Every backslash becomes '/', every A to Z lower case; null is left alone.
void NormalizePath(char* text);
