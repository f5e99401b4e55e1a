#include "platform/ui/DisplayCommit.h"

#include "platform/ui/CALayer.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"

#include <algorithm>
#include <vector>

namespace {

// Process-wide state, never freed: layers and views released while the process exits still find
// it.
struct CommitState {
    std::vector<CALayer*> layers;
    std::vector<CALayer*> changed; // model state changed since the last commit
    std::vector<Weak<UIView>> pendingLayout;
    // The storage of the last batch of layouts, kept for the next one so that a turn's layouts
    // allocate nothing (a layout that runs the pending layouts again gets a fresh one).
    struct Queued {
        std::size_t depth, order;
        Ref<UIView> view;
    };
    std::vector<Queued> spareBatch;
    std::uint64_t commits = 0;
    bool observerInstalled = false;
    bool committing = false;
    bool reportedRunaway = false;
};

CommitState& state() {
    static CommitState* s = new CommitState;
    return *s;
}

std::size_t depthOf(const UIView* v) {
    std::size_t depth = 0;
    for (; v->superview(); v = v->superview())
        ++depth;
    return depth;
}

// A layout that keeps marking views would never end; after this many rounds the commit goes on
// and leaves the rest for the next turn.
constexpr int kMaxLayoutRounds = 64;

} // namespace

// Layouts run parents first, so that a parent's layoutSubviews can still move or mark its
// children before they lay themselves out.
void DisplayCommit::runPendingLayouts() {
    CommitState& s = state();
    for (int round = 0; round < kMaxLayoutRounds; ++round) {
        if (s.pendingLayout.empty()) return;
        // Each view with its depth and its place in the queue; sorted by depth, and by that
        // place among equal depths (an in-place sort: no buffer of its own).
        std::vector<CommitState::Queued> batch = std::move(s.spareBatch);
        batch.clear();
        for (const Weak<UIView>& w : s.pendingLayout)
            if (Ref<UIView> v = w.lock()) batch.push_back({depthOf(v), batch.size(), std::move(v)});
        s.pendingLayout.clear();
        std::sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
            return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
        });
        for (const auto& [depth, order, v] : batch) {
            v->layoutQueued_ = false;
            if (!v->needsLayout_ || !v->window()) continue; // queued again when it joins a window
            v->needsLayout_ = false;
            v->layoutSubviews();
        }
        batch.clear();
        s.spareBatch = std::move(batch);
    }
    if (!s.pendingLayout.empty() && !s.reportedRunaway) {
        s.reportedRunaway = true;
        foundation::SystemLog::shared().write(
            "display commit: layout did not settle; the remaining layouts wait for the next turn");
    }
}

void DisplayCommit::commit() {
    CommitState& s = state();
    if (s.committing) return;
    s.committing = true;
    try {
        runPendingLayouts();
    } catch (...) {
        s.committing = false;
        throw;
    }
    for (CALayer* layer : s.changed) {
        layer->presented_ = layer->model_;
        layer->awaitingCommit_ = false;
    }
    s.changed.clear();
    ++s.commits;
    s.committing = false;
}

std::uint64_t DisplayCommit::commitCount() {
    return state().commits;
}

std::size_t DisplayCommit::liveLayerCount() {
    return state().layers.size();
}

void DisplayCommit::registerLayer(CALayer* layer) {
    CommitState& s = state();
    if (!s.observerInstalled) {
        s.observerInstalled = true;
        NSRunLoop::mainRunLoop()->addEndOfTurnObserver([] { DisplayCommit::commit(); });
    }
    layer->registryIndex_ = s.layers.size();
    s.layers.push_back(layer);
}

void DisplayCommit::layerChanged(CALayer* layer) {
    layer->awaitingCommit_ = true;
    state().changed.push_back(layer);
}

void DisplayCommit::unregisterLayer(CALayer* layer) {
    CommitState& s = state();
    if (layer->awaitingCommit_) {
        auto it = std::find(s.changed.begin(), s.changed.end(), layer);
        if (it != s.changed.end()) {
            *it = s.changed.back();
            s.changed.pop_back();
        }
        layer->awaitingCommit_ = false;
    }
    const std::size_t i = layer->registryIndex_;
    if (i >= s.layers.size() || s.layers[i] != layer) return;
    s.layers[i] = s.layers.back();
    s.layers[i]->registryIndex_ = i;
    s.layers.pop_back();
}

void DisplayCommit::scheduleLayout(UIView* view) {
    if (!view || view->layoutQueued_) return;
    view->layoutQueued_ = true;
    state().pendingLayout.emplace_back(view);
}
