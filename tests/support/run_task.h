#pragma once
// Runs a coroutine to its end from a test, on a nested event loop.

#include <qcoro/qcorotask.h>

namespace zelvo::test {

template<typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

} // namespace zelvo::test
