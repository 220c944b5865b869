#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace foundation { class Logger; }

namespace foundation
{

//
// Runs the iterations of loops on a fixed number of threads: the calling thread and
// workers of its own job manager, which wait between loops. Every iteration runs with
// the floating-point control state of the thread that runs the loop (the workers treat
// denormals as zero otherwise), so that what an iteration computes does not depend on
// the thread that computes it.
//
// One loop at a time, from one thread: an iteration must not run a loop of its own.
// The first exception that an iteration throws is rethrown by run() once the started
// iterations are done; the iterations not yet started are skipped.
//

class ParallelLoop
  : public NonCopyable
{
  public:
    // With a thread count of 0 or 1, every iteration runs on the calling thread.
    ParallelLoop(Logger& logger, const std::size_t thread_count);

    ~ParallelLoop();

    std::size_t get_thread_count() const;

    // Calls body(i) for every i in [0, count), in any order and on any of the threads,
    // and returns once every call has returned.
    template <typename Body>
    void run(const std::size_t count, const Body& body);

    // The form that run() calls through.
    typedef void (*Call)(const void* body, const std::size_t index);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    void run(const std::size_t count, const Call call, const void* body);
};

// Writes to every page of the size bytes at data from the loop's threads: the pages of a
// fresh allocation are then mapped by all the threads at once, not one at a time by the
// thread that first fills them. Only for storage that holds no objects yet.
void touch_fresh_pages(ParallelLoop& loop, void* data, const std::size_t size);

// Reserves room for count items and touches the pages of the storage past the vector's
// items that they will take.
template <typename Vector>
void reserve_touched(Vector& vector, const std::size_t count, ParallelLoop& loop);


//
// ParallelLoop class implementation.
//

template <typename Body>
inline void ParallelLoop::run(const std::size_t count, const Body& body)
{
    run(
        count,
        [](const void* b, const std::size_t index) { (*static_cast<const Body*>(b))(index); },
        &body);
}

template <typename Vector>
void reserve_touched(Vector& vector, const std::size_t count, ParallelLoop& loop)
{
    if (count <= vector.size())
        return;

    vector.reserve(count);

    typedef typename Vector::value_type ValueType;
    touch_fresh_pages(
        loop,
        reinterpret_cast<char*>(vector.data()) + vector.size() * sizeof(ValueType),
        (count - vector.size()) * sizeof(ValueType));
}

}   // namespace foundation
