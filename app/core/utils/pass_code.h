#pragma once
// The join-pass code in what a user typed or pasted: a pass link of the service's web domain or
// a bare code.

#include <QString>
#include <optional>

namespace PassCode {

// The last path segment of a pass link of the web domain, or the text itself when it is a bare
// code (neither "://" nor "/" in it); none otherwise.
std::optional<QString> fromText(const QString &text);

} // namespace PassCode
