#pragma once
// Channel values as Qt values and back, for application code that works with QVariant.

#include "engine/encodable_value.h"

#include <QVariant>

namespace engine {

// Maps whose keys are all texts become QVariantMap; other maps become a QVariantList of
// [key, value] pairs. Typed lists become QList<qint32/qint64/float/double>, large integers
// their hexadecimal text.
QVariant toQVariant(const EncodableValue &value);
// Integers that fit in 32 bits become 32-bit integers; QVariantMap and QVariantHash become maps
// with text keys. A value of a kind the codec has no place for becomes null.
EncodableValue fromQVariant(const QVariant &value);

QString toQString(const std::string &utf8);
std::string toUtf8(const QString &text);

} // namespace engine
