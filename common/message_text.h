// How messages show what they talk about, so that every message stays one
// line and shows what the user gave.
#pragma once

#include <string>

// The text with every control character, backslash and single quote escaped.
std::string escaped(const std::string& text);

// A file name as it is, or, if it is empty or holds control characters, in
// single quotes with C escapes ('', 'no\nsuch', 'a\x01b').
std::string shown_name(const std::string& name);

// A character found where it does not belong: 'x' if printable, otherwise
// "byte 0x07".
std::string describe_character(int c);

// "row 3 of 40" for the row at `index`, counting from 0, of `count` rows.
std::string row_name(long long index, long long count);
