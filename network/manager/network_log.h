#pragma once
// The network log: a file named by the server configuration's "logFile" in
// the user data folder, opened for appending on first use. A file it
// creates starts with the UTF-8 byte-order mark.

#include <cstdio>
#include <mutex>
#include <string>

class NetworkLogFile {
 public:
  NetworkLogFile() = default;
  ~NetworkLogFile() { Close(); }
  NetworkLogFile(const NetworkLogFile&) = delete;
  NetworkLogFile& operator=(const NetworkLogFile&) = delete;

  void SetName(const std::string& name);
  std::string Name() const;
  // The open file; null while no name is set or it cannot be opened.
  FILE* Get();
  // Writes one line; nothing without a file.
  void WriteLine(const char* text);
  void Close();

  // The path of a log file name in a folder ("" is the working folder);
  // empty for a name that would leave the folder.
  static std::string PathIn(const std::string& folder, const std::string& name);

 private:
  FILE* OpenLocked();

  mutable std::mutex mutex_;
  std::string name_;
  FILE* file_ = nullptr;
};
