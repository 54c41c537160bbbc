/*
 * Starts asynchronous compilation of each given view when it is constructed and keeps the
 * components until this object is destroyed. pending() counts those still loading, so it reaches
 * zero whether each view compiled or failed.
 */
#include "shell/view_precompiler.h"

#include <QQmlComponent>

ViewPrecompiler::ViewPrecompiler(QQmlEngine &engine, const QList<QUrl> &views)
{
    for (const QUrl &view : views) {
        auto component = std::make_unique<QQmlComponent>(&engine);
        // Loaded asynchronously, so the work happens off the event loop and the constructor
        // returns at once.
        component->loadUrl(view, QQmlComponent::Asynchronous);
        m_components.push_back(std::move(component));
    }
}

ViewPrecompiler::~ViewPrecompiler() = default;

int ViewPrecompiler::pending() const
{
    int loading = 0;
    for (const auto &component : m_components)
        loading += component->isLoading() ? 1 : 0;
    return loading;
}
