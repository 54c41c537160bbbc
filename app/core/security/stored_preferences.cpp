/*
 * Reads and writes the app's individual preferences. The tab, VPN type, onboarding state, choices
 * and the recent regions list go to the preferences store as texts or booleans, while the full
 * name and device nicknames go to the secure store. Enums are stored by name. The current tab and
 * the full name are also cached in AppState, so repeat reads skip the file.
 */
#include "core/security/stored_preferences.h"

#include "core/state/app_state.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/crypto/encoding.h"
#include "core/base/scheduler.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStoredPreferences, "zelvo.preferences")

namespace Utils {

namespace {

const QString kCurrentTabKey = QStringLiteral("currentTabKey");
const QString kVpnTypeKey = QStringLiteral("vpnTypeKey");
const QString kOnboardingStateKey = QStringLiteral("avatarVpnOnboardingStateKey");
const QString kAvatarExperienceChoiceKey = QStringLiteral("avatarExperienceChoiceKey");
const QString kProtectionChoiceSkippedKey = QStringLiteral("protectionChoiceSkippedKey");
const QString kConnectedVideoSeenKey = QStringLiteral("connectedVideoSeenKey");
const QString kRecentVpnRegionsKey = QStringLiteral("recentVpnRegionsKey");
constexpr int kRecentRegionsKept = 3;

std::optional<QString> storedText(const QString &key)
{
    // Only a stored text counts; a boolean under the same key reads as none.
    const QVariant value = readFromUserDefaults(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

template <typename E>
bool saveEnum(const QString &key, E value)
{
    // Stores the enum's name as text, so what is read back depends on enumFromName matching that
    // name.
    return saveToUserDefaults(key, enumName(value));
}

} // namespace

bool saveTab(TabsEnum tab)
{
    AppState::currentTab = tab;
    return saveEnum(kCurrentTabKey, tab);
}

TabsEnum getCurrentTab()
{
    // TabsEnum::unknown marks a tab not yet loaded; the first call fills the cache from the file.
    if (AppState::currentTab != TabsEnum::unknown)
        return AppState::currentTab;
    AppState::currentTab = getStoredTab();
    return AppState::currentTab;
}

// vpn is the fallback given to enumFromName when no tab text is stored.
TabsEnum getStoredTab() { return enumFromName(storedText(kCurrentTabKey), TabsEnum::vpn); }

bool saveVpnType(VpnTypeEnum type) { return saveEnum(kVpnTypeKey, type); }

VpnTypeEnum getCurrentVpnType() { return enumFromName(storedText(kVpnTypeKey), VpnTypeEnum::zelvo); }

bool saveOnboardingState(OnboardingState state) { return saveEnum(kOnboardingStateKey, state); }

OnboardingState getCurrentOnboardingState()
{
    return enumFromName(storedText(kOnboardingStateKey), OnboardingState::firstTime);
}

bool saveAvatarExperienceChoice(const QString &choice) { return saveToUserDefaults(kAvatarExperienceChoiceKey, choice); }

std::optional<QString> getAvatarExperienceChoice()
{
    auto choice = storedText(kAvatarExperienceChoiceKey);
    // An empty stored text means no choice, the same as having no entry.
    if (!choice || choice->isEmpty())
        return std::nullopt;
    return choice;
}

bool clearAvatarExperienceChoice() { return zelvo::PreferencesStore::shared().remove(kAvatarExperienceChoiceKey); }

bool saveProtectionChoiceSkipped(bool skipped)
{
    // Kept as the text "true" or "false", not as a boolean, and read back that way below.
    return saveToUserDefaults(kProtectionChoiceSkippedKey, skipped ? QStringLiteral("true") : QStringLiteral("false"));
}

bool getProtectionChoiceSkipped()
{
    const QVariant value = readFromUserDefaults(kProtectionChoiceSkippedKey);
    if (!value.isValid())
        return false;
    // Case is ignored, so "TRUE" also counts; any other text is false.
    return value.toString().toLower() == QLatin1String("true");
}

bool connectedVideoSeen()
{
    const QVariant seen = readFromUserDefaults(kConnectedVideoSeenKey);
    return seen.typeId() == QMetaType::Bool && seen.toBool();
}

bool markConnectedVideoSeen()
{
    // The result says whether this call was the first to mark the video seen; a failed write is
    // only logged, so the next call returns true again.
    if (connectedVideoSeen())
        return false;
    if (!saveToUserDefaults(kConnectedVideoSeenKey, true))
        qCWarning(lcStoredPreferences) << "Storing that the connected video was seen failed";
    return true;
}

QList<Json> getRecentVpnRegions()
{
    const auto text = storedText(kRecentVpnRegionsKey);
    if (!text || text->isEmpty())
        return {};
    const Json list = zelvo::json::parse(text->toStdString());
    if (list.is_discarded() || !list.is_array())
        return {};
    QList<Json> regions;
    for (const auto &entry : list) {
        // One bad entry, either not an object or without an integer timestamp, drops the whole
        // list.
        if (!entry.is_object())
            return {};
        const auto timestamp = entry.find("timestamp");
        if (timestamp == entry.end() || !timestamp->is_number_integer())
            return {};
        regions.append(entry);
    }
    // Newest first; stable_sort keeps the stored order between equal timestamps.
    std::stable_sort(regions.begin(), regions.end(), [](const Json &a, const Json &b) {
        return a["timestamp"].get<qint64>() > b["timestamp"].get<qint64>();
    });
    return regions;
}

bool saveRecentVpnRegion(const QString &regionName)
{
    QList<Json> regions = getRecentVpnRegions();
    const std::string name = regionName.toStdString();
    // A region already in the list is dropped before it is put first with the current time.
    regions.removeIf([&](const Json &entry) {
        const auto it = entry.find("regionName");
        return it != entry.end() && *it == name;
    });
    regions.prepend(Json{{"regionName", name}, {"timestamp", zelvo::nowMsSinceEpoch()}});
    // Example: with [A, B, C] stored, saving D gives [D, A, B, C], which is cut to [D, A, B];
    // saving B instead gives [B, A, C].
    if (regions.size() > kRecentRegionsKept)
        regions.resize(kRecentRegionsKept);
    Json list = Json::array();
    for (const auto &entry : regions)
        list.push_back(entry);
    return saveToUserDefaults(kRecentVpnRegionsKey, QString::fromStdString(list.dump()));
}

// Stores an empty text rather than removing the key; getRecentVpnRegions() reads that as no
// regions.
bool clearRecentVpnRegions() { return saveToUserDefaults(kRecentVpnRegionsKey, QString()); }

std::optional<QString> getUserFullName()
{
    if (AppState::userFullNameCache)
        return AppState::userFullNameCache;
    auto name = getFromSecureStore(QStringLiteral("userFullNameKey"));
    // Only a found name is cached, so a missing name is looked up in the secure store on every
    // call.
    if (name)
        AppState::userFullNameCache = name;
    return name;
}

void loadUserDeviceNames()
{
    const auto stored = getFromSecureStore(QStringLiteral("deviceNamesKey"));
    if (!stored)
        return;
    // The nicknames are stored as base64 of the JSON text; a failed decode is treated like bad
    // JSON.
    const auto text = base64DecodeString(*stored);
    const Json object = text ? zelvo::json::parse(text->toStdString()) : Json(Json::value_t::discarded);
    if (object.is_discarded() || !object.is_object()) {
        qCWarning(lcStoredPreferences) << "The stored device nicknames cannot be read";
        return;
    }
    auto names = std::make_shared<DeviceNamesMap>();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One entry that is not a text (a null of an older writer) costs only itself.
        if (!it->is_string()) {
            qCWarning(lcStoredPreferences) << "A stored device nickname that is not a text is skipped";
            continue;
        }
        names->insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    // If every entry was skipped, the current map is kept; a stored {} still replaces it with an
    // empty map.
    if (names->isEmpty() && !object.empty()) {
        qCWarning(lcStoredPreferences) << "The stored device nicknames cannot be read";
        return;
    }
    AppState::userSavedDeviceNamesMap = names;
}

bool saveUserDeviceNames()
{
    const auto &names = AppState::userSavedDeviceNamesMap;
    // An absent or empty map is not stored: false is returned and the stored nicknames stay as
    // they were.
    if (!names || names->isEmpty())
        return false;
    Json object = Json::object();
    for (const auto &[id, nickname] : *names)
        object[id.toStdString()] = nickname.toStdString();
    if (saveToSecureStore(QStringLiteral("deviceNamesKey"), base64EncodeString(QString::fromStdString(object.dump()))))
        return true;
    qCWarning(lcStoredPreferences) << "Storing the device nicknames failed";
    return false;
}

} // namespace Utils
