#pragma once
// Local clock times and dates of time stamps (milliseconds since 1970) in the system locale.

#include <QString>

namespace Utils {

// Hour and minutes in the locale's 12- or 24-hour form ("1:05 PM" in en_US); "13:05:07" when
// the locale has no data.
QString getTimeFromUnixTimeHourFormat(qint64 milliseconds);
// The locale's numeric date ("5/1/2024" in en_US); "2024-05-01" when the locale has no data.
QString getLocalTimeFromUnix(qint64 milliseconds);

} // namespace Utils
