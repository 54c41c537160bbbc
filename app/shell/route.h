#pragma once
// One entry of the navigator: a QML view bound to its screen's state object. Pages fill the
// window; dialogs and bottom sheets sit over what is below behind a barrier.

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>
#include <functional>

class ScreenState;

class Route : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by C++")
    Q_PROPERTY(QUrl view READ view CONSTANT)
    Q_PROPERTY(ScreenState *screen READ screen CONSTANT)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)

public:
    enum class Kind { Page, Dialog, BottomSheet };
    Q_ENUM(Kind)

    struct Options {
        Kind kind = Kind::Page;
        // Tap on the barrier closes the route (dialogs and sheets).
        bool barrierDismissible = true;
        // The back key (Escape) closes the route.
        bool backDismissible = true;
        QColor barrierColor = QColor(0, 0, 0, 138);
    };

    // Takes ownership of the screen. `view` is the QML file that shows it; it receives the
    // screen as its required property `screen`.
    Route(const QUrl &view, ScreenState *screen, Options options);
    Route(const QUrl &view, ScreenState *screen);
    ~Route() override;

    QUrl view() const { return m_view; }
    ScreenState *screen() const { return m_screen; }
    Kind kind() const { return m_options.kind; }
    QColor barrierColor() const { return m_options.barrierColor; }
    bool barrierDismissible() const { return m_options.barrierDismissible; }
    bool backDismissible() const { return m_options.backDismissible; }
    // An opaque page lies above this route, so it need not be drawn.
    bool covered() const { return m_covered; }

    // Called once with the result when the route leaves the navigator.
    void onPopped(std::function<void(const QVariant &)> callback) { m_onPopped = std::move(callback); }

signals:
    void coveredChanged();

private:
    friend class Navigator;
    void setCovered(bool covered);
    void entered();
    void left(const QVariant &result);

    QUrl m_view;
    ScreenState *m_screen;
    Options m_options;
    bool m_covered = false;
    std::function<void(const QVariant &)> m_onPopped;
};

// The URL of a view (a QML file) of one of the application's modules, by the module's URI and
// the view's type name: viewUrl("Zelvomesh.Screens.Loading", "LoadingScreenView").
QUrl viewUrl(const QString &module, const QString &view);
