#include "dump/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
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
    std::condition_variable readyChanged;  // a slot became ready, or a worker failed
    std::condition_variable slotFreed;     // a slot was consumed, or the work stops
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
        } else {
            slot.ready = true;
        }
        shared.readyChanged.notify_one();
    }
}

}  // namespace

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
        shared.slotFreed.notify_all();
    }
}

}  // namespace tessary
