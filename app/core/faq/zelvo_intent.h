#pragma once
// What the assistant's intent detection finds in a message.

#include "models/json.h"

#include <QString>

#include <optional>

enum class ZelvoIntent {
    addDevice,
    addHub,
    connectVPN,
    chooseVpnCountry,
    createTrenvikKey,
    importProfile,
    exportProfile,
    switchUIMode,
    secureNetwork,
    safety,
    encryption,
    latencyTest,
    quillonHub,
    deviceLimit,
    unknown,
};

// The name by which items are found for an intent ("connectVpn" for connectVPN); every
// comparison with an item's intent ignores case.
QString intentName(ZelvoIntent intent);

struct IntentResult {
    ZelvoIntent intent = ZelvoIntent::unknown;
    // 1 for a match, 0 for unknown.
    double confidence = 0.0;
    // Always empty.
    Json extracted = Json::object();
    // The key of the item whose keyword or chip matched, so its own answer is given even when
    // its intent names no known intent.
    std::optional<QString> faqKey;
};

struct FAQResult {
    std::optional<QString> key;
    double score = 0.0;
};
