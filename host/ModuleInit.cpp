// The module initialiser of libOndaline.so: runs once when the host loads the library.
#include "host/Install.h"

__attribute__((constructor)) static void OndalineModuleInit() { ondaline::installOndaline(); }
