#pragma once
// Programs started by this process: an executable and its arguments, with
// this process's environment and without a shell. The ChildProcess object
// owns the child and reaps it; a child meant to outlive this process (a
// restart of the program) is released instead.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  // Starts the program with the arguments (the program path is passed as
  // the first one). Nothing on failure, with the system's error number.
  static std::optional<ChildProcess> Start(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           int* error = nullptr);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Reaps the child when it has ended; one still running is left to run on
  // and is reaped by the system once this process ends.
  ~ChildProcess();

  int Id() const { return pid_; }
  // Ends the child at once (SIGKILL), to be reaped by Wait or Reap; false
  // when it was reaped or released already, or could not be signalled.
  bool Kill();
  // Reaps the child without waiting: true once it has ended.
  bool Reap();
  // Waits for the child to end; its raw wait status, -1 when it was already
  // reaped or released.
  int Wait();
  // Gives the child up: it runs on, this object no longer reaps it.
  void Release() { pid_ = -1; }

 private:
  explicit ChildProcess(int pid) : pid_(pid) {}
  int pid_ = -1;
};

}  // namespace platform
