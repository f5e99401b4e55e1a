// The element views of the visualizer and the forms that use them.
//
// Every form draws with a prefix of the thirteen plain coloured views `elementViews`; the forms'
// comments name them by their place, `elementViews[0]` first.
// Building a form assigns new views to them; a view built earlier for the same place stays in its
// parent until the window change removes it.
#pragma once

#include "platform/ui/UIKit.h"
#include "settings/FormList.h"

#include <array>
#include <cstdint>
#include <span>

namespace ondaline {

extern std::array<Ref<UIView>, kMaxElements> elementViews;

// The size unit of the round forms; kept between creation passes.
extern std::int32_t circleSize;

// The form's element views, the first elementCount of `elementViews`.
std::span<Ref<UIView>> elementsOf(Form form);

// The main screen's width and height in points, read anew at each use.
double screenWidth();
double screenHeight();
CGSize screenSize();

} // namespace ondaline
