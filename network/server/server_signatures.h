#pragma once
// The server's part for the data and file signature checks, made with the
// server's own player and joined to the server's frame hooks and dispatcher
// rows. The checks themselves are client-attested anti-tamper, not a
// security boundary (see signature_checks.h).

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "banks/bank_signature.h"

class NetworkServer;
class ServerMessageTable;
class SignatureChecks;
class SignatureCheckOutput;

class ServerSignatures {
 public:
  explicit ServerSignatures(NetworkServer& server);
  ~ServerSignatures();
  ServerSignatures(const ServerSignatures&) = delete;
  ServerSignatures& operator=(const ServerSignatures&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // The bank count a client reports through a negative chat channel;
  // false when it does not match and the player must go.
  bool CheckBankCount(int32_t player, int32_t count);

  // The collection starts when the server first sees a checked player's
  // accepted identity: on its first answer or in the frame step, whichever
  // comes first.
  void EnsureCollectionStarted(int32_t player);

  SignatureChecks& Checks() { return *checks_; }
  // Replaces what the checks send, announce and kick (tests).
  void SetOutput(SignatureCheckOutput* output);

 private:
  void PeriodicStep();

  NetworkServer& server_;
  std::unique_ptr<SignatureCheckOutput> ownOutput_;
  std::unique_ptr<SignatureChecks> checks_;
  std::unordered_set<int32_t> started_;
};

// This part's rows in the server's dispatcher table.
void AddSignaturesServerMessageRows(ServerMessageTable& table);
