// The element views of the visualizer and the forms that use them.
//
// Every form draws with a prefix of the thirteen plain coloured views `object2` .. `object14`.
// Building a form assigns new views to these globals; a view built earlier for the same global
// stays in its parent until the window change removes it.
#pragma once

#include "platform/ui/UIKit.h"

#include <array>
#include <cstdint>
#include <span>

namespace ondaline {

extern Ref<UIView> object2, object3, object4, object5, object6, object7, object8, object9, object10,
    object11, object12, object13, object14;

// The size unit of the round forms; kept between creation passes.
extern std::int32_t circleSize;

enum class Form { fullScreen, bars, circles, shifter, lotus, blade, revolver, tdA };

// The thirteen globals in order, `object2` first.
const std::array<Ref<UIView>*, 13>& elementSlots();
// How many of them the form uses: 1, 13, 4, 4, 5, 4, 8, 8.
std::size_t elementCount(Form form);
// The form's elements, `object2` first.
std::span<Ref<UIView>* const> elementsOf(Form form);

// The creation-pass order: fullScreen, bars, circles, shifter, lotus, blade, revolver, tdA.
std::span<const Form> formsInCreationOrder();
bool isFlagged(Form form);

// The main screen's width and height in points, read anew at each use.
double screenWidth();
double screenHeight();

} // namespace ondaline
