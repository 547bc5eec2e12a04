/*
 * Builds the pieces of text that messages are put together from, turning control characters into
 * visible escapes. shown_name relies on escaped for the names it has to quote.
 */
#include "common/message_text.h"

#include <cstdio>

namespace {

// Bytes from 0x80 up do not count as control characters, so UTF-8 names come through unchanged.
bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string escaped(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\\':
      case '\'':
        shown += '\\';
        shown += c;
        break;
      default:
        if (is_control(byte)) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          shown += hex;
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

// A quote or backslash alone does not cause quoting: a'b stays as it is, but with a newline added
// it becomes 'a\'b\n'.
std::string shown_name(const std::string& name) {
  bool plain = !name.empty();
  for (const char c : name)
    plain = plain && !is_control(static_cast<unsigned char>(c));
  if (plain) return name;
  std::string quoted = "'";
  quoted += escaped(name);
  quoted += '\'';
  return quoted;
}

std::string describe_character(int c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("byte ") + hex;
}

std::string row_name(long long index, long long count) {
  return "row " + std::to_string(index + 1) + " of " + std::to_string(count);
}
