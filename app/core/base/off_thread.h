#pragma once
// The one kind of work that leaves the event loop's thread: pure CPU on data the caller hands
// over (reading a large reply), awaited as a future. The function must touch no shared state;
// its result comes back on the awaiting thread.

#include "core/base/real_wait.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelvo {

template <typename F>
QCoro::Task<std::invoke_result_t<F>> offThread(F work)
{
    using R = std::invoke_result_t<F>;
    // The result is moved out of a slot: a future's result() copies it, and copying a large
    // JSON value on the event loop's thread is what this is meant to avoid. The function and
    // what it holds die on the worker.
    struct Slot {
        std::optional<R> value;
        std::exception_ptr error;
    };
    auto slot = std::make_shared<Slot>();
    auto run = [slot, work = std::move(work)]() mutable {
        try {
            slot->value.emplace(std::move(work)());
        } catch (...) {
            slot->error = std::current_exception();
        }
    };
    {
        RealWait wait;
        co_await QtConcurrent::run(std::move(run));
    }
    if (slot->error)
        std::rethrow_exception(slot->error);
    R result = std::move(*slot->value);
    co_return result;
}

// Lets the last references to large shared values go on a worker, so that freeing thousands of
// records does not hold the event loop's thread. Values still referenced elsewhere are freed
// wherever their last reference goes.
template <typename... T>
void releaseOffThread(std::shared_ptr<T>... values)
{
    if ((... && !values))
        return;
    QThreadPool::globalInstance()->start([... held = std::move(values)]() mutable { (held.reset(), ...); });
}

} // namespace zelvo
