// Reading the help videos' SRT subtitles, and the cues our subtitle files hold.
#include "core/utils/translations.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/help_video/subtitles.h"
#include "shell/assets.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(Subtitles, DurationsInTheirOneFormWithBlanksAllowed)
{
    // Hours, minutes, seconds and milliseconds are all required: 00:01:02,500 is 62 x 1000 + 500 =
    // 62500 ms. Spaces around the parts and a trailing carriage return are allowed, but a dot for
    // the comma, a missing part, a letter, a minus sign or an empty text give no value.
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"00:01:02,500", 62500},
        {"01:00:00,000", 3600000},
        {" 00:00:04,000\r", 4000},
        {"00 : 00 : 01 , 250", 1250},
        {"00:01:02", std::nullopt},  // no milliseconds
        {"00:01,500", std::nullopt}, // no minutes
        {"00:xx:02,500", std::nullopt},
        {"00:01:02.500", std::nullopt},
        {"-1:00:02,500", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(Subtitles::parseDuration(QString::fromUtf8(text)), expected) << text;
}

TEST(Subtitles, CuesKeepTheirFirstTextLineAndSkipWhatIsBroken)
{
    // Three cues: the first keeps only its first text line, the second has an unreadable end time
    // and is dropped, and the third's text is trimmed.
    const QString file = QStringLiteral(
        "1\n00:01:02,500 --> 00:01:04,000\nFirst line\nsecond line, not shown\n\n"
        "2\n00:01:05,000 --> 00:xx:06,000\nInvalid end, left out\n\n"
        "3\n00:01:07,000 --> 00:01:08,000\n  Read after it  \n");
    const QList<Subtitle> expected = {{62500, 64000, QStringLiteral("First line")},
                                      {67000, 68000, QStringLiteral("Read after it")}};
    EXPECT_EQ(Subtitles::parse(file), expected);

    // Windows line ends give the same cues.
    QString crlf = file;
    // Every line feed becomes a carriage return and line feed.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(Subtitles::parse(crlf), expected);

    // A time line without its end, or as the last line, ends the reading with what was found.
    EXPECT_EQ(Subtitles::parse(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 -->00:00:04,000\nTwo\n")),
              (QList<Subtitle>{{1000, 2000, QStringLiteral("One")}}));
    // Here the second time line is the file's last line, with no text after it, so only the first
    // cue is read.
    EXPECT_EQ(Subtitles::parse(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000")),
              (QList<Subtitle>{{1000, 2000, QStringLiteral("One")}}));
}

TEST(Subtitles, TheCueShownIncludesItsEndAndNothingBetweenCues)
{
    // Both ends of a cue are included: 62500 and 64000 show A, while 64001, in the gap before B at
    // 65000, and 70000, after the last cue, show nothing.
    const QList<Subtitle> cues = {{62500, 64000, QStringLiteral("A")}, {65000, 66000, QStringLiteral("B")}};
    const std::pair<qint64, const char *> cases[] = {
        {62499, ""}, {62500, "A"}, {64000, "A"}, {64001, ""}, {65500, "B"}, {70000, ""}};
    for (const auto &[position, text] : cases)
        EXPECT_EQ(Subtitles::textAt(cues, position), QString::fromUtf8(text)) << position;
}

TEST(Subtitles, TheLocaleChoosesItsFolder)
{
    // The language part chooses the folder whatever its case (PT_pt gives pt), a language with no
    // folder such as de falls back to en, and so does an empty locale.
    const std::pair<const char *, const char *> cases[] = {
        {"pt_BR", "pt"}, {"PT_pt", "pt"}, {"es_MX", "es"}, {"hi_IN", "hi"}, {"vi", "vi"},
        {"tr_TR", "tr"}, {"ru_RU", "ru"}, {"de_DE", "en"}, {"en_US", "en"}, {"", "en"}};
    for (const auto &[locale, folder] : cases)
        EXPECT_EQ(Subtitles::localeFolder(QString::fromLatin1(locale)), QLatin1String(folder)) << locale;
}

TEST(Subtitles, EveryVideoHasItsCuesInEveryLanguageFolder)
{
    // Reads the real assets in the source tree.
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    QStringList videos;
    for (const auto type : {PromoVideoType::different, PromoVideoType::zelvodetails, PromoVideoType::connected})
        videos << PromoVideoPlayer::videosOf(type);
    // In every supported locale, each video file must exist and its subtitle file there must hold
    // at least two cues, each ending after it starts.
    for (const char *locale : {"en_US", "pt_BR", "es_ES", "hi_IN", "vi_VN", "tr_TR", "ru_RU"}) {
        Utils::overrideSystemLocaleName(QString::fromLatin1(locale));
        for (const QString &video : videos) {
            EXPECT_TRUE(QFileInfo::exists(Assets::path(video))) << video.toStdString();
            const QList<Subtitle> cues = Subtitles::load(PromoVideoPlayer::subtitleFileOf(video));
            EXPECT_GE(cues.size(), 2) << locale << " " << video.toStdString();
            for (const Subtitle &cue : cues)
                EXPECT_LT(cue.startMs, cue.endMs) << locale << " " << video.toStdString();
        }
    }
    // Clears the locale override so later tests see the system locale again.
    Utils::overrideSystemLocaleName(std::nullopt);
}

} // namespace
