/*
 * Keeps a process-wide pointer to the current context and builds the parts of a context on demand.
 * A new context remembers the one before it and its destructor puts that one back, so nested
 * contexts must end in reverse order. A type draws its slot number once per process and uses it in
 * every context.
 */
#include "util/RunContext.h"

#include <stdexcept>

namespace {

std::atomic<TRunContext*> gCurrent{nullptr};
std::atomic<std::size_t> gNextSlot{0};

}  // namespace

// Never freed: state made before or after every scoped context (static destructors of other
// translation units may still reach it).
TRunContext& ProcessRunContext() {
    static TRunContext* process = new TRunContext(TRunContext::TProcessTag{});
    return *process;
}

TRunContext::TRunContext(TProcessTag) {}

TRunContext::TRunContext() : previous_(gCurrent.load()), installed_(true) {
    gCurrent.store(this);
}

TRunContext::~TRunContext() {
    // The earlier context is current again before the parts are deleted, so a part's destructor
    // that calls Current() does not get this one.
    if (installed_ && gCurrent.load() == this) gCurrent.store(previous_);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) it->Delete(it->Object);
}

TRunContext& TRunContext::Current() {
    TRunContext* c = gCurrent.load(std::memory_order_acquire);
    return c ? *c : ProcessRunContext();
}

std::size_t TRunContext::NextSlot() {
    const std::size_t slot = gNextSlot.fetch_add(1);
    if (slot >= kSlots) throw std::logic_error("TRunContext: more kinds of state than slots");
    return slot;
}

void* TRunContext::Make(std::size_t slot, TOwned (*make)()) {
    const std::lock_guard lock(mutex_);
    // Another thread may have made the part between the unlocked look in Part and this lock.
    if (void* p = slots_[slot].load(std::memory_order_acquire)) return p;
    // Room is reserved first so that push_back cannot throw and lose the new object.
    made_.reserve(made_.size() + 1);
    // Runs under mutex_, which is not recursive: a part's constructor must not ask this context
    // for a part that is not made yet.
    const TOwned owned = make();
    made_.push_back(owned);
    slots_[slot].store(owned.Object, std::memory_order_release);
    return owned.Object;
}
