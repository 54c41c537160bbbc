#pragma once
// The join-pass screen: a pass code (from a link, the settings' code sheet or typed here) is
// checked with the backend; the user then chooses which devices of the current network use the
// pass, within what it still admits, and redeems it for them.

#include "models/device.h"
#include "models/json.h"
#include "shell/screen_state.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <qcoro/qcorotask.h>

class OrvellaScanScreen;

// The devices offered for the pass, in the order of the network's device list, with their
// selection and whether they can be changed now.
class OrvellaDeviceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")

public:
    enum Roles { DeviceIdRole = Qt::UserRole + 1, NameRole, AddressRole, IsThisDeviceRole, SelectedRole, EnabledRole };

    explicit OrvellaDeviceListModel(OrvellaScanScreen &screen) : m_screen(screen) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDevices(QList<DevicePtr> devices);
    // The selection or the limit changed: every row's selection and enabled state again.
    void selectionChanged();

private:
    OrvellaScanScreen &m_screen;
    QList<DevicePtr> m_devices;
};

class OrvellaScanScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(OrvellaState state READ state NOTIFY stateChanged)
    // The state's name, as views compare it.
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(double remaining READ remaining NOTIFY passChanged)
    // A current network whose devices could use the pass; read again at every state.
    Q_PROPERTY(bool hasNetwork READ hasNetwork NOTIFY stateChanged)
    Q_PROPERTY(double maxDevices READ maxDevices NOTIFY passChanged)
    Q_PROPERTY(QString adminNetworkName READ adminNetworkName NOTIFY passChanged)
    // [{"id", "name"}] of the servers the pass gives access to.
    Q_PROPERTY(QVariantList hubDevices READ hubDevices NOTIFY passChanged)
    Q_PROPERTY(int selectionLimit READ selectionLimit NOTIFY passChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(OrvellaDeviceListModel *devices READ devices CONSTANT)
    // The manual code field's text: kept while the sheet closes and opens again.
    Q_PROPERTY(QString manualCode READ manualCode WRITE setManualCode NOTIFY manualCodeChanged)

public:
    enum class OrvellaState { scanning, validating, valid, selectDevices, error, joining, success };
    Q_ENUM(OrvellaState)

    static constexpr qint64 successCloseMs = 2000;

    explicit OrvellaScanScreen(std::optional<QString> initialCode = std::nullopt);
    // A plain page over the current one.
    static Route *makeRoute(std::optional<QString> initialCode = std::nullopt);

    OrvellaState state() const { return m_state; }
    QString stateName() const;
    QString errorText() const { return m_errorText.value_or(QString()); }
    const std::optional<Json> &passInformation() const { return m_passInformation; }
    std::optional<QString> currentCode() const { return m_currentCode; }
    double remaining() const;
    static bool hasNetwork();
    double maxDevices() const;
    QString adminNetworkName() const;
    QVariantList hubDevices() const;
    int selectionLimit() const;
    const QStringList &selectedDeviceIDs() const { return m_selected; }
    int selectedCount() const { return int(m_selected.size()); }
    OrvellaDeviceListModel *devices() { return &m_devices; }
    QString manualCode() const { return m_manualCode; }
    void setManualCode(const QString &text);

    // The devices of the current network that may use the pass.
    QList<DevicePtr> getSelectableDevices() const;
    bool isSelected(const QString &deviceID) const { return m_selected.contains(deviceID); }
    // A row can be changed while it is selected or while fewer than the limit are.
    bool canChange(const QString &deviceID) const;
    static bool isThisDevice(const Device &device);

    // A pass code in a text: the last path segment of a pass link of the web domain, or the
    // text itself when it is a bare code; none otherwise.
    static std::optional<QString> extractCodeFromUrl(const QString &text);

    QCoro::Task<> validateCode(QString code);
    QCoro::Task<> goToDeviceSelection();
    QCoro::Task<> joinNetwork();

    Q_INVOKABLE void join() { goToDeviceSelection(); }
    Q_INVOKABLE void toggleDevice(const QString &deviceID);
    Q_INVOKABLE void confirmJoin() { joinNetwork(); }
    Q_INVOKABLE void backToPass();
    Q_INVOKABLE void resetToScan();
    Q_INVOKABLE void showCodeInputSheet();
    Q_INVOKABLE void submitManualCode();

signals:
    void stateChanged();
    void passChanged();
    void selectionChanged();
    void manualCodeChanged();

protected:
    void onMounted() override;

private:
    void setState(OrvellaState state, std::optional<QString> errorText = std::nullopt);
    void setSelection(QStringList selection);

    std::optional<QString> m_initialCode;
    OrvellaState m_state = OrvellaState::scanning;
    std::optional<QString> m_errorText;
    std::optional<Json> m_passInformation;
    std::optional<QString> m_currentCode;
    QString m_manualCode;
    QStringList m_selected;
    OrvellaDeviceListModel m_devices{*this};
};

// The manual code sheet over the join-pass screen.
class OrvellaCodeSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(OrvellaScanScreen *owner READ owner CONSTANT)

public:
    explicit OrvellaCodeSheet(OrvellaScanScreen *owner) : m_owner(owner) {}
    OrvellaScanScreen *owner() const { return m_owner; }
    // Closes the sheet, then submits the code.
    Q_INVOKABLE void confirm();

private:
    QPointer<OrvellaScanScreen> m_owner;
};
