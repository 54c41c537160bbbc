#pragma once
// Compiles views on the QML engine's loader thread while the start-up steps still run on the
// event loop, so that the root view and the splash are compiled by the time they are shown
// instead of the event loop waiting for their compilation then.

#include <QList>
#include <QUrl>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

class ViewPrecompiler {
public:
    ViewPrecompiler(QQmlEngine &engine, const QList<QUrl> &views);
    ~ViewPrecompiler();
    ViewPrecompiler(const ViewPrecompiler &) = delete;
    ViewPrecompiler &operator=(const ViewPrecompiler &) = delete;

    // The views still being compiled; a view that fails keeps its errors for the one who shows it.
    int pending() const;

private:
    // Held until the views are shown: the engine keeps a compiled view while a component uses it.
    std::vector<std::unique_ptr<QQmlComponent>> m_components;
};
