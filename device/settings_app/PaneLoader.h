// Loads a preference pane's shared object into the Settings app by file name and unloads it
// again. A pane is loaded exactly as the host loads its add-on — `dlopen` runs the pane's module
// initialiser (which registers its controller class), `dlclose` its static destructors, and the
// loader checks that the library is really gone — so the Settings app uses the same loader.
#pragma once

#include "device/springboard/AddonLoader.h"

namespace settings_app {

using foundation::Status;
class PaneLoader : public springboard::AddonLoader {
public:
    PaneLoader() : AddonLoader("pane") {}
};

} // namespace settings_app
