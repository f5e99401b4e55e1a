#include "meter/Containers.h"

namespace ondaline {

Ref<UIView> lwallpaper;
Ref<UIView> foregroundOverlay;
bool onlyMusic = false;

} // namespace ondaline
