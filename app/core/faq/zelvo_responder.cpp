/*
 * Turns a key from FAQRouter or a detected intent into answer text. Each lookup reads the global
 * overlay first and localFaqConfig second. An item's text is chosen by language with English as
 * the fallback, and a miss gives a fixed apology per language. Key lookup loosens step by step:
 * the exact key, its legacy alias, the overlay key sharing most search terms, and then generated
 * spellings in the local configuration. Every public answer passes through withClosing.
 */
#include "core/faq/zelvo_responder.h"

#include "core/faq/faq_configs.h"
#include "core/utils/translations.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString withClosing(const QString &answer)
{
    return answer + QStringLiteral("\n\n") + Utils::getString(QStringLiteral("zelvo_always_here_closure"));
}

// The overlay's key that shares most search terms with `alias`; the earliest of equal keys wins.
FaqItemPtr closestOverlayItem(const FaqConversationsConfig &overlay, const QString &alias)
{
    const QStringList wanted = ZelvoResponder::_extractSearchTerms(alias);
    int bestScore = 0;
    FaqItemPtr best;
    for (const auto &[key, item] : overlay.items) {
        const QStringList terms = ZelvoResponder::_extractSearchTerms(key);
        int score = 0;
        // Scoring example: the alias "add_device_guide" gives the terms add, device and guide. The
        // key "add_device" scores 3 + 3 = 6 for two exact terms, while "devices_list" scores 1
        // because "device" is only a substring of "devices". Terms under 3 letters, such as "tv",
        // score nothing.
        for (const QString &w : wanted) {
            if (w.size() < 3)
                continue;
            if (terms.contains(w))
                score += 3;
            else if (std::any_of(terms.begin(), terms.end(),
                                 [&](const QString &t) { return t.contains(w) || w.contains(t); }))
                score += 1;
        }
        // The comparison is strictly greater, so a key scoring 0 is never chosen, the result is
        // null when no term is shared, and the first key with the top score stays.
        if (score > bestScore) {
            bestScore = score;
            best = item;
        }
    }
    return best;
}

} // namespace

ZelvoResponder &ZelvoResponder::shared()
{
    static ZelvoResponder _instance;
    return _instance;
}

QString ZelvoResponder::faq(const QString &key, const QString &languageCode) const
{
    return withClosing(_textFromItem(_findFaqItemByKey(key), languageCode).value_or(_fallbackUnknown(languageCode)));
}

QString ZelvoResponder::respond(const IntentResult &result, const QString &languageCode) const
{
    // The first configuration that holds the key decides: if that item has no text in the language
    // or in English, the local copy is skipped and the intent's first item answers.
    if (result.faqKey)
        for (const FaqConversationsConfigPtr &config : {serverFaqOverlay, localFaqConfig})
            if (config)
                if (const FaqItemPtr item = config->item(*result.faqKey)) {
                    if (const auto text = _textFromItem(item, languageCode))
                        return withClosing(*text);
                    break;
                }
    return withClosing(_getIntentResponse(result.intent, languageCode));
}

QString ZelvoResponder::_getIntentResponse(ZelvoIntent intent, const QString &languageCode) const
{
    return _textFromItem(_findItemByIntent(intent), languageCode).value_or(_fallbackUnknown(languageCode));
}

FaqItemPtr ZelvoResponder::_findItemByIntent(ZelvoIntent intent) const
{
    const QString name = intentName(intent);
    for (const FaqConversationsConfigPtr &config : {serverFaqOverlay, localFaqConfig})
        if (config)
            if (FaqItemPtr item = config->firstWithIntent(name))
                return item;
    return nullptr;
}

FaqItemPtr ZelvoResponder::_findFaqItemByKey(const QString &key) const
{
    for (const FaqConversationsConfigPtr &config : {serverFaqOverlay, localFaqConfig})
        if (config)
            if (FaqItemPtr item = config->item(key))
                return item;
    // Reached only when neither configuration holds the key itself; for example, "is_zelvo_safe"
    // becomes "isItSafe".
    const QString alias = _aliasFaqKey(key);
    // The alias and closest-key steps run only on an overlay with items; any overlay item sharing
    // one term of 3 or more letters is taken before the local variations.
    if (serverFaqOverlay && !serverFaqOverlay->items.isEmpty()) {
        if (FaqItemPtr item = serverFaqOverlay->item(alias))
            return item;
        if (FaqItemPtr item = closestOverlayItem(*serverFaqOverlay, alias))
            return item;
    }
    if (localFaqConfig) {
        // The key itself is tried again here, then the alias, then each variation of the alias, in
        // that order.
        QStringList tries = {key, alias};
        tries += _generateKeyVariations(alias);
        for (const QString &candidate : tries)
            if (FaqItemPtr item = localFaqConfig->item(candidate))
                return item;
    }
    return nullptr;
}

QString ZelvoResponder::_aliasFaqKey(const QString &key)
{
    static const QHash<QString, QString> aliases = {
        {"what_is_zelvo", "whatIsZelvo"}, {"is_zelvo_safe", "isItSafe"}, {"why_better", "whyBetter"},
        {"how_connect", "howConnect"},    {"add_devices", "addDeviceDesktopTv"}, {"share_family", "shareFamily"},
        {"session_end", "sessionEnd"},    {"smart_tv", "smartTv"},       {"public_wifi", "publicWifi"},
        {"non_technical", "nonTechnical"},
    };
    return aliases.value(key, key);
}

QStringList ZelvoResponder::_extractSearchTerms(const QString &text)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    // Lowercased first, then anything outside a-z and 0-9 becomes a space: "public_wifi" gives
    // public and wifi, "smartTv" gives the single term smarttv, and non-ASCII letters act as
    // separators.
    return text.toLower().replace(other, QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString ZelvoResponder::_snakeToCamel(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('_'));
    // split always yields at least one piece, so first() has an element; that piece keeps its case
    // and empty pieces vanish, so "add__tv" gives "addTv".
    QString out = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out += pieces[i].isEmpty() ? QString() : pieces[i].left(1).toUpper() + pieces[i].mid(1);
    return out;
}

QStringList ZelvoResponder::_generateKeyVariations(const QString &key)
{
    QStringList out;
    const auto add = [&out](const QString &v) {
        if (!out.contains(v))
            out << v;
    };
    const QString snake = QString(key).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString spaced = QString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
    // Example: "smart_tv" yields smart_tv, smartTv and "smart tv" once each after duplicates are
    // dropped, then each of them with _v1, _v2 and _v3, for twelve candidates.
    const QStringList base = {key, _snakeToCamel(key), snake, spaced, _snakeToCamel(snake), _snakeToCamel(spaced)};
    for (const QString &v : base)
        add(v);
    for (const char *suffix : {"_v1", "_v2", "_v3"})
        for (const QString &v : base)
            add(v + QLatin1String(suffix));
    // This check is case-sensitive on the raw key, so "addDevice" qualifies but "AddDevice" does
    // not; "add_device" adds, among others, "add_device_desktop_tv" and "addDeviceDesktopTv".
    if (key.contains(QLatin1String("device")) || key.contains(QLatin1String("add"))) {
        const QString camel = _snakeToCamel(key);
        for (const QString &v : {key + "_desktop_tv", key + "_desktop_tv_v1", snake + "_desktop_tv",
                                 snake + "_desktop_tv_v1", camel + "DesktopTv", camel + "DesktopTvV1"})
            add(v);
    }
    return out;
}

std::optional<QString> ZelvoResponder::_textFromItem(const FaqItemPtr &item, const QString &languageCode)
{
    if (!item)
        return std::nullopt;
    // The exact language code comes first, then "en"; the result is none when neither exists,
    // which callers turn into the apology.
    if (const QString *text = item->response.text.find(languageCode))
        return *text;
    if (const QString *text = item->response.text.find(QStringLiteral("en")))
        return *text;
    return std::nullopt;
}

QString ZelvoResponder::_fallbackUnknown(const QString &languageCode)
{
    static const QHash<QString, QString> texts = {
        {"pt", "Desculpe, não entendi completamente. Posso ajudar com o Zelvo VPN, adicionar dispositivos, criar "
               "chaves Trenvik ou explicar como o Zelvo protege sua privacidade."},
        {"es", "Lo siento, no entendí completamente. Puedo ayudarte con Zelvo VPN, agregar dispositivos, crear "
               "claves Trenvik o explicar cómo Zelvo protege tu privacidad."},
        {"hi", "क्षमा करें, मैं पूरी तरह से नहीं समझा। मैं Zelvo VPN, डिवाइस जोड़ने, Trenvik कुंजी बनाने या यह समझाने में "
               "मदद कर सकता हूं कि Zelvo आपकी गोपनीयता की रक्षा कैसे करता है।"},
        {"vi", "Xin lỗi, tôi không hiểu hoàn toàn. Tôi có thể giúp với Zelvo VPN, thêm thiết bị, tạo khóa Trenvik "
               "hoặc giải thích cách Zelvo bảo vệ quyền riêng tư của bạn."},
        {"tr", "Üzgünüm, tam olarak anlayamadım. Zelvo VPN, cihaz ekleme, Trenvik anahtarı oluşturma veya "
               "Zelvo'un gizliliğinizi nasıl koruduğunu açıklama konusunda yardımcı olabilirim."},
        {"ru", "Извините, я не совсем понял. Я могу помочь с Zelvo VPN, добавлением устройств, созданием ключей "
               "Trenvik или объяснить, как Zelvo защищает вашу конфиденциальность."},
    };
    // Looked up by exact code, so a code outside the six listed, such as "pt-BR" or "en", gets the
    // English text.
    return texts.value(languageCode,
                       QStringLiteral("Sorry, I didn't fully understand. I can help with Zelvo VPN, adding devices, "
                                      "creating Trenvik keys, or explaining how Zelvo protects your privacy."));
}
