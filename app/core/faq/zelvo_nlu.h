#pragma once
// Intent detection: an exact match of the whole message against an item's keywords or chips, in
// the server overlay first and the local configuration second; the item's intent name becomes a
// ZelvoIntent. Also the suggestion chips and the server action of an intent.

#include "models/faq_conversations_config.h"
#include "core/faq/server_faq_manager.h"
#include "core/faq/zelvo_intent.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class ZelvoNLU {
public:
    static ZelvoNLU &shared();
    explicit ZelvoNLU(ServerFAQManager &manager) : m_manager(manager) {}

    // Starts the background fetch of the server FAQ; returns at once.
    QCoro::Task<> preloadServerRules();
    // The manager's initialize (its failures ignored), then detect.
    QCoro::Task<IntentResult> detectWithServer(QString message, QString languageHint);
    IntentResult detect(const QString &message, const QString &languageHint) const;

    static QStringList _orderedLocales(const QString &languageHint);
    std::optional<IntentResult> _findExactMatch(const QString &normalisedMessage, const QStringList &codes,
                                                const FaqConversationsConfig &config, const char *label) const;
    static ZelvoIntent _stringToZelvoIntent(const QString &name);

    // The chips of the first item with the result's intent, overlay first; empty when none.
    QStringList suggestReplies(const IntentResult &result, const QString &languageCode) const;
    // Only the first item with the intent is looked at, even when it has no chips.
    QStringList _findChipsForIntent(const QString &lowerCaseIntent, const QString &languageCode,
                                    const FaqConversationsConfig &config, const char *label) const;
    std::optional<Json> getServerAction(ZelvoIntent intent) const;

private:
    ServerFAQManager &m_manager;
};
