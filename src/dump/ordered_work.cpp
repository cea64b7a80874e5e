#include "dump/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessary {

namespace {

// A cache line each: a worker writes its slot's buffer once per element,
// and neighbouring slots belong to other workers.
struct alignas(64) TSlot {
    TTextBuffer text;
    bool ready = false;
};

// State shared by the workers and the consuming thread. Item i goes to slot
// i % slots.size(); a worker may start item i only once item i - slots was
// consumed, which keeps every slot owned by one thread at a time.
struct TShared {
    std::mutex lock;
    // Only the consuming thread waits here: for the slot of item consumed,
    // or for a failure.
    std::condition_variable readyChanged;
    // Workers wait here for a free slot. One freed slot lets one worker go
    // on, so one is woken; the end of the work wakes them all.
    std::condition_variable slotFreed;
    std::vector<TSlot> slots;
    std::uint64_t count = 0;
    std::uint64_t next = 0;      // the next item a worker takes
    std::uint64_t consumed = 0;  // items consumed so far
    bool stop = false;
    std::exception_ptr failure;
};

void work(TShared& shared, unsigned worker, const TProduceItem& produce)
{
    std::unique_lock lock(shared.lock);
    while (true) {
        shared.slotFreed.wait(lock, [&] {
            return shared.stop || shared.next >= shared.count || shared.next < shared.consumed + shared.slots.size();
        });
        if (shared.stop || shared.next >= shared.count) return;
        const std::uint64_t item = shared.next++;
        TSlot& slot = shared.slots[item % shared.slots.size()];
        lock.unlock();
        std::exception_ptr failure;
        try {
            slot.text.clear();
            produce(worker, item, slot.text);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            if (!shared.failure) shared.failure = failure;
            shared.stop = true;
            shared.slotFreed.notify_all();
            shared.readyChanged.notify_one();
        } else {
            slot.ready = true;
            // The consumer waits for no other item than this one.
            if (item == shared.consumed) shared.readyChanged.notify_one();
        }
    }
}

}  // namespace

unsigned availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

unsigned usefulThreads(unsigned asked, std::uint64_t count)
{
    const std::uint64_t useful = std::min<std::uint64_t>({asked, count, availableProcessors()});
    return static_cast<unsigned>(std::max<std::uint64_t>(useful, 1));
}

void runInOrder(std::uint64_t count, unsigned threads, unsigned inFlightPerThread, const TProduceItem& produce,
                const TConsumeItem& consume)
{
    if (threads <= 1 || count <= 1) {
        TTextBuffer text;
        for (std::uint64_t item = 0; item < count; ++item) {
            text.clear();
            produce(0, item, text);
            if (!consume(item, text.view())) return;
        }
        return;
    }

    // More threads than items would only wait.
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, count));
    TShared shared;
    shared.count = count;
    shared.slots.resize(std::size_t{threads} * std::max(inFlightPerThread, 1u));
    std::vector<std::thread> workers;
    workers.reserve(threads);
    // Stops and joins the workers however this function is left.
    struct TJoin {
        TShared& shared;
        std::vector<std::thread>& workers;
        ~TJoin()
        {
            {
                const std::lock_guard lock(shared.lock);
                shared.stop = true;
            }
            shared.slotFreed.notify_all();
            for (std::thread& worker : workers) worker.join();
        }
    } join{shared, workers};
    for (unsigned w = 0; w < threads; ++w) workers.emplace_back(work, std::ref(shared), w, std::cref(produce));

    for (std::uint64_t item = 0; item < count; ++item) {
        TSlot& slot = shared.slots[item % shared.slots.size()];
        {
            std::unique_lock lock(shared.lock);
            shared.readyChanged.wait(lock, [&] { return slot.ready || shared.failure; });
            if (shared.failure) std::rethrow_exception(shared.failure);
        }
        const bool goOn = consume(item, slot.text.view());
        {
            const std::lock_guard lock(shared.lock);
            slot.ready = false;
            shared.consumed = item + 1;
            if (!goOn) shared.stop = true;
        }
        if (!goOn) return;
        shared.slotFreed.notify_one();
    }
}

}  // namespace tessary
