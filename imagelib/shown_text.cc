/*
 * Judges text byte by byte: one control byte, or an empty name, makes shown_name quote the name
 * and pass all of it through escaped.
 */
#include "imagelib/shown_text.h"

#include <cstdio>

namespace {

// Bytes from 0x80 on don't count, so UTF-8 text stays readable.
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
          // Needs five: 0x1B gives \x1b and the terminating null.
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

std::string shown_name(const std::string& name) {
  // Quotes and backslashes alone leave a name plain: it's stays it's.
  bool plain = !name.empty();
  for (const char c : name)
    plain = plain && !is_control(static_cast<unsigned char>(c));
  return plain ? name : "'" + escaped(name) + "'";
}
