#pragma once
// The generate sheet of the enrolment-key list: friendly name, number of devices, expiry (picked
// through the date and the time picker) and hubs (through the hub selection); its button checks
// the values and generates the key. Each opening has its own values.

#include "shell/screen_state.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QTime>
#include <optional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class CertificateListScreen;

class GenerateCertificateSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString friendlyName READ friendlyName WRITE setFriendlyName NOTIFY valuesChanged)
    Q_PROPERTY(QString numberOfDevices READ numberOfDevices WRITE setNumberOfDevices NOTIFY valuesChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY valuesChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY valuesChanged)
    Q_PROPERTY(QString hubsText READ hubsText NOTIFY valuesChanged)
    Q_PROPERTY(bool hasHubs READ hasHubs NOTIFY valuesChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)

public:
    // The date picker offers from now + 30 min to now + 30 years (in seconds).
    static constexpr qint64 earliestExpirySeconds = 1800;
    static constexpr qint64 latestExpirySeconds = 946080000;

    explicit GenerateCertificateSheet(CertificateListScreen *list);
    // Shows a new sheet over the list.
    static Route *show(CertificateListScreen *list);

    QString friendlyName() const { return m_friendlyName; }
    void setFriendlyName(const QString &text);
    QString numberOfDevices() const { return m_numberOfDevices; }
    void setNumberOfDevices(const QString &text);
    std::optional<qint64> expiry() const { return m_expiry; }
    bool hasExpiry() const { return m_expiry.has_value(); }
    QString expiryText() const;
    bool hasHubs() const;
    QString hubsText() const;
    bool generating() const { return m_generating; }

    // The expiry of a pick: that local date at that hour and minute, now + 30 min when it lies
    // before now.
    static qint64 expiryFromPick(const QDate &date, const QTime &time, qint64 nowMs);
    void setExpiryFromPick(const QDate &date, const QTime &time);

    // The date picker, then the time picker.
    Q_INVOKABLE void openExpiryPickers();
    Q_INVOKABLE void openHubSelection();
    Q_INVOKABLE void showKeyHelp();
    Q_INVOKABLE QCoro::QmlTask generate();
    QCoro::Task<> generateKey();

signals:
    void valuesChanged();
    void generatingChanged();

private:
    void setGenerating(bool on);
    void showWhoops(const QString &key);
    void openTimePicker();

    QPointer<CertificateListScreen> m_list;
    QString m_friendlyName;
    QString m_numberOfDevices;
    std::optional<qint64> m_expiry;
    bool m_generating = false;
};
