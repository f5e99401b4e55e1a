// The display commit: what happens at the end of every run-loop turn.
//
// First the pending layouts run: every view that was marked with setNeedsLayout and is in a window
// is sent `layoutSubviews` through the runtime, parents before children, until no view in a
// window needs layout (a layout may mark further views). Then the presented state of every live
// layer becomes its model state. The commit is an end-of-turn observer of the main run loop,
// installed once when the first layer is made; tests can also commit by hand.
//
// The registry of live layers is a plain array of pointers: registering and unregistering cost
// nothing. A layer whose model state changes joins the list of changed layers, once, and the
// commit copies only theirs: a turn that changed nothing (a timer on a dark screen) commits at no
// cost, however many layers there are.
#pragma once

#include <cstddef>
#include <cstdint>

class CALayer;
class UIView;

class DisplayCommit {
public:
    // Runs the pending layouts, then makes the presented state of every layer its model state.
    // A commit asked for while one runs (from inside a layoutSubviews) is ignored.
    static void commit();
    // Commits so far, counting every end of a run-loop turn once the first layer exists.
    [[nodiscard]] static std::uint64_t commitCount();
    [[nodiscard]] static std::size_t liveLayerCount();

    // For CALayer and UIView.
    static void registerLayer(CALayer* layer);
    static void unregisterLayer(CALayer* layer);
    // A model layer's state changed since the last commit (CALayer's setters).
    static void layerChanged(CALayer* layer);
    // Queues a view that needs layout and is in a window, once.
    static void scheduleLayout(UIView* view);

private:
    static void runPendingLayouts();
};
