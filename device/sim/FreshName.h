// Names for the files the live window writes on its own (a snapshot key, a video key).
#pragma once

#include <string>

namespace sim {

// A file name in the current folder that does not exist yet, stamped with the local time:
// ondaline-20261218-204100.png, then ondaline-20261218-204100-2.png within the same second.
std::string freshName(const char* extension);

} // namespace sim
