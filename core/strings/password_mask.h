#pragma once
// Hides passwords and other secrets of a command line before it is logged,
// written or sent.

#include <string>
#include <string_view>

// Whether a parameter's value is a secret: its name (without the leading
// '-') contains "password", "token" or "key" in any letter case.
bool IsSecretParameterName(std::string_view name);

// A copy of the command line in which the value of every secret option
// is replaced by one '*' per character. The option may start with '-', '/' or
// '+', in any letter case, and carry its value after '=' or as the next token
// (unless that token is itself an option); quoted tokens and quoted values
// are recognised, and the quotes are kept.
std::string MaskPassword(std::string_view commandLine);
