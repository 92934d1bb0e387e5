/*
 * Keeps one process-wide pointer to the radio streams in use and answers with a built-in object
 * that plays nothing while none is installed.
 */
#include "game/inventory/radio_streams.h"

namespace radio_streams {
namespace {

RadioStreams standInStreams;
RadioStreams* installedStreams = nullptr;

}  // namespace
}  // namespace radio_streams

RadioStreams& TheRadioStreams() {
  namespace here = radio_streams;
  return here::installedStreams != nullptr ? *here::installedStreams : here::standInStreams;
}

RadioStreams* InstallRadioStreams(RadioStreams* streams) {
  RadioStreams* const previous = radio_streams::installedStreams;
  radio_streams::installedStreams = streams;
  return previous;
}
