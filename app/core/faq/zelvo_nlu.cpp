/*
 * Finds an intent by comparing the normalised message with every keyword and chip of each item,
 * locale by locale, first in the overlay and then in localFaqConfig; the first exact match
 * decides. The matched item's intent text becomes a ZelvoIntent through a fixed table, and its key
 * travels in the result so ZelvoResponder can answer from that item. suggestReplies walks the same
 * two configurations for chips by intent name. Besides the manager reference, it holds no state of
 * its own.
 */
#include "core/faq/zelvo_nlu.h"

#include "core/faq/faq_configs.h"
#include "core/faq/nlu_utils.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZelvoNlu, "zelvo.faq.nlu")

ZelvoNLU &ZelvoNLU::shared()
{
    static ZelvoNLU _instance(ServerFAQManager::shared());
    return _instance;
}

QCoro::Task<> ZelvoNLU::preloadServerRules() { co_await m_manager.preloadServerFAQ(); }

QCoro::Task<IntentResult> ZelvoNLU::detectWithServer(QString message, QString languageHint)
{
    try {
        // Runs on every call: it reloads m_config from the box store and fills localFaqConfig if
        // that is still empty, so detect below can use a local configuration before any fetch.
        co_await m_manager.initialize();
    } catch (const std::exception &e) {
        qCDebug(lcZelvoNlu) << "FAQ initialisation failed:" << e.what();
    }
    co_return detect(message, languageHint);
}

IntentResult ZelvoNLU::detect(const QString &message, const QString &languageHint) const
{
    const QString normalised = NLUUtils::normalize(message);
    const QStringList codes = _orderedLocales(languageHint);
    // The whole overlay is searched, in every locale, before the local configuration: an overlay
    // match in a later locale beats a local match in the first.
    if (serverFaqOverlay)
        if (auto found = _findExactMatch(normalised, codes, *serverFaqOverlay, "server overlay"))
            return *found;
    if (localFaqConfig)
        if (auto found = _findExactMatch(normalised, codes, *localFaqConfig, "local"))
            return *found;
    return IntentResult{};
}

QStringList ZelvoNLU::_orderedLocales(const QString &languageHint) { return LanguagePacks::orderedFrom(languageHint); }

std::optional<IntentResult> ZelvoNLU::_findExactMatch(const QString &normalisedMessage, const QStringList &codes,
                                                      const FaqConversationsConfig &config, const char *label) const
{
    // The search goes by locale, then by item in the configuration's order, then keywords before
    // chips; the first equal text returns.
    for (const QString &code : codes)
        for (const auto &[key, item] : config.items)
            for (const FaqTextLists *lists : {&item->keywords, &item->response.chips}) {
                const QStringList *texts = FaqItem::forLanguageOrEnglish(*lists, code);
                if (!texts)
                    continue;
                for (const QString &text : *texts)
                    if (NLUUtils::normalize(text) == normalisedMessage) {
                        qCDebug(lcZelvoNlu) << label << "match" << key << "intent" << item->response.intent;
                        // An intent name absent from the table gives unknown, but faqKey still
                        // names the matched item.
                        return IntentResult{_stringToZelvoIntent(item->response.intent), 1.0, Json::object(), key};
                    }
            }
    return std::nullopt;
}

ZelvoIntent ZelvoNLU::_stringToZelvoIntent(const QString &name)
{
    static const QHash<QString, ZelvoIntent> names = {
        {"add_device", ZelvoIntent::addDevice},
        {"adddevice", ZelvoIntent::addDevice},
        {"add_hub", ZelvoIntent::addHub},
        {"addhub", ZelvoIntent::addHub},
        {"connect_vpn", ZelvoIntent::connectVPN},
        {"connectvpn", ZelvoIntent::connectVPN},
        {"choose_vpn_country", ZelvoIntent::chooseVpnCountry},
        {"choosevpncountry", ZelvoIntent::chooseVpnCountry},
        {"create_trenvik_key", ZelvoIntent::createTrenvikKey},
        {"createtrenvikkey", ZelvoIntent::createTrenvikKey},
        {"create_trennvik_key", ZelvoIntent::createTrenvikKey},
        {"createtrennvikkey", ZelvoIntent::createTrenvikKey},
        {"import_profile", ZelvoIntent::importProfile},
        {"importprofile", ZelvoIntent::importProfile},
        {"export_profile", ZelvoIntent::exportProfile},
        {"exportprofile", ZelvoIntent::exportProfile},
        {"switch_ui_mode", ZelvoIntent::switchUIMode},
        {"switchuimode", ZelvoIntent::switchUIMode},
        {"secure_network", ZelvoIntent::secureNetwork},
        {"securenetwork", ZelvoIntent::secureNetwork},
        {"safety", ZelvoIntent::safety},
        {"is_it_safe", ZelvoIntent::safety},
        {"isitsafe", ZelvoIntent::safety},
        {"encryption", ZelvoIntent::encryption},
        {"how_encryption_works", ZelvoIntent::encryption},
        {"howencryptionworks", ZelvoIntent::encryption},
        {"latency_test", ZelvoIntent::latencyTest},
        {"latencytest", ZelvoIntent::latencyTest},
        {"quillon_hub", ZelvoIntent::quillonHub},
        {"quillonhub", ZelvoIntent::quillonHub},
        {"device_limit", ZelvoIntent::deviceLimit},
        {"devicelimit", ZelvoIntent::deviceLimit},
    };
    // The name is lowercased before the lookup, so "Connect_VPN" and "connectVpn" both reach
    // connectVPN; any other name gives unknown.
    return names.value(name.toLower(), ZelvoIntent::unknown);
}

QStringList ZelvoNLU::suggestReplies(const IntentResult &result, const QString &languageCode) const
{
    // For example, connectVPN becomes "connectvpn", which matches an item intent "connectVpn" or
    // "CONNECTVPN" but not "connect_vpn".
    const QString name = intentName(result.intent).toLower();
    for (const auto &[config, label] : {std::pair{serverFaqOverlay, "server overlay"}, std::pair{localFaqConfig, "local"}})
        if (config) {
            QStringList chips = _findChipsForIntent(name, languageCode, *config, label);
            // An empty list from the overlay, including one from a matching item without chips,
            // moves the search on to the local configuration.
            if (!chips.isEmpty())
                return chips;
        }
    return {};
}

QStringList ZelvoNLU::_findChipsForIntent(const QString &lowerCaseIntent, const QString &languageCode,
                                          const FaqConversationsConfig &config, const char *label) const
{
    for (const auto &[key, item] : config.items)
        if (item->response.intent.toLower() == lowerCaseIntent) {
            const QStringList *chips = FaqItem::forLanguageOrEnglish(item->response.chips, languageCode);
            qCDebug(lcZelvoNlu) << label << "chips of" << key << (chips ? chips->size() : 0);
            return chips ? *chips : QStringList();
        }
    return {};
}

std::optional<Json> ZelvoNLU::getServerAction(ZelvoIntent intent) const
{
    return m_manager.getServerAction(intentName(intent));
}
