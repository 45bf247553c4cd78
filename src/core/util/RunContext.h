#pragma once
// The state of one run of the program, with one owner: the records behind SystemDef(), AppInfo(),
// AccInf(), LogonInfo(), ProductSettings() and ProcessingRegistry(), the installed user interface,
// text codec and data module, the host's hooks, the era list and display, the connection-lost flag.
// Each layer keeps its own type of state; the context holds one of each, made on first use and freed
// with the context in the reverse order.
//
// A program's main makes the context of its run; a test makes one per test (the test environments
// hold one), so nothing one test sets is seen by the next. Where no context was made, the process has
// one of its own.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class TRunContext {
  public:
    // Becomes the current context until it is destroyed; the one before it then comes back.
    TRunContext();
    ~TRunContext();
    TRunContext(const TRunContext&) = delete;
    TRunContext& operator=(const TRunContext&) = delete;

    static TRunContext& Current();

    // The context's one T, made (default-constructed) on first use. Safe from any thread.
    template <class T>
    T& Part() {
        const std::size_t slot = SlotOf<T>();
        if (void* p = slots_[slot].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(Make(slot, [] {
            return TOwned{new T, [](void* p) { delete static_cast<T*>(p); }};
        }));
    }

  private:
    static constexpr std::size_t kSlots = 32;
    struct TOwned {
        void* Object;
        void (*Delete)(void*);
    };
    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    void* Make(std::size_t slot, TOwned (*make)());

    std::atomic<void*> slots_[kSlots] = {};
    std::mutex mutex_;
    std::vector<TOwned> made_;  // in the order made
    TRunContext* previous_ = nullptr;
    bool installed_ = false;

    struct TProcessTag {};
    explicit TRunContext(TProcessTag);
    friend TRunContext& ProcessRunContext();
};
