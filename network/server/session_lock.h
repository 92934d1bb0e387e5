#pragma once
// The server's session lock: while it is set, new players are refused.
// Every change goes through here and is passed on to the session, so that
// the server and the session never disagree about it.

class IConnectionHost;

class SessionLock {
 public:
  explicit SessionLock(IConnectionHost& host) : host_(host) {}

  bool IsLocked() const { return locked_; }
  // A change refreshes the session description and tells the session;
  // setting the value it already has does nothing.
  void Set(bool locked);

 private:
  IConnectionHost& host_;
  bool locked_ = false;
};
