#pragma once
// Writes PACK archives: "FORM" "PAC1" with a "HEAD" chunk (the header value
// and the time stamp), a "DATA" chunk holding every entry's bytes and a
// "FILE" chunk with the directory tree, depth first from one unnamed root.
// Entry offsets count from the start of the archive file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrn::tools {

struct PackTime {
  uint16_t year = 2026;
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

class PackWriter {
 public:
  PackWriter();
  ~PackWriter();
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // A file at a '/'-separated path; the directories above it are made. A
  // compressed entry is only marked so: its bytes are stored as given.
  // False for an empty name, a name over 255 characters or a path that
  // already names a file or directory.
  bool AddFile(const std::string& path, std::string bytes, bool compressed = false);
  bool AddDirectory(const std::string& path);
  void SetHeaderValue(uint32_t value) { headerValue_ = value; }
  void SetTime(const PackTime& time) { time_ = time; }

  // The archive's bytes.
  std::string Finish() const;

 private:
  struct Node;
  Node* DirectoryAt(const std::vector<std::string>& names, size_t count);

  std::unique_ptr<Node> root_;
  uint32_t headerValue_ = 0;
  PackTime time_;
};

// Packs every file below the folder (names sorted, sub-folders as
// directories); false with the reason in error.
bool WritePackFromFolder(const std::string& folder, const std::string& archive, std::string& error);

}  // namespace zrn::tools
