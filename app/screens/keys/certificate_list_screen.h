#pragma once
// The enrolment-key (Trenvik key) list of the current network: each key with its remaining time
// and free places; a key is generated in the generate sheet, removed, or exported as the key
// file or as the command line for a Linux machine. The settings screen opens it for network
// admins.

#include "models/ordered_map.h"
#include "models/zelvo_certificate.h"
#include "observable/record_list_model.h"
#include "shell/screen_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class GenerateCertificateSheet;

struct CertificateRow {
    QString key; // the certificate id
    QString title;
    QString subtitle;

    bool operator==(const CertificateRow &) const = default;
};

// The key cards, in the list's order.
class CertificateRowsModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by C++")

public:
    enum Roles { CertificateIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole };
    Q_ENUM(Roles)

    using RecordListModel::RecordListModel;

    int count() const override { return int(m_rows.size()); }
    QHash<int, QByteArray> roleNames() const override;
    void update(std::vector<CertificateRow> rows);

protected:
    QVariant valueAt(std::size_t index, int role) const override;

private:
    std::vector<CertificateRow> m_rows;
};

class CertificateListScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY showLoadingChanged)
    Q_PROPERTY(CertificateRowsModel *keys READ keysModel CONSTANT)

public:
    static constexpr qint64 confirmActionDelayMs = 500;

    CertificateListScreen();
    static Route *makeRoute();

    bool showLoading() const { return m_showLoading; }
    CertificateRowsModel *keysModel() const { return m_model; }
    const QList<ZelvoCertificatePtr> &keys() const { return m_keys; }
    ZelvoCertificatePtr keyById(const QString &certificateID) const;

    // The chosen hubs of the key being made, as the hub selection returned them, and their names.
    const OrderedMap<bool> &chosenHubs() const { return m_chosenHubs; }
    const QStringList &chosenHubNames() const { return m_chosenHubNames; }

    // The remaining time from now to `expireAtMs` (milliseconds since 1970) as the cards read it.
    static QString formatTimeDifference(qint64 expireAtMs);
    // A card's subtitle.
    static QString certificateDetails(const ZelvoCertificate &key);

    QCoro::Task<> fetchCertificates(bool showLoading = false);
    // The key made from the sheet's values and saved at the backend.
    QCoro::Task<bool> generateCertificate(qint64 expireAtMs, QString friendlyName, OrderedMap<bool> hubs,
                                          qint64 numberOfDevices);
    QCoro::Task<> callExport(ZelvoCertificatePtr key);
    QCoro::Task<> callExportCli(ZelvoCertificatePtr key);
    void confirmCertificateRemove(ZelvoCertificatePtr key);
    QCoro::Task<> removeCertificate(ZelvoCertificatePtr key);
    // Keeps a generation's result: the chosen hubs go.
    void clearChosenHubs();

    Q_INVOKABLE void showGenerateCertificate();
    Q_INVOKABLE void showCertOptions(const QString &certificateID);
    Q_INVOKABLE void showKeyHelp();
    // The hub selection for the key being made.
    Q_INVOKABLE void callGroupSelectionScreen();
    // The help page in the in-app browser view.
    void openHowToUse();

signals:
    void showLoadingChanged();
    void chosenHubsChanged();

protected:
    void onMounted() override;

private:
    void setShowLoading(bool on);
    void setKeys(QList<ZelvoCertificatePtr> keys);
    QCoro::Task<> refreshInBackground();
    // The key may be exported or removed: it belongs to the current network, which has this
    // device's id; gives that id.
    std::optional<QString> deviceIdFor(const ZelvoCertificatePtr &key) const;

    QList<ZelvoCertificatePtr> m_keys;
    bool m_showLoading = false;
    OrderedMap<bool> m_chosenHubs;
    QStringList m_chosenHubNames;
    CertificateRowsModel *m_model;
};
