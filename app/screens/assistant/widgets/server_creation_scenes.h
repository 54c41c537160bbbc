#pragma once
// The two opening scenes of a server's making: the drone bringing the flagged box, and the
// box unpacked with the flag before it. Each switches on one boolean of its file.

#include "zelvo_lottie_item.h"

#include "core/base/scheduler.h"
#include "models/country_region_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// The region's flag for a scene's view.
class SceneRegion : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString isoCode READ isoCode WRITE setIsoCode NOTIFY isoCodeChanged)
    Q_PROPERTY(QUrl flag READ flag NOTIFY isoCodeChanged)

public:
    using QObject::QObject;
    QString isoCode() const { return m_isoCode; }
    void setIsoCode(const QString &isoCode);
    void setRegion(const CountryRegionModel &region) { setIsoCode(region.isoCode); }
    QUrl flag() const;

    // Attaches the first of the scenes' machines that the file has and switches its first
    // boolean named `input` on; nothing when it has neither.
    static void switchOn(ZelvoLottieItem *view, const QString &input);

signals:
    void isoCodeChanged();

private:
    QString m_isoCode;
};

class DroneDeliveryWidgetState : public SceneRegion {
    Q_OBJECT
    QML_ELEMENT
    // The flight's value: -0.5 at the start, 0.3 after 4 s, eased out.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)

public:
    explicit DroneDeliveryWidgetState(QObject *parent = nullptr);
    double position() const { return m_position; }
    static double positionAt(qint64 elapsedMs);

    Q_INVOKABLE void onAnimationInit(ZelvoLottieItem *view) { switchOn(view, QStringLiteral("drone")); }

signals:
    void positionChanged();

private:
    void step();

    qint64 m_startedMs = 0;
    double m_position = -0.5;
    zelvo::Timer m_flight;
};

class UnboxingWithFlagWidgetState : public SceneRegion {
    Q_OBJECT
    QML_ELEMENT

public:
    using SceneRegion::SceneRegion;
    Q_INVOKABLE void onAnimationInit(ZelvoLottieItem *view) { switchOn(view, QStringLiteral("unboxing")); }
};

class FlaggedBoxState : public SceneRegion {
    Q_OBJECT
    QML_ELEMENT

public:
    using SceneRegion::SceneRegion;
};
