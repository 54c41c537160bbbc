#pragma once
// The platform's deep-link receiver: the link the application was started with, and the links
// of later starts, which the runner hands to this instance before it ends.

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class DeepLinkReceiver : public QObject {
    Q_OBJECT

public:
    // The link among the start's arguments; none when it had none.
    virtual QCoro::Task<std::optional<QString>> getInitialLink() = 0;

    // The receiver in use: one that receives nothing until start-up installs the real one.
    static DeepLinkReceiver &instance();
    // Not owned; nullptr restores the default.
    static void setInstance(DeepLinkReceiver *receiver);

    // The first argument that is a link of ours (the app scheme or https).
    static std::optional<QString> linkAmong(const QStringList &arguments);

signals:
    void linkReceived(const QString &link);
};

// The receiver of this machine: the start's arguments and the local endpoint of later starts.
class LocalDeepLinkReceiver final : public DeepLinkReceiver {
    Q_OBJECT

public:
    explicit LocalDeepLinkReceiver(QStringList startArguments, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> getInitialLink() override;

    // Listens on the endpoint (a stale one of a crashed instance is replaced); false when it
    // cannot, and then later links of this run are not received.
    bool listen(const QString &endpoint);

private:
    void accept();

    QStringList m_arguments;
    QLocalServer m_server;
};
