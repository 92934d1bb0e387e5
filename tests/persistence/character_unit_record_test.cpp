/*
 * A person's identity and skill are saved with the character's payload, loaded into a new person
 * and compared. The fixture builds two payloads of one person: the store's own, and one that stops
 * before the unit's block, so the shorter one's size is the offset where the block starts. The
 * damaged payloads are the store's payload changed at or after that offset. Loads run through
 * ReadCharacterAnswer and then CreateCharacter, with a ReportLines installed beforehand to catch
 * what they report. The last test leaves persons out and runs the record's writer and reader
 * directly.
 */
#include "persistence/character_unit_record.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "persistence/character_answer.h"
#include "persistence/world_character_records.h"
#include "tests/entities/entity_support.h"
#include "tests/support/once_only_notices.h"

namespace character_unit_record_test {

class NamedType final : public EntityAIType {
 public:
  explicit NamedType(const char* name) : EntityAIType(ParamEntryPtr(), 0), name_(name) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_;
};

// Takes over the process's frame functions while it lives and puts the previous ones back at its
// end, so nested instances must end in reverse order of their making.
class ReportLines final : public AppFrameFunctions {
 public:
  ReportLines() : previous_(InstallFrameFunctions(this)) {}
  ~ReportLines() override { InstallFrameFunctions(previous_); }
  void LstF(const char* format, va_list args) override {
    // Longer messages are cut to 511 characters, and both the notice check and the tests see the
    // cut text.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    if (!vorn::test::IsOnceOnlyNotice(line)) lines.emplace_back(line);
  }
  // The lines the test caused: without the once-a-process notices.
  std::vector<std::string> lines;

 private:
  AppFrameFunctions* previous_;
  ReportLinesWhileSilenced written_;
};

// The World's side of a loaded body: every body is a person of the one
// survivor type.
class PersonBodies final : public ILoadedCharacterBodies {
 public:
  explicit PersonBodies(NamedType* type) : type_(type) {}
  Entity* Create(const std::string&) override {
    // The Ref held in made keeps the person alive after the raw pointer is handed out, so what
    // Load returns stays valid as long as the fixture.
    made.push_back(Ref<Person>(new Person(nullptr, type_.Get(), CreationRecord{})));
    return made.back().Get();
  }
  bool IsSurvivor(const Entity&) override { return true; }
  void Discard(Entity&) override {}
  NetworkId Enter(Entity&, const Matrix4&) override { return NetworkId(2, 77); }

  std::vector<Ref<Person>> made;

 private:
  Ref<NamedType> type_;
};

class CharacterUnitRecordTest : public entities_test::EntityTest {
 protected:
  // These values have to differ from a new person's own, because the tests tell a restored unit
  // from an untouched one by comparing against one set or the other.
  void SetUp() override {
    person_->Info()._name = "Adam Novak";
    person_->Info()._face = "FaceSample02";
    person_->Info()._glasses = "GlassesRound";
    person_->Info()._speaker = "VoiceLow";
    person_->Info()._pitch = 0.93f;
    ASSERT_NE(person_->Brain(), nullptr);
    person_->Brain()->skill = 0.35f;
  }

  // The alive payload of the person, as the store keeps it.
  std::vector<uint8_t> StoredPayload() {
    // The lookup ignores the id it is asked for, so whichever id WriteAlive gets, it is person_
    // that is written.
    WorldCharacterRecords records([this](const NetworkId&) -> const Entity* { return person_.Get(); });
    ValuePackWriter writer;
    // WriteAlive does not write this leading flag, so it goes in first here, just as in
    // OldPayload; otherwise the two payloads would not share their opening bytes.
    writer.WriteBool(true);
    EXPECT_TRUE(records.WriteAlive(NetworkId(2, 41), 0, writer));
    return {writer.Data(), writer.Data() + writer.Size()};
  }

  // The payload as it was written before units were kept: the header and
  // the person's own record, nothing after.
  std::vector<uint8_t> OldPayload() {
    ValuePackWriter writer;
    writer.WriteBool(true);
    person_->WriteStorageHeader(writer, 0);
    person_->WriteStorage(writer);
    return {writer.Data(), writer.Data() + writer.Size()};
  }

  // Loads the payload into a new person; null when the load failed.
  Person* Load(const std::vector<uint8_t>& payload) {
    CharacterAnswer answer;
    const CharacterAnswerRead read = ReadCharacterAnswer(payload, answer);
    EXPECT_EQ(read.result, character_poll::kReady) << read.failure;
    if (read.result != character_poll::kReady) return nullptr;
    WorldCharacterRecords records({}, {}, &bodies_);
    NetworkId character;
    std::string failure;
    // The span only views payload, which must outlive the call below. The 7 passed there is the
    // player number that the report lines are expected to name.
    const std::span<const uint8_t> state(payload.data() + read.stateOffset,
                                         payload.size() - read.stateOffset);
    EXPECT_EQ(records.CreateCharacter(answer, state, 7, character, failure), character_poll::kReady)
        << failure;
    // bodies_ gathers the persons of all loads in a test, so the newest one is at the back.
    return bodies_.made.empty() ? nullptr : bodies_.made.back().Get();
  }

  // type_ must stay declared before person_ and bodies_, since members are initialised in this
  // order and both of the others use it.
  Ref<NamedType> type_{new NamedType("SurvivorM_Test")};
  Ref<Person> person_{new Person(nullptr, type_.Get(), CreationRecord{})};
  PersonBodies bodies_{type_.Get()};
};

TEST_F(CharacterUnitRecordTest, ALoadedCharacterTakesTheUnitItWasSavedWith) {
  ReportLines report;
  Person* const loaded = Load(StoredPayload());
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->Info()._name.CStr(), "Adam Novak");
  EXPECT_STREQ(loaded->Info()._face.CStr(), "FaceSample02");
  EXPECT_STREQ(loaded->Info()._glasses.CStr(), "GlassesRound");
  EXPECT_STREQ(loaded->Info()._speaker.CStr(), "VoiceLow");
  EXPECT_FLOAT_EQ(loaded->Info()._pitch, 0.93f);
  ASSERT_NE(loaded->Brain(), nullptr);
  EXPECT_FLOAT_EQ(loaded->Brain()->skill, 0.35f);
  // SetUp sets the speaker on Info() alone, so this shows that a load brings it to the brain too.
  EXPECT_STREQ(loaded->Brain()->speaker.CStr(), "VoiceLow");
  for (const std::string& line : report.lines) EXPECT_EQ(line.find("unit record"), std::string::npos) << line;
}

// The unit's block only follows what was written before: an old record's
// bytes are the new one's up to the block, and an old record loads as it
// always did, its unit keeping the identity it was made with.
TEST_F(CharacterUnitRecordTest, ARecordWrittenBeforeUnitsWereKeptLoadsAsBefore) {
  const std::vector<uint8_t> old = OldPayload();
  const std::vector<uint8_t> current = StoredPayload();
  // Must be fatal: std::equal below reads old.size() bytes from current without checking its end.
  ASSERT_GT(current.size(), old.size());
  EXPECT_TRUE(std::equal(old.begin(), old.end(), current.begin()));

  ReportLines report;
  Person* const loaded = Load(old);
  ASSERT_NE(loaded, nullptr);
  const Ref<Person> fresh(new Person(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_STREQ(loaded->Info()._name.CStr(), fresh->Info()._name.CStr());
  EXPECT_STREQ(loaded->Info()._face.CStr(), fresh->Info()._face.CStr());
  EXPECT_FLOAT_EQ(loaded->Brain()->skill, fresh->Brain()->skill);
  // front() is evaluated only when the check fails, which is when there is a line to show.
  EXPECT_TRUE(report.lines.empty()) << report.lines.front();
}

// A unit block that is not whole or not this server's is the store's
// outside input: the character still loads, its unit keeps what it chose,
// and one report line names the player.
TEST_F(CharacterUnitRecordTest, ABadUnitRecordIsIgnoredWithOneLineNamingThePlayer) {
  const std::vector<uint8_t> old = OldPayload();
  const std::vector<uint8_t> current = StoredPayload();
  const size_t blockStart = old.size();
  const auto with = [&](auto change) {
    std::vector<uint8_t> bytes = current;
    change(bytes);
    return bytes;
  };
  // Stores the value lowest byte first, so 0x12345678 becomes 78 56 34 12 and -1 becomes four ff
  // bytes. The index is not checked, so at + 4 must lie within the bytes.
  const auto patchInt = [](std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  };
  struct Case {
    std::string name;
    std::vector<uint8_t> payload;
    std::string why;
  };
  // The patches follow the block's layout in four-byte steps: tag at 0, version at 4, block length
  // at 8, length of the name at 12. Each case breaks one thing and leaves what precedes it intact,
  // so the reader gets as far as the check whose reason is expected. A single stray byte is too
  // short for a tag and gives the same reason as a wrong tag.
  std::vector<Case> cases = {
      {"garbage_tag", with([&](auto& b) { patchInt(b, blockStart, 0x12345678); }),
       "no unit record after the character's"},
      {"one_stray_byte", with([&](auto& b) { b.resize(blockStart + 1); }), "no unit record after the character's"},
      {"newer_version", with([&](auto& b) { patchInt(b, blockStart + 4, 2); }),
       "unit record version 2 is not known"},
      {"length_past_the_end", with([&](auto& b) { patchInt(b, blockStart + 8, 1000); }),
       "truncated unit record"},
      {"huge_length", with([&](auto& b) { patchInt(b, blockStart + 8, 0x7fffffff); }),
       "unit record length out of range"},
      {"bytes_after", with([&](auto& b) { b.push_back(0); }), "bytes after the unit record"},
      {"name_longer_than_the_block", with([&](auto& b) { patchInt(b, blockStart + 12, 200); }),
       "unit record text out of range"},
      {"negative_text", with([&](auto& b) { patchInt(b, blockStart + 12, -1); }),
       "unit record text out of range"},
  };
  // Every cut inside the block.
  for (size_t cut = blockStart + 4; cut < current.size(); ++cut) {
    // Cuts start after the whole tag, because a cut at blockStart would simply be an old record,
    // which loads without a report. The reason depends on where the cut falls, so it is left empty
    // and not compared.
    cases.push_back({"cut_at_" + std::to_string(cut), std::vector<uint8_t>(current.begin(), current.begin() + cut), ""});
  }
  const Ref<Person> fresh(new Person(nullptr, type_.Get(), CreationRecord{}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the count of one line below covers this load alone.
    ReportLines report;
    Person* const loaded = Load(c.payload);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->Info()._name.CStr(), fresh->Info()._name.CStr());
    EXPECT_FLOAT_EQ(loaded->Brain()->skill, fresh->Brain()->skill);
    ASSERT_EQ(report.lines.size(), 1u);
    // rfind with position 0 matches only at the start of the line, so this is a prefix check.
    EXPECT_EQ(report.lines[0].rfind("dbServerLoadCharacter: unit record of player 7 ignored, ", 0), 0u)
        << report.lines[0];
    if (!c.why.empty()) {
      EXPECT_NE(report.lines[0].find(c.why), std::string::npos) << report.lines[0];
    }
  }
}

// Texts are cleaned as received identities are, and a pitch or skill that
// is not finite reads as 1.
TEST(CharacterUnitRecordRead, TextsAreCleanedAndNonFiniteValuesReset) {
  StoredCharacterUnit written;
  // The 5 counts three letters and two control characters; each control character comes back as
  // one question mark.
  written.name = std::string("Eve\x01\x1f", 5);
  written.pitch = std::numeric_limits<float>::quiet_NaN();
  written.skill = std::numeric_limits<float>::infinity();
  ValuePackWriter writer;
  WriteCharacterUnitRecord(written, writer);
  ValuePackReader reader(writer.Data(), writer.Size());
  StoredCharacterUnit read;
  std::string why;
  ASSERT_EQ(ReadCharacterUnitRecord(reader, read, why), CharacterUnitRead::kRead) << why;
  EXPECT_EQ(read.name, "Eve??");
  EXPECT_FLOAT_EQ(read.pitch, 1.0f);
  EXPECT_FLOAT_EQ(read.skill, 1.0f);

  // Nothing left to read counts as absent, not as damaged, which fits an old record loading
  // without a report line.
  ValuePackReader empty(nullptr, 0);
  EXPECT_EQ(ReadCharacterUnitRecord(empty, read, why), CharacterUnitRead::kAbsent);
}

}  // namespace character_unit_record_test
