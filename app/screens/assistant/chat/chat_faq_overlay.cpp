// The chat's server FAQ overlay, built from the local configuration until a fetch replaces it:
// every local item under its own key, under its snake-case form, and under keys derived from
// each of its chips and keywords, so that a lookup by any of them finds the item.
#include "avatar_chat_screen.h"

#include "core/faq/faq_configs.h"
#include "core/faq/nlu_utils.h"
#include "core/faq/server_faq_manager.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcChatOverlay, "zelvo.assistant.chat.overlay")

namespace {

// Turns spaces into underscores so that a normalised phrase becomes a key fragment: "how to reset"
// gives "how_to_reset".
QString underscored(QString text) { return text.replace(QLatin1Char(' '), QLatin1Char('_')); }

} // namespace

void AvatarChatScreen::setupServerFromLocalConfig()
{
    // The parsed local configuration is kept even when the overlay already exists. A parse failure
    // leaves both unset, so a later call tries again.
    if (!localFaqConfig) {
        FaqConversationsConfigPtr parsed = ServerFAQManager::parseLocalAsset();
        if (!parsed) {
            qCWarning(lcChatOverlay) << "no local FAQ configuration; no overlay built";
            return;
        }
        localFaqConfig = parsed;
    }
    // The overlay is built only once; every later call returns here.
    if (serverFaqOverlay)
        return;
    try {
        OrderedMap<FaqItemPtr> items;
        // Each item goes under its own key, then under its chip and keyword keys, and under its
        // snake-case key when that differs.
        for (const auto &[key, item] : localFaqConfig->items) {
            items.insert(key, item);
            ensureChipsAsKeywords(key, item, items);
            const QString snake = camelToSnake(key);
            if (snake != key)
                items.insert(snake, item);
        }
        auto overlay = std::make_shared<FaqConversationsConfig>();
        overlay->version = QStringLiteral("v1.0.0");
        // 86400 seconds is one day.
        overlay->ttlSeconds = 86400;
        overlay->items = std::move(items);
        qCDebug(lcChatOverlay) << "overlay built with" << overlay->items.size() << "keys";
        serverFaqOverlay = overlay;
    } catch (const std::exception &e) {
        // After a failure the overlay stays unset, so the next call builds it again.
        qCWarning(lcChatOverlay) << "building the overlay failed:" << e.what();
    }
}

void AvatarChatScreen::ensureChipsAsKeywords(const QString &key, const FaqItemPtr &item, OrderedMap<FaqItemPtr> &map)
{
    if (!item)
        return;
    for (const auto &[language, chips] : item->response.chips)
        for (const QString &chip : chips) {
            const QString normalised = NLUUtils::normalize(chip);
            // A chip that normalises to nothing gives no keys.
            if (normalised.isEmpty())
                continue;
            for (const QString &variation : generateChipKeyVariations(key, normalised))
                map.insert(variation, item);
            map.insert(underscored(normalised), item);
        }
    for (const auto &[language, keywords] : item->keywords)
        for (const QString &keyword : keywords) {
            const QString normalised = NLUUtils::normalize(keyword);
            if (!normalised.isEmpty())
                map.insert(underscored(normalised), item);
        }
}

QStringList AvatarChatScreen::generateChipKeyVariations(const QString &key, const QString &normalisedChip)
{
    const QString chip = underscored(normalisedChip);
    QStringList variations;
    const auto add = [&variations](const QString &variation) {
        for (const QString &text : {variation, camelToSnake(variation)})
            if (!variations.contains(text))
                variations << text;
    };
    // Example: key resetDevice and chip how_to_reset give resetDevice_chip_how_to_reset and
    // reset_device_chip_how_to_reset, the same pair for _ and _v1_, and, because the key holds
    // Device, the two _desktop_tv_ forms in both spellings: ten keys.
    add(key + QStringLiteral("_chip_") + chip);
    add(key + QStringLiteral("_") + chip);
    add(key + QStringLiteral("_v1_") + chip);
    if (key.contains(QStringLiteral("Device")) || key.contains(QStringLiteral("device"))) {
        add(key + QStringLiteral("_desktop_tv_") + chip);
        add(key + QStringLiteral("_desktop_tv_v1_") + chip);
    }
    return variations;
}

QString AvatarChatScreen::camelToSnake(const QString &text)
{
    // A split happens only where a lowercase letter or digit is followed by a capital, and the
    // whole result is then lowercased: faqVPNSetup becomes faq_vpnsetup.
    static const QRegularExpression boundary(QStringLiteral("([a-z0-9])([A-Z])"));
    QString snake = text;
    snake.replace(boundary, QStringLiteral("\\1_\\2"));
    return snake.toLower();
}
