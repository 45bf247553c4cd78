/*
 * Passes rows from a reading thread to one consuming thread in blocks: filled blocks travel
 * through full_, emptied ones come back through free_, and one mutex with one condition variable
 * guards both queues and the flags. The block being filled and its count are the reader's own.
 * Finish or Drain ends a run by joining the thread, after which failure_ can be read without the
 * lock.
 */
#include "export/depreciation/GenkaAssetPipe.h"

TGenkaAssetPipe::TGenkaAssetPipe(TConsume consume) : consume_(std::move(consume)) {
    filling_ = std::make_unique<TBlock>(kPerBlock);
    for (std::size_t i = 1; i < kBlocks; ++i) free_.push_back(std::make_unique<TBlock>(kPerBlock));
    thread_ = std::thread([this] { Run(); });
}

TGenkaAssetPipe::~TGenkaAssetPipe() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TGenkaAssetPipe::Commit() {
    if (++used_ == kPerBlock) Hand();
}

void TGenkaAssetPipe::Hand() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while the 15 other blocks are queued or being consumed. A failed consumer gives no
    // block back, so failure_ has to end the wait too.
    changed_.wait(lock, [this] { return !free_.empty() || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    full_.push_back({std::move(filling_), used_});
    filling_ = std::move(free_.front());
    free_.pop_front();
    used_ = 0;
    lock.unlock();
    changed_.notify_all();
}

void TGenkaAssetPipe::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TGenkaAssetPipe::Finish() {
    if (used_ > 0) Hand();
    Close();
    if (failure_) std::rethrow_exception(failure_);
}

void TGenkaAssetPipe::Drain() {
    if (!thread_.joinable()) return;
    Close();
    if (failure_) std::rethrow_exception(failure_);
}

void TGenkaAssetPipe::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || closed_ || !full_.empty(); });
        // closed_ alone does not end the loop while blocks are queued; stop_ does.
        if (stop_ || full_.empty()) return;
        TFull next = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        try {
            for (std::size_t i = 0; i < next.used; ++i) consume_((*next.block)[i]);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        free_.push_back(std::move(next.block));
        changed_.notify_all();
    }
}
