// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "pipeline_steps.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavik {

namespace {

// A piece encoded on a thread of its own, with a stack of the size it needs:
// the default ones (8 MiB) were more than the C library keeps for the next
// thread once eight were made, so each was mapped, touched and given back
// again, piece after piece. If no thread can be started, the piece is
// encoded when it is waited for, on the thread that waits.
struct ParallelSlot : Slot
{
    static constexpr std::size_t stackSize = 512 * 1024;

    void startEncoding(bool first, std::shared_ptr<const std::vector<std::string>> listed)
    {
        first_ = first;
        listed_ = std::move(listed);
        failure_ = nullptr;
        pthread_attr_t attributes;
        threaded_ = pthread_attr_init(&attributes) == 0;
        if (threaded_) {
            threaded_ = pthread_attr_setstacksize(&attributes, stackSize) == 0
                && pthread_create(&thread_, &attributes, &ParallelSlot::encodeOnThread, this) == 0;
            pthread_attr_destroy(&attributes);
        }
        started_ = true;
    }

    // Waits for the encoding; what it threw is thrown here.
    void waitForEncoding()
    {
        if (!started_)
            return;
        started_ = false;
        if (threaded_)
            pthread_join(thread_, nullptr);
        else
            encode();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

    ~ParallelSlot()
    {
        if (started_ && threaded_)
            pthread_join(thread_, nullptr);
    }

private:
    static void *encodeOnThread(void *slot)
    {
        static_cast<ParallelSlot *>(slot)->encode();
        return nullptr;
    }

    void encode()
    {
        try {
            encodePiece(input, piece, first_, listed_.get());
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    bool first_ = false;
    std::shared_ptr<const std::vector<std::string>> listed_;
    std::exception_ptr failure_;
    pthread_t thread_{};
    bool threaded_ = false;
    bool started_ = false;
};

// Slots handed from one thread to another in order. Once closed it hands
// out what it still holds, then no more.
class SlotQueue
{
public:
    void push(ParallelSlot *slot)
    {
        {
            std::lock_guard lock(mutex_);
            slots_.push_back(slot);
        }
        changed_.notify_all();
    }

    // The next slot, waiting for one if `wait`; null when there is none.
    ParallelSlot *pop(bool wait)
    {
        std::unique_lock lock(mutex_);
        if (wait)
            changed_.wait(lock, [this] { return !slots_.empty() || closed_; });
        if (slots_.empty())
            return nullptr;
        ParallelSlot *slot = slots_.front();
        slots_.pop_front();
        return slot;
    }

    void close()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ParallelSlot *> slots_;
    bool closed_ = false;
};

// A thread that writes the pieces given to it in order, and gives each slot
// back to `idle` once written. After a failure it writes no more.
class Writer
{
public:
    Writer(FileLayer &files, SlotQueue &idle)
        : files_(files)
        , idle_(idle)
        , thread_([this] { run(); })
    {
    }
    ~Writer() { finish(); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void write(ParallelSlot *slot) { queue_.push(slot); }
    bool failed() const { return failed_; }

    // Waits until all that was given is written: how writing went.
    Step finish()
    {
        queue_.close();
        if (thread_.joinable())
            thread_.join();
        return failure_;
    }

private:
    void run()
    {
        while (ParallelSlot *slot = queue_.pop(true)) {
            if (!failed_) {
                failure_ = writePiece(files_, *slot);
                failed_ = !failure_;
            }
            idle_.push(slot);
        }
    }

    FileLayer &files_;
    SlotQueue &idle_;
    SlotQueue queue_;
    Step failure_;
    std::atomic<bool> failed_{false};
    std::thread thread_; // last: started once all it uses is there
};

// Up to `threads` pieces are encoded at once, each on a thread of its own,
// and joined in order; the writer writes them meanwhile. Memory holds
// `threads` + 2 pieces.
class ParallelRun
{
public:
    ParallelRun(PieceReader &reader, FileLayer &files, FileResult &result, unsigned threads)
        : reader_(reader)
        , result_(result)
        , slots_(threads + 2)
        , writer_(files, idle_)
    {
        for (ParallelSlot &slot : slots_)
            idle_.push(&slot);
    }

    Step run()
    {
        for (;;) {
            startEncodings();
            if (inFlight_.empty())
                break;
            joinNext();
        }
        const Step written = writer_.finish();
        if (!written)
            return written;
        if (reader_.stopped())
            return reader_.outcome();
        result_.stats = joiner_.finish();
        return {};
    }

private:
    // Reads ahead while a slot is free, waiting for one only when no piece
    // is being encoded, and starts encoding each piece read.
    void startEncodings()
    {
        while (!reader_.done() && !writer_.failed()) {
            ParallelSlot *slot = idle_.pop(inFlight_.empty());
            if (!slot)
                return;
            if (!reader_.next(slot->input)) {
                idle_.push(slot);
                return;
            }
            // Once the text's list of characters with no code is full, a
            // piece counts only those: its own list would be thrown away.
            slot->startEncoding(firstPiece_, joiner_.fullList());
            firstPiece_ = false;
            inFlight_.push_back(slot);
        }
    }

    void joinNext()
    {
        ParallelSlot *slot = inFlight_.front();
        inFlight_.pop_front();
        slot->waitForEncoding();
        if (reader_.stopped() || writer_.failed()) {
            idle_.push(slot); // nothing more is written
            return;
        }
        joinPiece(joiner_, *slot, result_);
        writer_.write(slot);
    }

    PieceReader &reader_;
    FileResult &result_;
    std::vector<ParallelSlot> slots_;
    SlotQueue idle_;
    PieceJoiner joiner_;
    std::deque<ParallelSlot *> inFlight_;
    bool firstPiece_ = true;
    Writer writer_; // last: stopped and joined before anything it uses goes
};

} // namespace

Step encodeInParallel(PieceReader &reader, FileLayer &files, FileResult &result, unsigned threads)
{
    std::optional<ParallelRun> run;
    try {
        run.emplace(reader, files, result, threads);
    } catch (const std::system_error &) {
        // No thread to be had (the user's process limit, a cgroup's
        // pids.max): nothing was read yet, so this thread does it all.
        return encodeInTurn(reader, files, result);
    }
    return run->run();
}

} // namespace tavik
