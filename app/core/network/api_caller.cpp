#include "core/network/api_caller.h"

#include "models/json_dom.h"

#include "core/base/log_excerpt.h"
#include "core/base/off_thread.h"
#include "core/base/real_wait.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/reachability/reachability.h"
#include "core/base/settings.h"
#include "core/security/crypto_device.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "models/device.h"
#include "models/encrypted_object.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimerEvent>
#include <qcoro/qcorosignal.h>

Q_LOGGING_CATEGORY(lcApi, "zelvo.api")

namespace {

constexpr const char *kHandshakePath = "/handShakeEnc";
const QString kDecryptError = QStringLiteral("error while decrypting data for userID");
const QString kUserNotFound = QStringLiteral("user not found");

std::optional<QString> g_lastUsedEndpoint;

// Aborts a reply that has not reached its server within the connect time-out, or has not
// finished within the request time-out. Real time on purpose: these guard real sockets, and a
// test's virtual clock must never abort I/O that is still running.
class ReplyDeadlines final : public QObject {
public:
    ReplyDeadlines(QNetworkReply *reply, int connectMs, int totalMs) : QObject(reply), m_reply(reply)
    {
        m_connect.start(connectMs, this);
        m_total.start(totalMs, this);
        connect(reply, &QNetworkReply::encrypted, this, [this] { m_connect.stop(); });
        connect(reply, &QNetworkReply::requestSent, this, [this] { m_connect.stop(); });
    }
    bool timedOut() const { return m_timedOut; }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_connect.timerId() && event->timerId() != m_total.timerId())
            return;
        m_connect.stop();
        m_total.stop();
        m_timedOut = true;
        m_reply->abort();
    }

private:
    QNetworkReply *m_reply;
    QBasicTimer m_connect;
    QBasicTimer m_total;
    bool m_timedOut = false;
};

// Reads a reply's body as it arrives and aborts the reply at once when it announces more than
// the limit, or at the first read past it. The reply's buffer is bounded, so what arrives is
// counted here in small steps: without a Content-Length a huge body would otherwise pile up in
// queued chunks before the first of them is counted.
class ReplyBodyReader final : public QObject {
public:
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    ReplyBodyReader(QNetworkReply *reply, qint64 maxBytes) : QObject(reply), m_reply(reply), m_max(maxBytes)
    {
        // The reply hands the size on to its network thread only once it has started, which
        // happens on the loop after the post: so it is set from there, and again with the headers.
        QMetaObject::invokeMethod(this, [this] { m_reply->setReadBufferSize(kReadBufferBytes); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_reply->setReadBufferSize(kReadBufferBytes);
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (!length.isValid())
                return;
            if (length.toLongLong() > m_max)
                refuse();
            else if (m_body.isEmpty())
                m_body.reserve(length.toLongLong()); // one block instead of a growing copy
        });
        connect(reply, &QNetworkReply::readyRead, this, [this] { take(); });
    }
    bool tooLarge() const { return m_tooLarge; }
    qint64 bytesTaken() const { return m_taken; }
    // The whole body, once the reply has finished.
    QByteArray body()
    {
        take();
        return std::exchange(m_body, QByteArray());
    }

private:
    void take()
    {
        if (m_tooLarge || !m_reply->isOpen())
            return;
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_taken + available > m_max) {
            m_taken += available;
            refuse();
            return;
        }
        m_body.append(m_reply->read(available));
        m_taken += available;
    }
    void refuse()
    {
        if (std::exchange(m_tooLarge, true))
            return;
        m_body = QByteArray();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    qint64 m_max;
    qint64 m_taken = 0;
    QByteArray m_body;
    bool m_tooLarge = false;
};

// The transport's manager lives on a thread of its own, and every reply with it: a reply is
// read, and refused, as it arrives even while the event loop's thread is busy (drawing, reading
// another reply). Were it read there, the network thread below would go on reading from the
// socket meanwhile, megabytes a second, however small the reply's buffer.
class TransportThread {
public:
    static TransportThread &get()
    {
        static TransportThread *instance = nullptr;
        if (!instance) {
            instance = new TransportThread;
            // Gone while the application object still stands: the manager closes its cached TLS
            // sockets on the way out, and past that point they would race the exit.
            qAddPostRoutine([] { delete std::exchange(instance, nullptr); });
        }
        return *instance;
    }
    QNetworkAccessManager *manager() const { return m_manager; }

private:
    TransportThread()
    {
        m_thread.setObjectName(QStringLiteral("zelvo transport"));
        m_thread.start();
        m_manager = new QNetworkAccessManager;
        m_manager->moveToThread(&m_thread);
    }
    ~TransportThread()
    {
        QMetaObject::invokeMethod(m_manager, [manager = m_manager] { delete manager; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QNetworkAccessManager *m_manager = nullptr;
};

// What one POST brought, handed from the transport's thread to the caller's.
struct PostOutcome {
    bool timedOut = false;
    bool tooLarge = false;
    qint64 bytesTaken = 0;
    QVariant status;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
};

// Without an extra CA, the system's CAs as the TLS backend finds them: it looks up only the
// issuer a handshake needs, instead of every system CA parsed and held at the first request.
// With one, the trust is the system's CAs plus the extra CA. Parsing every system CA costs a
// process a fifth of a second, so a request first trusts the extra CA alone (the one a
// development backend's certificate comes from); only a handshake refused that way is made
// again with the system's CAs added, read then, once. What is accepted stays the union.
struct TlsTrust {
    QString caFile;
    QSslConfiguration first;
    std::optional<QSslConfiguration> wider; // made at the first handshake that `first` refused
};

TlsTrust &tlsTrust()
{
    static std::optional<TlsTrust> trust;
    const QString caFile = zelvo::settings().caCertificateFile;
    if (!trust || trust->caFile != caFile) {
        trust = TlsTrust{caFile, QSslConfiguration::defaultConfiguration(), std::nullopt};
        if (!caFile.isEmpty()) {
            const auto extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
            if (extra.isEmpty())
                qCWarning(lcApi) << "no CA certificate in" << caFile;
            trust->first.setCaCertificates(extra);
        }
    }
    return *trust;
}

// The trust to try again with after `tlsTrust().first` refused a handshake; none without an
// extra CA, where the first was the system's already.
std::optional<QSslConfiguration> widerTlsConfiguration()
{
    TlsTrust &trust = tlsTrust();
    if (trust.caFile.isEmpty())
        return std::nullopt;
    if (!trust.wider) {
        static const QList<QSslCertificate> systemCas = QSslConfiguration::systemCaCertificates();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(systemCas + trust.first.caCertificates());
        trust.wider = tls;
    }
    return trust.wider;
}

void markFailed(qsizetype index)
{
    AppState::lastFailedProxyIndex = index;
}

bool isAccountError(const QString &function, const Json &error)
{
    if (function != QLatin1String("setupNetwork") && function != QLatin1String("devicePending"))
        return false;
    if (!error.is_string())
        return false;
    const QString text = QString::fromStdString(error.get<std::string>());
    return text == kDecryptError || text == kUserNotFound;
}

Json member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

// The member moved out: a reply's envelope can be megabytes, not to be copied here.
Json takeMember(Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : std::exchange(*it, nullptr);
}

// A reply this large is read off the event loop's thread: a listing of thousands of devices
// would otherwise hold it for many frames. Small ones stay where they are.
constexpr qsizetype kReadOffThreadFrom = 256 * 1024;

Json parseBody(const QByteArray &body)
{
    return zelvo::json::parse(std::string_view(body.constData(), std::size_t(body.size())));
}

template <typename Envelope>
zelvo::envelope::OpenResult openReply(const Envelope &data, const Utils::ReplyOpener &opener,
                                      zelvo::envelope::MapForm form)
{
    try {
        return opener.open(data, form);
    } catch (const std::exception &e) {
        return zelvo::envelope::OpenResult::failure(QStringLiteral("the reply cannot be read: ")
                                                    + QString::fromUtf8(e.what()));
    }
}

} // namespace

ApiCaller &ApiCaller::shared()
{
    static ApiCaller instance;
    return instance;
}

QStringList ApiCaller::endpointList(bool fromChina)
{
    const auto &s = zelvo::settings();
    QStringList list;
    if (!fromChina)
        list << s.mainEndpoint;
    list << s.relayEndpoints;
    return list;
}

std::optional<QString> ApiCaller::lastUsedEndpoint() { return g_lastUsedEndpoint; }

void ApiCaller::setLastUsedEndpoint(std::optional<QString> endpoint) { g_lastUsedEndpoint = std::move(endpoint); }

QString ApiCaller::selectNextProxy(bool fromChina)
{
    const QStringList list = endpointList(fromChina);
    if (list.isEmpty())
        return {};
    const qint64 failed = AppState::lastFailedProxyIndex;
    if (g_lastUsedEndpoint && !g_lastUsedEndpoint->isEmpty()) {
        const qsizetype i = list.indexOf(*g_lastUsedEndpoint);
        if (i >= 0 && failed < i)
            return *g_lastUsedEndpoint;
    }
    qint64 next = failed + 1;
    if (next < 0 || next >= list.size())
        next = 0;
    g_lastUsedEndpoint = list[next];
    return list[next];
}

namespace {

// One POST on the transport's thread, waited for as a real wait.
QCoro::Task<std::shared_ptr<PostOutcome>> postOnce(QNetworkRequest request, QByteArray payload, int connectMs,
                                                   int totalMs, qint64 maxBytes)
{
    auto outcome = std::make_shared<PostOutcome>();
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    QNetworkAccessManager *manager = TransportThread::get().manager();
    QMetaObject::invokeMethod(manager, [=] {
        QNetworkReply *reply = manager->post(request, payload);
        auto *deadlines = new ReplyDeadlines(reply, connectMs, totalMs);
        auto *bodyReader = new ReplyBodyReader(reply, maxBytes);
        QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
            outcome->timedOut = deadlines->timedOut();
            outcome->tooLarge = bodyReader->tooLarge();
            outcome->bytesTaken = bodyReader->bytesTaken();
            outcome->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            outcome->error = reply->error();
            outcome->errorText = reply->errorString();
            outcome->body = bodyReader->body();
            reply->deleteLater();
            done->finish();
        });
    });
    zelvo::RealWait wait;
    // Resumed from the event loop even when the reply was in before the wait began: the
    // caller's steps after starting a request never run inside that start.
    QFutureWatcher<void> watcher;
    watcher.setFuture(finished);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    co_return outcome;
}

} // namespace

QCoro::Task<std::optional<ApiCaller::HttpResponse>> ApiCaller::postRequest(QString url, Json bodyMap, Headers headers)
{
    std::string body;
    try {
        body = bodyMap.dump();
    } catch (const Json::exception &e) {
        qCWarning(lcApi) << "request body cannot be written:" << e.what();
        co_return std::nullopt;
    }

    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setSslConfiguration(tlsTrust().first);

    const auto &s = zelvo::settings();
    const int connectMs = s.connectTimeoutMs;
    const int totalMs = s.requestTimeoutMs;
    const qint64 maxBytes = s.maxReplyBytes;
    const QByteArray payload = QByteArray::fromStdString(body);
    std::shared_ptr<PostOutcome> outcome = co_await postOnce(request, payload, connectMs, totalMs, maxBytes);
    if (outcome->error == QNetworkReply::SslHandshakeFailedError && !outcome->timedOut) {
        if (const auto wider = widerTlsConfiguration()) {
            request.setSslConfiguration(*wider);
            outcome = co_await postOnce(request, payload, connectMs, totalMs, maxBytes);
        }
    }

    if (outcome->timedOut) {
        qCWarning(lcApi) << "no answer in time from" << url;
        co_return std::nullopt;
    }
    if (outcome->tooLarge) {
        qCWarning(lcApi) << "the reply from" << url << "is larger than" << maxBytes << "bytes: refused after"
                         << outcome->bytesTaken << "bytes";
        co_return std::nullopt;
    }
    const QVariant status = outcome->status;
    const QByteArray data = std::exchange(outcome->body, QByteArray());
    if (!status.isValid()) {
        qCWarning(lcApi) << "request to" << url << "failed:" << outcome->error << outcome->errorText;
        co_return std::nullopt;
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = data;
    if (response.status == 403)
        qCWarning(lcApi) << "SignInAgainException";
    if (data.size() >= kReadOffThreadFrom) {
        auto parse = [data] { return zelvo::json::Document::parse(data, zelvo::json::Document::Form::keptParsed); };
        response.document = co_await zelvo::offThread(std::move(parse));
        if (!response.document.root())
            response.json = response.document.takeJson();
    } else {
        response.json = parseBody(data);
    }
    if (response.json.is_discarded()) {
        qCWarning(lcApi) << "reply from" << url << "is not JSON, status" << response.status;
        co_return std::nullopt;
    }
    co_return response;
}

QCoro::Task<std::optional<Json>> ApiCaller::callFunctionsReturningDecryptedMap(QString functionName, Json requestMap)
{
    std::optional<zelvo::json::Document> result =
        co_await call(functionName, std::move(requestMap), true, zelvo::envelope::MapForm::values);
    if (!result)
        co_return std::nullopt;
    co_return result->takeJson();
}

QCoro::Task<std::optional<zelvo::json::Document>> ApiCaller::callReturningDocument(QString functionName,
                                                                                   Json requestMap)
{
    std::optional<zelvo::json::Document> result =
        co_await call(functionName, std::move(requestMap), true, zelvo::envelope::MapForm::document);
    co_return result;
}

QCoro::Task<std::optional<zelvo::json::Document>> ApiCaller::call(QString functionName, Json requestMap,
                                                                  bool mayLogInAgain, zelvo::envelope::MapForm form)
{
    EncryptedObjectPtr sealed;
    try {
        sealed = Utils::encryptMapUsingTheServerKeyObject(requestMap);
    } catch (const std::exception &e) {
        qCWarning(lcApi) << functionName << "cannot be sealed:" << e.what();
    }
    if (!sealed)
        co_return std::nullopt;
    if (!AppState::userID)
        co_return std::nullopt;
    const QString userID = *AppState::userID;

    const bool fromChina = co_await Utils::isFromChina();
    const QStringList endpoints = endpointList(fromChina);
    const QString endpoint = selectNextProxy(fromChina);
    const qsizetype index = endpoints.indexOf(endpoint);
    if (endpoint.isEmpty())
        co_return std::nullopt;

    Headers headers;
    headers.append({QByteArray("x-zelvo-userid"), userID.toUtf8()});
    std::optional<HttpResponse> response =
        co_await postRequest(endpoint + QLatin1Char('/') + functionName, sealed->toJson(), headers);
    if (!response) {
        markFailed(index);
        co_return std::nullopt;
    }
    const std::optional<Utils::SealedTexts> inPlace = Utils::sealedTextsInPlace(response->document);
    if (!inPlace && response->document.root())
        response->json = response->document.takeJson();
    Json data = takeMember(response->json, "data");
    const Json error = member(response->json, "error");
    const bool large = response->body.size() >= kReadOffThreadFrom;

    // The account is gone on the server: a new one, announced by a handshake, and the call once
    // more under it. Once per call, so that a reply that keeps saying so cannot cycle accounts.
    if (mayLogInAgain && isAccountError(functionName, error)) {
        qCWarning(lcApi) << functionName << "answered" << zelvo::logExcerpt(error.get<std::string>())
                         << "- logging in with a new account";
        AuthService::clearEmailAndPassword();
        AuthService::checkAuthentication();
        // The flag belonged to the old account; only this handshake may set it again.
        Utils::clearHandShakeMade();
        const bool handshakeMade = co_await handShakeEnc();
        if (!handshakeMade)
            qCWarning(lcApi) << "handshake of the new account failed";
        std::optional<zelvo::json::Document> repeated = co_await call(functionName, std::move(requestMap), false, form);
        co_return repeated;
    }

    if (!inPlace && !data.is_object()) {
        if (!error.is_null())
            qCDebug(lcApi) << functionName << "answered without data:" << zelvo::logExcerpt(error.dump());
        co_return std::nullopt;
    }
    const Utils::ReplyOpener opener = Utils::replyOpener();
    zelvo::envelope::OpenResult opened;
    if (inPlace) {
        // The texts are views into the body's document, which the worker holds while it opens.
        auto open = [document = response->document, sealed = *inPlace, opener, form] {
            return openReply(sealed, opener, form);
        };
        opened = co_await zelvo::offThread(std::move(open));
    } else if (large) {
        auto open = [data = std::move(data), opener, form]() mutable {
            const Json envelope = std::move(data); // freed on the worker
            return openReply(envelope, opener, form);
        };
        opened = co_await zelvo::offThread(std::move(open));
    } else {
        opened = openReply(data, opener, form);
    }
    if (opened.opened()) {
        g_lastUsedEndpoint = endpoint;
        AppState::lastFailedProxyIndex = -1;
        if (form == zelvo::envelope::MapForm::document)
            co_return std::move(opened.document);
        co_return zelvo::json::Document(std::move(opened.map));
    }
    qCWarning(lcApi) << functionName << "reply did not open:" << zelvo::logExcerpt(opened.reason);
    if (opened.failed())
        markFailed(index);
    co_return std::nullopt;
}

QCoro::Task<bool> ApiCaller::processHandShake()
{
    const bool made = co_await handShakeEnc();
    co_return made;
}

QCoro::Task<bool> ApiCaller::handShakeEnc()
{
    DevicePtr device;
    try {
        device = co_await Device::loadThisDeviceAsync();
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "handshake without a device record:" << e.what();
        co_return false;
    }
    if (!device || !device->wgPubKey || !device->edPubKey)
        co_return false;

    EncryptedObjectPtr sealed;
    try {
        sealed = Utils::encryptMapUsingTheServerKeyObject(Json{{"device", device->toJson()}});
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "handshake cannot be sealed:" << e.what();
    }
    if (!sealed || !AppState::userID)
        co_return false;

    const QString nonce = Utils::hashText(Utils::generateRandomCode(4));
    const QString identity = QStringList{nonce, *AppState::userID, *device->wgPubKey, *device->edPubKey}.join(
        QStringLiteral("|||"));
    const QByteArray header = Utils::base64EncodeString(identity).toLatin1();

    const bool fromChina = co_await Utils::isFromChina();
    const QString endpoint = selectNextProxy(fromChina);
    if (endpoint.isEmpty())
        co_return false;
    Headers headers;
    headers.append({QByteArray("x-zelvo-userid"), header});
    const std::optional<HttpResponse> response =
        co_await postRequest(endpoint + QLatin1String(kHandshakePath), sealed->toJson(), headers);
    if (!response)
        co_return false;
    const Json data = member(response->json, "data");
    if (member(data, "status") != Json("success")) {
        qCWarning(lcApi) << "handshake refused:" << zelvo::logExcerpt(member(response->json, "error").dump());
        co_return false;
    }
    co_return Utils::saveHandShakeMade();
}
