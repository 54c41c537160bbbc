/*
 * Keeps one process-wide FAQ configuration. A backend fetch is stored base64-encoded in the box
 * store and held in m_config with its fetch time for 30 minutes. getServerFAQ prefers the shared
 * serverFaqOverlay, then a fresh m_config, then a new fetch; on failure it reloads from the box
 * store or the asset file. A fetched configuration with items becomes serverFaqOverlay, and
 * localFaqConfig is filled once from the asset; ZelvoNLU and ZelvoResponder read both. initialize
 * only loads what is stored and never fetches.
 */
#include "core/faq/server_faq_manager.h"

#include "core/faq/faq_configs.h"
#include "core/security/box_store.h"
#include "core/network/api_caller.h"
#include "core/crypto/encoding.h"
#include "core/utils/folders.h"
#include "core/base/scheduler.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaqManager, "zelvo.faq.manager")

namespace {

constexpr const char *kRulesKey = "serverFAQRules";
constexpr const char *kTimestampKey = "serverFAQTimestamp";
constexpr const char *kVersionKey = "serverFAQVersion";
// The age limit of a fetch held in memory: fetched at 10:00:00, a call at 10:29:59 (1799 s) uses
// it, while one at 10:30:00 (1800 s) fetches again.
constexpr qint64 kFetchValiditySeconds = 1800;

FaqConversationsConfigPtr parseText(const QByteArray &text)
{
    const Json doc = Json::parse(text.toStdString());
    return FaqConversationsConfig::fromJson(doc);
}

} // namespace

ServerFAQManager &ServerFAQManager::shared()
{
    static ServerFAQManager _instance;
    return _instance;
}

QCoro::Task<> ServerFAQManager::initialize()
{
    // Sets m_config from the box store, or from the asset when the stored text is unreadable, but
    // leaves m_lastFetch as it is, so a load never counts as a fetch.
    _loadFromLocalCache();
    _ensureAppStateFromLocalAssetIfNeeded();
    qCDebug(lcFaqManager) << "initialized:" << getCacheStats().dump().c_str();
    co_return;
}

QCoro::Task<> ServerFAQManager::preloadServerFAQ()
{
    // A task that is let go runs on to its end by itself; getServerFAQ logs its own failures.
    [[maybe_unused]] auto running = getServerFAQ();
    co_return;
}

QCoro::Task<FaqConversationsConfigPtr> ServerFAQManager::getServerFAQ()
{
    // Once a fetch has set the overlay, it is returned from here on; neither the cache age nor the
    // backend is consulted while it stays set.
    if (serverFaqOverlay) {
        FaqConversationsConfigPtr overlay = serverFaqOverlay;
        co_return overlay;
    }
    if (_isCacheValid()) {
        FaqConversationsConfigPtr loaded = m_config;
        co_return loaded;
    }
    FaqConversationsConfigPtr fetched;
    try {
        const std::optional<qint64> since = _getLocalTimestamp();
        fetched = co_await ApiCaller::shared().getLatestFAQ(since);
        // A null result falls through to the stored copy below, as does any std::exception thrown
        // by the fetch or the cache update.
        if (fetched) {
            _updateCache(*fetched);
            m_config = fetched;
            m_lastFetch = zelvo::localNow();
            _mergeIntoAppStateFromServer(fetched);
            co_return fetched;
        }
        qCDebug(lcFaqManager) << "no FAQ from the backend; using the cache";
    } catch (const std::exception &e) {
        qCWarning(lcFaqManager) << "FAQ fetch failed:" << e.what();
    }
    // m_lastFetch is not updated here, so the next call tries the backend again; when the box
    // store holds nothing, the result is null and m_config keeps its value.
    FaqConversationsConfigPtr cached = _loadFromLocalCache();
    _ensureAppStateFromLocalAssetIfNeeded();
    co_return cached;
}

std::optional<Json> ServerFAQManager::getServerAction(const QString &intent) const
{
    // Overlay first, then m_config, skipping null ones; the first with a matching item decides,
    // even when that item has no action.
    for (const FaqConversationsConfigPtr &config : {serverFaqOverlay, m_config}) {
        if (!config)
            continue;
        if (const FaqItemPtr item = config->firstWithIntent(intent))
            return item->response.action;
    }
    return std::nullopt;
}

Json ServerFAQManager::getCacheStats() const
{
    return Json{{"has_cache", m_config != nullptr},
                {"items_count", m_config ? Json(m_config->items.size()) : Json(nullptr)},
                {"last_fetch", m_lastFetch ? Json(m_lastFetch->toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr)},
                {"cache_valid", _isCacheValid()},
                {"version", m_config && m_config->version ? Json(m_config->version->toStdString()) : Json(nullptr)}};
}

FaqConversationsConfigPtr ServerFAQManager::parseLocalAsset()
{
    QFile file(Utils::assetFilePath(QStringLiteral("assets/faq_conversations.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFaqManager) << "FAQ asset not readable:" << file.fileName();
        return nullptr;
    }
    try {
        return parseText(file.readAll());
    } catch (const std::exception &e) {
        qCWarning(lcFaqManager) << "FAQ asset does not parse:" << e.what();
        return nullptr;
    }
}

bool ServerFAQManager::_isCacheValid() const
{
    return m_config && m_lastFetch && m_lastFetch->secsTo(zelvo::localNow()) < kFetchValiditySeconds;
}

std::optional<qint64> ServerFAQManager::_getLocalTimestamp() const
{
    const std::optional<QString> stored = Utils::getFromBoxStore(QLatin1String(kTimestampKey));
    if (!stored)
        return std::nullopt;
    bool ok = false;
    const qint64 since = stored->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(since) : std::nullopt;
}

void ServerFAQManager::_updateCache(const FaqConversationsConfig &config) const
{
    // Stored as base64 of the JSON dump; _loadFromLocalCache decodes it, converts it to UTF-8 and
    // parses it back.
    Utils::saveToBoxStore(QLatin1String(kRulesKey),
                          Utils::base64EncodeString(QString::fromStdString(config.toJson().dump())));
    if (config.ttlSeconds)
        Utils::saveToBoxStore(QLatin1String(kTimestampKey), QString::number(*config.ttlSeconds));
    if (config.version)
        Utils::saveToBoxStore(QLatin1String(kVersionKey), *config.version);
}

void ServerFAQManager::_mergeIntoAppStateFromServer(const FaqConversationsConfigPtr &config)
{
    _ensureAppStateFromLocalAssetIfNeeded();
    // A configuration with no items leaves any earlier overlay in place, though it was still
    // cached and made m_config.
    if (!config->items.isEmpty())
        serverFaqOverlay = config;
}

FaqConversationsConfigPtr ServerFAQManager::_loadFromLocalCache()
{
    const std::optional<QString> stored = Utils::getFromBoxStore(QLatin1String(kRulesKey));
    // When nothing is stored, this returns null without trying the asset; only an unreadable
    // stored text falls back to it.
    if (!stored)
        return nullptr;
    try {
        const std::optional<QString> text = Utils::base64DecodeString(*stored);
        if (!text)
            throw std::runtime_error("not base64 of UTF-8 text");
        FaqConversationsConfigPtr cached = parseText(text->toUtf8());
        m_config = cached;
        return cached;
    } catch (const std::exception &e) {
        qCWarning(lcFaqManager) << "FAQ cache unreadable, using the asset:" << e.what();
    }
    return _loadFromLocalAsset();
}

FaqConversationsConfigPtr ServerFAQManager::_loadFromLocalAsset()
{
    FaqConversationsConfigPtr asset = parseLocalAsset();
    if (asset)
        m_config = asset;
    return asset;
}

void ServerFAQManager::_ensureAppStateFromLocalAssetIfNeeded()
{
    // Parsed at most once while it succeeds; a failed parse leaves it null, so each later call
    // reads the file again.
    if (!localFaqConfig)
        localFaqConfig = parseLocalAsset();
}
