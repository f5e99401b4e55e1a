/*
 * Defines the shared view references, null until assigned, and the music-only flag.
 */
#include "meter/Containers.h"

namespace ondaline {

Ref<UIView> elementContainer;
Ref<UIView> foregroundOverlay;
bool onlyMusic = false;

} // namespace ondaline
