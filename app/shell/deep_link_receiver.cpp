/*
 * Provides the receiver in use and the local receiver. When none is installed, the fallback is a
 * silent receiver that never yields a link. The local receiver takes the start link from the
 * process arguments and later links from a local socket server. Each connection carries one
 * newline-ended link, buffered on its socket across reads and emitted as linkReceived.
 */
#include "shell/deep_link_receiver.h"

#include "engine/deep_link_endpoint.h"

#include <QLocalSocket>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariant>

Q_LOGGING_CATEGORY(lcDeepLinks, "zelvo.deeplinks")

namespace {

class SilentReceiver final : public DeepLinkReceiver {
public:
    QCoro::Task<std::optional<QString>> getInitialLink() override { co_return std::nullopt; }
};

DeepLinkReceiver *g_receiver = nullptr;

} // namespace

DeepLinkReceiver &DeepLinkReceiver::instance()
{
    static SilentReceiver silent;
    // Falls back to the function-local silent receiver whenever none is installed, so callers
    // always get a reference.
    return g_receiver ? *g_receiver : silent;
}

void DeepLinkReceiver::setInstance(DeepLinkReceiver *receiver) { g_receiver = receiver; }

std::optional<QString> DeepLinkReceiver::linkAmong(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // The scheme is compared lowercased, so "ZelvoMesh:..." matches too; an argument such as
        // "--flag" has an empty scheme and is skipped.
        const QString scheme = QUrl(argument).scheme().toLower();
        if (scheme == QLatin1String("zelvomesh") || scheme == QLatin1String("https"))
            return argument;
    }
    return std::nullopt;
}

LocalDeepLinkReceiver::LocalDeepLinkReceiver(QStringList startArguments, QObject *parent)
    : m_arguments(std::move(startArguments))
{
    setParent(parent);
    // Only this user may hand links over.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LocalDeepLinkReceiver::accept);
}

QCoro::Task<std::optional<QString>> LocalDeepLinkReceiver::getInitialLink()
{
    std::optional<QString> link = linkAmong(m_arguments);
    co_return link;
}

bool LocalDeepLinkReceiver::listen(const QString &endpoint)
{
    if (endpoint.isEmpty())
        return false;
    // This process holds the single-instance lock, so an endpoint left behind is a dead one's.
    QLocalServer::removeServer(endpoint);
    if (!m_server.listen(endpoint)) {
        qCWarning(lcDeepLinks) << "links of later starts will not arrive:" << m_server.errorString();
        return false;
    }
    return true;
}

void LocalDeepLinkReceiver::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Earlier reads are kept in a dynamic property on the socket itself, so each
            // connection buffers separately.
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            const qsizetype end = buffer.indexOf('\n');
            // With no newline yet and at most the limit buffered, it waits for more; otherwise
            // this read ends the connection.
            if (end < 0 && buffer.size() <= qsizetype(engine::kMaxDeepLinkBytes)) {
                socket->setProperty("buffer", buffer);
                return;
            }
            // One link per connection; a text longer than any link of ours is dropped.
            socket->setProperty("buffer", QByteArray());
            socket->disconnectFromServer();
            // Oversized text with no newline, or a newline past the limit, ends the connection
            // with nothing emitted.
            if (end < 0 || end > qsizetype(engine::kMaxDeepLinkBytes))
                return;
            // Only the text before the first newline counts, trimmed; anything after it is
            // discarded.
            const QString link = QString::fromUtf8(buffer.left(end)).trimmed();
            if (!link.isEmpty())
                emit linkReceived(link);
        });
    }
}
