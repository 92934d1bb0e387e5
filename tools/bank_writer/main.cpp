// bank_writer: packs a source folder into a data bank.
//
//   bank_writer [options] <source folder> <bank file>
//     --prefix <text>         the bank's prefix property
//     --property <key>=<val>  another property (repeatable)
//     --pack                  LZSS-pack the files that get smaller
//     --no-extension          no header extension (no properties at all)
//     --trailer               append the order byte and the SHA-1 hash
//     --order-byte <n>        the order byte (implies --trailer)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/bank_writer/bank_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bank_writer [--prefix <text>] [--property <key>=<value>]... [--pack]\n"
               "                   [--no-extension] [--trailer] [--order-byte <n>]\n"
               "                   <source folder> <bank file>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bank_writer::Bank bank;
  bank.headerExtension = true;
  bool pack = false;
  std::string source;
  std::string target;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--prefix" && hasValue) {
      bank.properties.emplace_back("prefix", argv[++i]);
    } else if (argument == "--property" && hasValue) {
      const std::string pair = argv[++i];
      const size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      bank.properties.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    } else if (argument == "--pack") {
      pack = true;
    } else if (argument == "--no-extension") {
      bank.headerExtension = false;
    } else if (argument == "--trailer") {
      bank.trailer = true;
    } else if (argument == "--order-byte" && hasValue) {
      bank.trailer = true;
      bank.orderByte = static_cast<uint8_t>(std::strtoul(argv[++i], nullptr, 0));
    } else if (!argument.empty() && argument[0] != '-' && source.empty()) {
      source = argument;
    } else if (!argument.empty() && argument[0] != '-' && target.empty()) {
      target = argument;
    } else {
      return Usage();
    }
  }
  if (source.empty() || target.empty()) return Usage();
  if (!bank.headerExtension && !bank.properties.empty()) {
    std::fprintf(stderr, "bank_writer: properties need the header extension\n");
    return 2;
  }

  std::string error;
  if (!bank_writer::EntriesFromFolder(source, pack, bank.entries, &error) ||
      !bank_writer::WriteBank(target, bank, &error)) {
    std::fprintf(stderr, "bank_writer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
