#pragma once
// Fetches the server's FAQ configuration, caches it in the box store and falls back from the
// backend to the cache to the asset. Every operation catches its own failures, logs them and
// answers none; nothing reaches the chat.

#include "models/faq_conversations_config.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <optional>

class ServerFAQManager {
public:
    static ServerFAQManager &shared();

    // The cache, then the local configuration from the asset while there is none.
    QCoro::Task<> initialize();
    // Starts getServerFAQ in the background and returns at once.
    QCoro::Task<> preloadServerFAQ();
    // The overlay when one exists; the last fetch within 30 minutes; else a fetch "since" the
    // cached TTL, falling back to the cache (and filling the local configuration).
    QCoro::Task<FaqConversationsConfigPtr> getServerFAQ();
    // The "action" of the first item with this intent (case ignored): the overlay's, then the
    // last loaded configuration's. A matching item without one ends the search.
    std::optional<Json> getServerAction(const QString &intent) const;
    // For the logs: "has_cache", "items_count", "last_fetch", "cache_valid", "version".
    Json getCacheStats() const;

    // The asset "assets/faq_conversations.json", parsed; none (logged) when it is missing or
    // does not parse.
    static FaqConversationsConfigPtr parseLocalAsset();

    FaqConversationsConfigPtr loadedConfig() const { return m_config; }

private:
    bool _isCacheValid() const;
    std::optional<qint64> _getLocalTimestamp() const;
    void _updateCache(const FaqConversationsConfig &config) const;
    void _mergeIntoAppStateFromServer(const FaqConversationsConfigPtr &config);
    FaqConversationsConfigPtr _loadFromLocalCache();
    FaqConversationsConfigPtr _loadFromLocalAsset();
    void _ensureAppStateFromLocalAssetIfNeeded();

    FaqConversationsConfigPtr m_config;
    // Memory only: after a start of the process the first call always asks the backend.
    std::optional<QDateTime> m_lastFetch;
};
