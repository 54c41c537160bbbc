#pragma once
// The screens gallery: every screen in its main states as a PNG, for people to review. A shot
// is one state of one screen, made on a Stage (a 400 x 720 window with the application's QML
// engine and a virtual clock); add one with a single line in a *_shots.cpp file here:
//
//   ZELVO_GALLERY_SHOT("pairing-waiting", [](gallery::Stage &stage) { ... stage.load(...); });
//
// scripts/screens renders every shot into one folder.

#include "support/virtual_scheduler.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace gallery {

class Stage {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 720;

    Stage();
    ~Stage();

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow &window() { return m_window; }
    zelvo::test::VirtualScheduler &clock() { return m_clock; }

    // Loads a QML scene (its text, importing the modules of the views it shows)
    // filling the window. `context` names objects the scene refers to, such as a screen's
    // state object. Throws when the scene does not load.
    QQuickItem *load(const QByteArray &qml, const QVariantMap &context = {});
    // Keeps an object (a state class, a controller) alive for the shot.
    template <class T> T *keep(T *object)
    {
        m_kept.emplace_back(object);
        return object;
    }
    // Moves virtual time on and lets the scene lay out and paint.
    void advance(qint64 ms);
    QImage grab();

private:
    zelvo::test::VirtualScheduler m_clock;
    std::vector<std::unique_ptr<QObject>> m_kept;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};

using Make = std::function<void(Stage &)>;

struct Shot {
    QString name; // the file name without ".png": "<screen>-<state>"
    Make make;
};

int add(const QString &name, Make make);
const std::vector<Shot> &shots();

} // namespace gallery

#define ZELVO_GALLERY_CAT2(a, b) a##b
#define ZELVO_GALLERY_CAT(a, b) ZELVO_GALLERY_CAT2(a, b)
#define ZELVO_GALLERY_SHOT(name, ...) \
    static const int ZELVO_GALLERY_CAT(zelvoGalleryShot, __LINE__) = gallery::add(QStringLiteral(name), __VA_ARGS__)
