// The audio engine answers with the platform's one result type.
#pragma once

#include "platform/foundation/Expected.h"

namespace audio {
using foundation::Error;
using foundation::Expected;
using foundation::Status;
} // namespace audio
