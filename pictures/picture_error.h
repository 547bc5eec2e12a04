// The pictures layer's error: a picture that cannot be read (truncated,
// corrupt, too large, of a kind this build cannot read) or written.
#pragma once

#include "common/error.h"

class picture_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};
