/*
 * Checks how clock times and dates are formatted for a chosen locale name. Each case overrides the
 * system locale and formats two fixed local wall-clock stamps. Known languages use their own short
 * forms; a region without its own data uses its language's forms; unknown languages and "C" use
 * fixed 24-hour and ISO-style forms. The override is cleared at the end so later tests see the
 * real locale.
 */
#include "core/utils/time_format.h"
#include "core/utils/translations.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A local wall-clock time, as a time stamp.
qint64 localStamp(int year, int month, int day, int hour, int minute, int second)
{
    // Building the stamp from local time makes the expected clock texts hold whatever time zone
    // the test runs in.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace

TEST(TimeFormat, ClockTimeAndDateInTheLocaleOrTheFixedFallback)
{
    const qint64 afternoon = localStamp(2024, 5, 1, 13, 5, 7);
    const qint64 morning = localStamp(2024, 12, 24, 9, 3, 0);
    struct Case {
        const char *locale;
        qint64 stamp;
        QString time;
        QString date;
    };
    // The afternoon stamp, 13:05:07, separates 12-hour from 24-hour forms; the December morning
    // separates day-first from month-first dates.
    const Case cases[] = {
        {"en_US", afternoon, QStringLiteral("1:05 PM"), QStringLiteral("5/1/2024")},
        {"", afternoon, QStringLiteral("1:05 PM"), QStringLiteral("5/1/2024")},
        {"pt_BR", afternoon, QStringLiteral("13:05"), QStringLiteral("01/05/2024")},
        {"ru_RU", morning, QStringLiteral("09:03"), QStringLiteral("24.12.2024")},
        {"de_DE", morning, QStringLiteral("09:03"), QStringLiteral("24.12.2024")},
        // A region without data of its own takes its language's.
        {"en_XX", afternoon, QStringLiteral("1:05 PM"), QStringLiteral("5/1/2024")},
        // Unknown languages get the fixed forms.
        {"xx_YY", morning, QStringLiteral("9:03:00"), QStringLiteral("2024-12-24")},
        {"C", afternoon, QStringLiteral("13:05:07"), QStringLiteral("2024-05-01")},
    };
    for (const auto &c : cases) {
        // An empty locale name formats the same way as en_US, as its case shows.
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        EXPECT_EQ(Utils::getTimeFromUnixTimeHourFormat(c.stamp), c.time) << c.locale;
        EXPECT_EQ(Utils::getLocalTimeFromUnix(c.stamp), c.date) << c.locale;
    }
    // nullopt removes the override, so later tests see the system locale again.
    Utils::overrideSystemLocaleName(std::nullopt);
}
