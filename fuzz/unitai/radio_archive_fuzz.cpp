// Loads arbitrary bytes as a saved radio channel (the message being said
// and the waiting ones) and as one saved message, in both loading passes.
// Whatever loads holds at most a full queue, saves again, and loads from
// that save to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "fuzz/support/fuzz_entry.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_text.h"

namespace radio_archive_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Lets a bare message reference go through SerializeObject like any other record. It keeps a
// reference to the caller's Ref, so a load fills the caller's variable, which must outlive this
// object.
class MessageRecord final : public SerializeClass {
 public:
  explicit MessageRecord(Ref<RadioMessage>& message) : message_(message) {}
  LSError Serialize(ParamArchive& archive) override { return SerializeRadioMessage(archive, message_); }

 private:
  Ref<RadioMessage>& message_;
};

// Runs both passes over one archive and into the same record, in order. On false the record may be
// partly filled, so callers must not go on to use it.
template <class Record>
bool Load(const char* data, size_t size, const char* name, Record& record) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in)) return false;
  for (int pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (archive.SerializeObject(name, record, 0) != LSOK) return false;
  }
  return true;
}

// A failure to save aborts instead of being returned, because the records given here have already
// loaded. The name must be the one Load is given later.
template <class Record>
std::string Save(const char* name, Record& record) {
  ParamArchiveSave archive(1);
  Check(archive.SerializeObject(name, record, 0) == LSOK);
  QOStrStream out;
  Check(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

void CheckChannel(const char* data, size_t size) {
  RadioChannel channel(RadioChannel::kDirectKind, ParamEntryPtr());
  if (!Load(data, size, "Radio", channel)) return;
  Check(channel.MessageQueue().size() <= RadioChannel::kMaxQueued);
  const std::string saved = Save("Radio", channel);
  RadioChannel again(RadioChannel::kDirectKind, ParamEntryPtr());
  // The first load may refuse its bytes, but a refusal here aborts: this text came from Save.
  Check(Load(saved.data(), saved.size(), "Radio", again));
  Check(again.MessageQueue().size() == channel.MessageQueue().size());
  // Compares only whether a message is being said; its content is covered by the text comparison
  // that follows.
  Check((again.ActualMessage() == nullptr) == (channel.ActualMessage() == nullptr));
  // Compared with the first save and not with the input, which need not be in the form Save
  // writes.
  Check(Save("Radio", again) == saved);
}

void CheckMessage(const char* data, size_t size) {
  Ref<RadioMessage> message;
  MessageRecord record(message);
  // A load can succeed and still leave no message, and then there is nothing to save.
  if (!Load(data, size, "msg", record) || message == nullptr) return;
  const std::string saved = Save("msg", record);
  Ref<RadioMessage> again;
  MessageRecord againRecord(again);
  Check(Load(saved.data(), saved.size(), "msg", againRecord) && again != nullptr);
  Check(Save("msg", againRecord) == saved);
}

}  // namespace

}  // namespace radio_archive_fuzz

extern "C" int VORN_FUZZ_ENTRY(radio_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace radio_archive_fuzz;
  // Runs for every input, so it has to bear repeated calls.
  InstallRadioMessageKinds();
  // Both checks get the same bytes but look for different names, "Radio" and "msg", so one input
  // can exercise both, and a refusal in the first does not skip the second.
  CheckChannel(reinterpret_cast<const char*>(data), size);
  CheckMessage(reinterpret_cast<const char*>(data), size);
  return 0;
}
