#pragma once
// A named FIFO that one process creates and holds open so that others can
// find it by name. Only one holder at a time: a second process (or object)
// opening the same path is refused while the first one lives.

#include <string>
#include <utility>

namespace platform {

class NamedFifo {
 public:
  NamedFifo() = default;
  ~NamedFifo();
  NamedFifo(NamedFifo&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  NamedFifo& operator=(NamedFifo&& other) noexcept;
  NamedFifo(const NamedFifo&) = delete;
  NamedFifo& operator=(const NamedFifo&) = delete;

  // Creates the FIFO with mode 0600 (or takes over one of ours left by an
  // earlier run) and opens it for reading and writing without blocking.
  // Refuses anything at the path that is not our own FIFO, and a FIFO that
  // another holder has open. On failure answers false with a reason in *error.
  bool Create(const std::string& path, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Closes and removes the FIFO.
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
