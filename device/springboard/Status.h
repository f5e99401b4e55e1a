// The springboard's boot, shutdown, loading and installing steps answer with the platform's one
// result type; several steps' messages join into one with `Status::add`.
#pragma once

#include "platform/foundation/Expected.h"

namespace springboard {
using foundation::Error;
using foundation::Status;
} // namespace springboard
