#pragma once
// The files the server writes its statistics to: "mpStatistics.log" in the
// user data folder (appended to, one text at a time), the make-up of the
// join-in-progress message list, and the session record written to the
// network log when a mission ends.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr char kStatisticsFileName[] = "mpStatistics.log";

// Appends the text to "mpStatistics.log" in the folder (made when missing);
// false, writing nothing, when the folder is empty or cannot be written.
bool WriteStatisticsFile(const std::string& folder, const std::string& text);

// "AddInitAndRemoveOverridden statistics ... total messages = N" and one
// line per message type present, in type order, with its count and name.
std::string InitMessageStatistics(const std::vector<int32_t>& types);

struct SessionRecord {
  std::string mission;
  std::string island;
  std::string gameType;
  // Seconds since the mission entered PLAYING.
  float duration = 0.0f;
};

// The class "Session" in configuration text with CR LF line ends, written
// and flushed; false when the file is null or the write failed.
bool WriteSessionRecord(FILE* file, const SessionRecord& record);
