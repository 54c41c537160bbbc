#pragma once
// The legacy phrase rules the FAQ router falls back on when no keyword of any configuration
// matches: a key, phrases per language (in the order of LanguagePacks::supportedLangCodes) and a
// weight.

#include <QList>
#include <QString>
#include <QStringList>

struct FAQRule {
    QString key;
    QList<QStringList> phrases;
    double weight = 1.0;

    // 1 for a phrase found as whole words, else the best share of its longer words found as
    // whole words (× 0.8); times the weight, within 0..1. An index past the lists scores 0.
    double score(const QString &normalisedMessage, int languageIndex) const;
};

namespace FAQRules {

// In this order; the order breaks ties.
const QList<FAQRule> &rules();

} // namespace FAQRules
