#pragma once
// The sample server started online against a storage back end on
// loopback: the back end's answers to a whole online start and the
// sample's mission and configuration turned to it.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/value_pack.h"
#include "persistence/lz4_frame.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/server/server_process_support.h"

namespace online_back_end_support {

inline std::string Bytes(const ValuePackWriter& out) {
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The environment's answer: the back end itself for both phases.
inline std::string EnvironmentAnswer(const std::string& host) {
  ValuePackWriter out;
  out.WriteString(host);
  out.WriteString(host);
  return Bytes(out);
}

// A "process" or "sync" answer: the required and allowed major versions,
// whether a mismatch ends the server, and the custom setup (its flags word
// and the database sync period in seconds).
struct SyncAnswerFields {
  int32_t requiredMajor = 0;
  int32_t allowedMajor = 9;
  bool strict = true;
  int32_t customFlags = 0;
  int32_t syncPeriod = 1;
};

inline std::string SyncAnswer(const SyncAnswerFields& fields) {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteInt(0);
  out.WriteString("");
  for (const int32_t major : {fields.requiredMajor, fields.allowedMajor}) {
    out.WriteContainerHeader(3);
    out.WriteRawInt32(major);
    out.WriteRawInt32(0);
    out.WriteRawInt32(0);
  }
  out.WriteBool(fields.strict);
  out.WriteBool(true);
  out.WriteRawInt32(fields.customFlags);
  out.WriteRawInt32(fields.syncPeriod);
  out.WriteRawInt32(0);
  out.WriteRawInt32(0);
  return Bytes(out);
}

// Initial data without kinds, events, variables or types, in its LZ4 frame;
// empty when the frame cannot be made.
inline std::string EmptyInitFrame() {
  ValuePackBuffer record;
  {
    ValuePackWriter out(record);
    for (int i = 0; i < 4; ++i) out.WriteRawInt32(0);
  }
  ValuePackBuffer frame;
  if (!lz4_frame::CompressTo(record, frame)) return {};
  return std::string(reinterpret_cast<const char*>(frame.Data()), static_cast<size_t>(frame.Size()));
}

// The status the back end announces: a change in the seconds, its text.
inline std::string StatusAnswer(int32_t seconds, const std::string& text) {
  ValuePackWriter out;
  out.WriteRawInt32(seconds);
  out.WriteString(text);
  return Bytes(out);
}

// A character load's answer: no character yet, a new one with these ids.
inline std::string NewCharacterAnswer() {
  ValuePackWriter out;
  out.WriteBool(false);
  out.WriteRawInt32(0);
  out.WriteRawInt32(501);
  out.WriteRawInt32(0);
  return Bytes(out);
}

// A back end that serves a whole online start: the environment naming
// itself, the server's "process" with the answer given, empty initial data
// and type settings, the status, new characters; anything else 200.
inline void ServeOnlineStart(FakeBackEnd& backEnd, const std::string& processAnswer) {
  const std::string host = backEnd.BaseUrl() + "/";
  backEnd.Answer(200, "");
  backEnd.AnswerPath("/enviroment", 200, EnvironmentAnswer(host));
  backEnd.AnswerPath("/rest/init/process/", 200, processAnswer);
  backEnd.AnswerPath("/rest/init/init/", 200, EmptyInitFrame());
  backEnd.AnswerPath("/rest/intern/types/get/", 200, std::string(4, '\0'));
  backEnd.AnswerPath("/rest/intern/status/", 200, StatusAnswer(90, "Restart"));
  backEnd.AnswerPath("/rest/players/get/", 200, NewCharacterAnswer());
}

// Replaces the first occurrence of `from` in the file by `to`.
inline bool ReplaceInFile(const std::filesystem::path& file, const std::string& from,
                          const std::string& to) {
  std::string text = server_process_test::TempDir::Read(file);
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return true;
}

// The sample with its mission asking for the economy on the configured
// hosts, given in the server's configuration with the other lines; false
// when the mission's economy line is not found.
inline bool CopyOnlineSample(const server_process_test::TempDir& dir, const std::string& configLines) {
  server_process_test::CopySample(dir);
  if (!ReplaceInFile(dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf", "dbInitEconomy [true];",
                     "dbInitEconomy [];")) {
    return false;
  }
  std::ofstream(dir.File("server.cfg"), std::ios::app) << "\n" << configLines;
  return true;
}

inline std::string HostLine(const char* key, const std::string& host) {
  return std::string(key) + " = \"" + host + "\";\n";
}

}  // namespace online_back_end_support
