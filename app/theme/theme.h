/*
 * A QML singleton: each constant property maps to one getter, and the invokables scale design
 * pixels at the moment they are called. The constructor is private, so the only instance comes
 * from create, which the QML engine calls to obtain the singleton. Because no property has a
 * notify signal, a binding reads each value once and never updates it.
 */
#pragma once
// The theme as the views see it: the named colours, the font families and the sizing
// functions, all read from the C++ theme classes.

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

// Marking the properties CONSTANT holds because every colour, shadow and family name is fixed for
// the life of the process.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor gray900 READ gray900 CONSTANT)
    Q_PROPERTY(QColor gray200 READ gray200 CONSTANT)
    Q_PROPERTY(QColor whiteA700 READ whiteA700 CONSTANT)
    Q_PROPERTY(QColor deepOrange60033 READ deepOrange60033 CONSTANT)
    Q_PROPERTY(QColor deepOrange600Cc READ deepOrange600Cc CONSTANT)
    Q_PROPERTY(QColor blueGray40033 READ blueGray40033 CONSTANT)
    Q_PROPERTY(QColor blue50 READ blue50 CONSTANT)
    Q_PROPERTY(QColor blue80 READ blue80 CONSTANT)
    Q_PROPERTY(QColor grayAt40Percent READ grayAt40Percent CONSTANT)
    Q_PROPERTY(QColor grayAt0Percent READ grayAt0Percent CONSTANT)
    Q_PROPERTY(QColor darkBlueAt40Percent READ darkBlueAt40Percent CONSTANT)
    Q_PROPERTY(QColor whiteAt60Percent READ whiteAt60Percent CONSTANT)
    Q_PROPERTY(QColor blackAt60Percent READ blackAt60Percent CONSTANT)
    Q_PROPERTY(QColor circleGreenAt40Percent READ circleGreenAt40Percent CONSTANT)
    // The amber of selected tabs and badges.
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    // The first shadow of the design system's standard effect: {color, blur, x, y}.
    Q_PROPERTY(QVariantMap standardShadow READ standardShadow CONSTANT)
    Q_PROPERTY(QString montserrat READ montserrat CONSTANT)
    Q_PROPERTY(QString robotoMono READ robotoMono CONSTANT)

public:
    static Theme *create(QQmlEngine *, QJSEngine *);

    QColor gray900() const;
    QColor gray200() const;
    QColor whiteA700() const;
    QColor deepOrange60033() const;
    QColor deepOrange600Cc() const;
    QColor blueGray40033() const;
    QColor blue50() const;
    QColor blue80() const;
    QColor grayAt40Percent() const;
    QColor grayAt0Percent() const;
    QColor darkBlueAt40Percent() const;
    QColor whiteAt60Percent() const;
    QColor blackAt60Percent() const;
    QColor circleGreenAt40Percent() const;
    QColor amber() const;
    QVariantMap standardShadow() const;
    QString montserrat() const;
    QString robotoMono() const;

    // These are methods rather than properties because they compute their result at each call from
    // the current sizing state.
    Q_INVOKABLE double getHorizontalSize(double px) const;
    Q_INVOKABLE double getVerticalSize(double px) const;
    Q_INVOKABLE double getSize(double px) const;
    // Each call may first seed ScreenMetrics from the current view, and then reads from it.
    Q_INVOKABLE double screenWidth() const;
    Q_INVOKABLE double screenHeight() const;

private:
    // Private, so only create can make the instance.
    Theme() = default;
};
