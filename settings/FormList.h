// The eight forms of the visualizer, listed once. Everything that walks the forms derives from
// this list: the "form" setting's values (a form's name is its enumerator's spelling), the flags,
// how many element views each form uses, the level offset of each in the animation tick, and the
// two other orders the add-on walks them in.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace ondaline {

// X(form, element views, level offset in the tick) in the order the creation pass builds them.
// The tick sets the level to P + 42 (P the average power in dB) before any form runs; a form with
// an offset first sets it to P + offset, one without (bars, circles) uses the level an earlier
// form of the same tick left.
#define ONDALINE_FORMS(X)                                                                          \
    X(fullScreen, 1, 55.0f)                                                                        \
    X(bars, 13, std::nullopt)                                                                      \
    X(circles, 4, std::nullopt)                                                                    \
    X(shifter, 4, 60.0f)                                                                           \
    X(lotus, 5, 60.0f)                                                                             \
    X(blade, 4, 60.0f)                                                                             \
    X(revolver, 8, 55.0f)                                                                          \
    X(tdA, 8, 52.0f)

#define ONDALINE_FORM_ENUMERATOR(form, elements, offset) form,
enum class Form { ONDALINE_FORMS(ONDALINE_FORM_ENUMERATOR) };
#undef ONDALINE_FORM_ENUMERATOR

struct FormInfo {
    Form form;
    const char* name; // the "form" setting's value that selects it
    std::size_t elementCount;
    std::optional<float> levelOffset;
};

#define ONDALINE_FORM_INFO(form, elements, offset) FormInfo{Form::form, #form, elements, offset},
inline constexpr std::array kForms = {ONDALINE_FORMS(ONDALINE_FORM_INFO)};
#undef ONDALINE_FORM_INFO

inline constexpr std::size_t kFormCount = kForms.size();
// The most element views a form uses.
inline constexpr std::size_t kMaxElements = [] {
    std::size_t most = 0;
    for (const FormInfo& info : kForms)
        most = info.elementCount > most ? info.elementCount : most;
    return most;
}();
inline constexpr float kBaseLevelOffset = 42.0f;

constexpr const FormInfo& formInfo(Form form) {
    return kForms[static_cast<std::size_t>(form)];
}

// The creation pass builds, and the recording colours paint, in the list's order.
inline constexpr std::array<Form, kFormCount> kCreationOrder = [] {
    std::array<Form, kFormCount> order{};
    for (std::size_t i = 0; i < kFormCount; ++i)
        order[i] = kForms[i].form;
    return order;
}();
// The animation tick runs the flagged forms in this order; a later form wins on shared views.
inline constexpr std::array<Form, kFormCount> kTickOrder = {
    Form::revolver,   Form::blade, Form::lotus,   Form::shifter,
    Form::fullScreen, Form::bars,  Form::circles, Form::tdA};
// "random" picks the form at a random index (0 .. 7) of this order, the pane's.
inline constexpr std::array<Form, kFormCount> kRandomPickOrder = {
    Form::bars,  Form::fullScreen, Form::circles,  Form::shifter,
    Form::lotus, Form::blade,      Form::revolver, Form::tdA};

} // namespace ondaline
