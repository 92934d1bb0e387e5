/*
 * Ties each file stream to a serialization stream that writes into or reads from it, and to a
 * storage category looked up once at construction.
 */
#include "economy/economy_file.h"

#include "economy/central_economy.h"

namespace {

WRStorageCategory* CategoryOfEconomy(int32_t index) {
  const CentralEconomy* const economy = CentralEconomy::Get();
  return economy != nullptr ? economy->FindStorageCategory(index) : nullptr;
}

}  // namespace

WRFile::WRFile(int32_t category) : category_(CategoryOfEconomy(category)) {}

WRFile::~WRFile() = default;

WRFileOut::WRFileOut(int32_t category) : WRFile(category) {}

WRFileOut::~WRFileOut() {
  // The serialization stream refers to this object's file stream, which is destroyed before the
  // WRFile base that owns stream_, so it has to go first.
  stream_.reset();
  Close();
}

void WRFileOut::ResetBuffer() {
  stream_.reset();
  stream_ = std::make_unique<SerializeBinStream>(static_cast<QOStream&>(*this));
}

bool WRFileOut::OpenFile(const std::string& path) {
  Open(path.c_str());
  // Path and open state are set even when opening fails; only the result tells.
  path_ = path;
  closed_ = 0;
  ResetBuffer();
  return !IsFail();
}

bool WRFileOut::CloseFile() {
  Close();
  closed_ = 1;
  return !IsFail();
}

WRFileIn::WRFileIn(int32_t category) : WRFile(category) {}

WRFileIn::~WRFileIn() {
  // Released early for the same reason as in WRFileOut.
  stream_.reset();
}

void WRFileIn::ResetBuffer() {
  stream_.reset();
  stream_ = std::make_unique<SerializeBinStream>(static_cast<QIStream&>(*this));
}

bool WRFileIn::OpenFile(const std::string& path) {
  Open(path.c_str());
  ResetBuffer();
  return !IsFail();
}
