#pragma once
// The persistence layer's storage queue lock as the network manager and the
// world frame see it. The world frame holds it while the server runs, from
// before the scheduled scripts to after the camera-type step; the release
// wakes the storage save thread every eighth time it has queued work.

class IStorageLock {
 public:
  virtual ~IStorageLock() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Starts the storage save thread once the server runs. False when the
  // storage cannot be used (it has said why): the server does not start.
  [[nodiscard]] virtual bool StartSaveThread() = 0;
  // The storage layer finishes: the economy's closing task runs once, the
  // save thread is told to stop and is woken.
  virtual void Finish() = 0;
};

// The stand-in while no persistence layer exists: it holds nothing and
// reports once that nothing is behind it.
IStorageLock& NoStorageLock();

// Holds the storage lock for its own life.
class StorageLockHold {
 public:
  explicit StorageLockHold(IStorageLock& lock) : lock_(lock) { lock_.Lock(); }
  ~StorageLockHold() { lock_.Unlock(); }
  StorageLockHold(const StorageLockHold&) = delete;
  StorageLockHold& operator=(const StorageLockHold&) = delete;

 private:
  IStorageLock& lock_;
};
