// The conversion layer's error: an input of the wrong kind for the way it
// is read, or of a kind this build cannot read. It carries the kind, so that
// a driver can say, in its own words, what to do instead.
#pragma once

#include <string>

#include "common/error.h"
#include "format/file_kinds.h"

class conversion_error : public atkraster_error {
 public:
  conversion_error(const std::string& message, const file_kind* kind, bool unreadable = false)
      : atkraster_error(message), kind_(kind), unreadable_(unreadable) {}
  // What the input is, or nullptr where its first bytes do not tell.
  const file_kind* kind() const { return kind_; }
  // Whether it is a picture this build has no reader for.
  bool unreadable() const { return unreadable_; }

 private:
  const file_kind* kind_;
  bool unreadable_;
};
