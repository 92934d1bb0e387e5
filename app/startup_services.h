#pragma once
// Small services the start-up and its neighbours share: a folder listing and
// the keep-alive callback of blocking network waits. (The content entries of
// a bank in file order are the bank hashes' CollectBankEntriesByOffset.)

#include <cstdint>
#include <string>
#include <vector>

// The entries of a folder, listed through the platform's sorted,
// case-insensitive listing. Valid when a first entry was found.
class DirectoryIterator {
 public:
  explicit DirectoryIterator(const std::string& folder);

  bool IsValid() const { return handle_ >= 0; }
  // The position in the listing; -1 when there is nothing to walk.
  int Handle() const { return handle_; }
  const std::string& Name() const { return names_[handle_]; }
  bool IsFolder() const;
  // Moves to the next entry; false (and no longer valid) at the end.
  bool Next();

 private:
  std::string diskFolder_;
  std::vector<std::string> names_;
  int handle_ = -1;
};

// The wait callback of the network client while it connects: true (go on
// waiting) within 200 ms of its previous run; otherwise it lets the input
// layer see the elapsed time and answers false when the wait should end.
class ConnectWaitCallback {
 public:
  // What the wait reaches in the layers around it. The base object's clock
  // stands at 0, and nothing asks to abort or quit.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    // Milliseconds since the program's start.
    virtual uint32_t Now() { return 0; }
    // Lets the input layer process the time; true when the user asked to
    // abort (the input action that cancels a wait).
    virtual bool ProcessInput(uint32_t elapsed, uint32_t sincePrevious) { return false; }
    // The quit flag of the server loop.
    virtual bool QuitRequested() { return false; }
  };

  // The hooks outlive the callback.
  explicit ConnectWaitCallback(Hooks& hooks) : hooks_(hooks) {}
  bool operator()();

 private:
  Hooks& hooks_;
  bool ran_ = false;
  uint32_t previous_ = 0;
};
