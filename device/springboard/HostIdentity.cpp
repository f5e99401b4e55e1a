#include "device/springboard/HostIdentity.h"

namespace springboard {

const substrate::Process& hostIdentity() {
    static const substrate::Process host{
        {
            kHostBundleIdentifier,
            "com.apple.UIKit",
            "com.apple.Foundation",
            "com.apple.CoreFoundation",
            "com.apple.QuartzCore",
            "com.apple.CoreGraphics",
            "com.apple.avfoundation",
            "com.apple.MediaPlayerUI",
            "com.apple.FrontBoard",
            "com.apple.BackBoardServices",
            "com.apple.GraphicsServices",
            "com.apple.SpringBoardServices",
        },
        kHostExecutable,
        kHostCoreFoundationVersion,
    };
    return host;
}

} // namespace springboard
