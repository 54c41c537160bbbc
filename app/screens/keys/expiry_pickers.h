#pragma once
// The expiry's date picker (a month grid between two dates) and time picker (hour and minute),
// dialogs of the generate sheet. Each hands its pick to its caller and closes; a cancel closes
// without a pick.

#include "shell/screen_state.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>

class ExpiryDatePicker : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    // The month shown: its year and its month counted from 0, as the month grid counts.
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY shownChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY shownChanged)
    // The user's locale for the grid's weekday names, as the month title has it.
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectedChanged)

public:
    using Picked = std::function<void(const QDate &)>;

    ExpiryDatePicker(QDate initial, QDate first, QDate last, Picked picked);
    static Route *show(ExpiryDatePicker *picker);

    QDate selected() const { return m_selected; }
    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    int shownYear() const { return m_shown.year(); }
    int shownMonth() const { return m_shown.month() - 1; }
    QString monthTitle() const;
    QString localeName() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QString selectedText() const;
    // "yyyy-MM-dd" of the selected day, as dayKey gives it.
    QString selectedKey() const { return m_selected.toString(Qt::ISODate); }

    Q_INVOKABLE static QString dayKey(int year, int month0, int day);
    // A day's long date in the user's language (weekday included), as assistive technology reads it.
    Q_INVOKABLE QString dayName(int year, int month0, int day) const;
    Q_INVOKABLE bool selectable(int year, int month0, int day) const;
    Q_INVOKABLE void select(int year, int month0, int day);
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void shownChanged();
    void selectedChanged();

private:
    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_shown; // the first of the month shown
    Picked m_picked;
};

class ExpiryTimePicker : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY timeChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeChanged)

public:
    using Picked = std::function<void(const QTime &)>;

    ExpiryTimePicker(QTime initial, Picked picked);
    static Route *show(ExpiryTimePicker *picker);

    int hour() const { return m_hour; }
    void setHour(int hour);
    int minute() const { return m_minute; }
    void setMinute(int minute);
    QString timeText() const;

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void timeChanged();

private:
    int m_hour;
    int m_minute;
    Picked m_picked;
};
