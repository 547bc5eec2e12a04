// What a reader tells of the frames or pages after the first, which it
// counts and does not convert.
#pragma once

#include <string>

// "anim.gif: the first frame was converted; 2 more were left out", for
// `more` frames (or pages, as `what` says) after the first; "" for none.
inline std::string left_out(const std::string& name, const char* what, long long more) {
  if (more <= 0) return "";
  return name + ": the first " + what + " was converted; " + std::to_string(more) + " more " +
         (more == 1 ? "was" : "were") + " left out";
}
