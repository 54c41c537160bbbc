/*
 * Maps each ZelvoIntent to the name that items are looked up by; ZelvoNLU, ZelvoResponder and the
 * manager pass it to item searches.
 */
#include "core/faq/zelvo_intent.h"

QString intentName(ZelvoIntent intent)
{
    switch (intent) {
    case ZelvoIntent::addDevice: return QStringLiteral("addDevice");
    case ZelvoIntent::addHub: return QStringLiteral("addHub");
    // Lower camel case, not the enumerator's spelling: connectVPN gives "connectVpn", and
    // switchUIMode below gives "switchUiMode".
    case ZelvoIntent::connectVPN: return QStringLiteral("connectVpn");
    case ZelvoIntent::chooseVpnCountry: return QStringLiteral("chooseVpnCountry");
    case ZelvoIntent::createTrenvikKey: return QStringLiteral("createTrenvikKey");
    case ZelvoIntent::importProfile: return QStringLiteral("importProfile");
    case ZelvoIntent::exportProfile: return QStringLiteral("exportProfile");
    case ZelvoIntent::switchUIMode: return QStringLiteral("switchUiMode");
    case ZelvoIntent::secureNetwork: return QStringLiteral("secureNetwork");
    case ZelvoIntent::safety: return QStringLiteral("safety");
    case ZelvoIntent::encryption: return QStringLiteral("encryption");
    case ZelvoIntent::latencyTest: return QStringLiteral("latencyTest");
    case ZelvoIntent::quillonHub: return QStringLiteral("quillonHub");
    case ZelvoIntent::deviceLimit: return QStringLiteral("deviceLimit");
    // unknown, and any value outside the listed enumerators, falls through to the name "unknown".
    case ZelvoIntent::unknown: break;
    }
    return QStringLiteral("unknown");
}
