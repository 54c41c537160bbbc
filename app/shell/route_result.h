#pragma once
// `co_await routeResult(route)`: waits until the route leaves the navigator and gives the result
// it left with (null when it was closed without one). The route's one popped callback is taken.
// The waiting coroutine resumes as a task of its own, after the navigator's step has ended.

#include "core/base/scheduler.h"
#include "shell/route.h"

#include <QVariant>
#include <coroutine>
#include <memory>

class RouteResultAwaitable {
public:
    explicit RouteResultAwaitable(Route *route) : m_route(route), m_result(std::make_shared<QVariant>()) {}

    bool await_ready() const noexcept { return m_route == nullptr; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        std::shared_ptr<QVariant> result = m_result;
        m_route->onPopped([handle, result](const QVariant &value) {
            *result = value;
            zelvo::scheduler().post([handle] { handle.resume(); });
        });
    }
    QVariant await_resume() const { return *m_result; }

private:
    Route *m_route;
    std::shared_ptr<QVariant> m_result;
};

inline RouteResultAwaitable routeResult(Route *route) { return RouteResultAwaitable(route); }
