#pragma once
// The support screen behind the settings' hidden item: the current network's setup record
// field by field (read only; the WireGuard private key only as dots), the file log with reload
// and share, and a save that stores the record again and repeats the handshake. Its texts are
// fixed English, as support staff read them.

#include "models/network_setup_response.h"
#include "shell/screen_state.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>
#include <vector>

class Route;

class DevConnectEdit : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    // {label, value, obscured} of every form field, in order.
    Q_PROPERTY(QVariantList fields READ fields CONSTANT)
    Q_PROPERTY(bool hasRecord READ hasRecord CONSTANT)
    Q_PROPERTY(bool logLoaded READ logLoaded NOTIFY logTextChanged)
    // "Loading logs..." until the log is read.
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)

public:
    DevConnectEdit();
    static Route *makeRoute();

    QVariantList fields() const;
    int fieldCount() const { return int(m_rows.size()); }
    bool hasRecord() const { return m_record != nullptr; }
    bool logLoaded() const { return m_logText.has_value(); }
    QString logText() const { return m_logText.value_or(QStringLiteral("Loading logs...")); }
    const NetworkSetupResponsePtr &record() const { return m_record; }

    QCoro::Task<> loadLogs();
    Q_INVOKABLE void refreshLogs() { loadLogs(); }
    // The share sheet with the log; a notice while it has not loaded.
    QCoro::Task<> shareLogs();
    Q_INVOKABLE QCoro::QmlTask tapShareLogs() { return shareLogs(); }
    // Asks first; "Yes" runs saveFormConfirmed.
    Q_INVOKABLE void saveForm();
    QCoro::Task<> saveFormConfirmed();

signals:
    void logTextChanged();

protected:
    void onMounted() override;

private:
    struct Row {
        QString label;
        QString text;
        bool obscured = false;
        // Writes the field's text back into the record; none for the private key.
        std::function<void(const QString &)> write;
    };
    void buildRows();

    NetworkSetupResponsePtr m_record;
    std::vector<Row> m_rows;
    std::optional<QString> m_logText;
};
