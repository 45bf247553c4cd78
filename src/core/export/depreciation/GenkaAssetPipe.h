#pragma once
// Assets handed from the thread that reads them to a thread that builds and writes their lines: in
// blocks, with a fixed number of blocks in flight, so that building, formatting and writing run
// beside the reading on a second core without the assets piling up. They travel as the rows the
// engine gave: the reading thread, which the engine's fetching keeps busy, only copies them, and
// turning them into assets is the writing thread's work.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "db/fb/FbStatement.h"

class TGenkaAssetPipe {
  public:
    // Called on the writing thread for each asset, in the order they were handed over.
    using TConsume = std::function<void(const TFbRow&)>;

    explicit TGenkaAssetPipe(TConsume consume);
    // Without Finish or Drain: the writing thread stops after the block it is on.
    ~TGenkaAssetPipe();
    TGenkaAssetPipe(const TGenkaAssetPipe&) = delete;
    TGenkaAssetPipe& operator=(const TGenkaAssetPipe&) = delete;

    // The row to read the next asset into; Commit hands it over (and may wait for the writing
    // thread). Commit raises the writing thread's failure.
    TFbRow& Slot() { return (*filling_)[used_]; }
    void Commit();
    // Hands the last assets over and waits until every one is consumed. Raises the writing thread's
    // failure.
    void Finish();
    // After a failure on the reading side: the assets handed over before it are still consumed, and
    // a failure among them, which came first, is raised instead.
    void Drain();

  private:
    static constexpr std::size_t kPerBlock = 256;
    static constexpr std::size_t kBlocks = 16;
    using TBlock = std::vector<TFbRow>;
    struct TFull {
        std::unique_ptr<TBlock> block;
        std::size_t used;
    };

    void Hand();
    void Run();
    void Close();

    TConsume consume_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TFull> full_;
    std::deque<std::unique_ptr<TBlock>> free_;
    std::unique_ptr<TBlock> filling_;
    std::size_t used_ = 0;
    bool closed_ = false;  // no more blocks will come
    bool stop_ = false;    // drop what is left
    std::exception_ptr failure_;
    std::thread thread_;
};
