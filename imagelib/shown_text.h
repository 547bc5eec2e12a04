// How file names and arguments appear in messages, which must stay one line
// and show what the user gave: a name with no control characters is shown as
// it is; an empty name, or one with control characters, is shown in single
// quotes with C escapes ('', 'no\nsuch', 'a\x01b').
#pragma once

#include <string>

// The text with every control character, backslash and single quote escaped.
std::string escaped(const std::string& text);

// The name as it is, or quoted and escaped where it must be.
std::string shown_name(const std::string& name);
