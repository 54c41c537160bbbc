/*
 * Checks that Utils::parsePingOutput turns recorded ping output into a PingResult under the
 * matching pattern set. Each Case names a fixture file, a factory for the patterns and the
 * expected outcome. The parameterized suite runs all of them, and each run is named after its
 * file. Two further tests check which locales get the Portuguese patterns, and that text without
 * any reply or error event gives an empty optional.
 */
#include "core/reachability/reachability.h"

#include <QFile>
#include <cctype>
#include <string>
#include <gtest/gtest.h>

using Utils::PingError;
using Utils::PingPatterns;
using Utils::PingResult;

namespace {

// Reads the whole fixture as UTF-8 from the directory in ZELVO_PING_FIXTURES. A file that fails to
// open is a non-fatal failure naming it. The case then goes on with whatever readAll returns.
QString fixture(const char *name)
{
    QFile f(QStringLiteral(ZELVO_PING_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

// The ip, timeMs and ttl defaults are never compared for unanswered cases, so the time-out and
// unknown-host rows can leave them out.
struct Case {
    const char *file;
    // Called once per run, for example &PingPatterns::iputils, so each case builds its own pattern
    // set.
    PingPatterns (*patterns)();
    bool answered;
    PingError error;
    const char *ip = "";
    int timeMs = -1;
    int ttl = -1;
};

class PingOutput : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(PingOutput, FirstEventDecidesTheAnswer)
{
    const Case &c = GetParam();
    const auto result = Utils::parsePingOutput(fixture(c.file), c.patterns());
    // A fatal assert: it stops the run before the result is dereferenced when the parser found no
    // event.
    ASSERT_TRUE(result.has_value()) << c.file;
    EXPECT_EQ(result->answered(), c.answered) << c.file;
    EXPECT_EQ(result->error, c.error) << c.file;
    if (c.answered) {
        EXPECT_EQ(result->ip, QString::fromUtf8(c.ip));
        EXPECT_EQ(result->timeMs, c.timeMs);
        EXPECT_EQ(result->ttl, c.ttl);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recorded, PingOutput,
    ::testing::Values(
        Case{"iputils-reply.txt", &PingPatterns::iputils, true, PingError::None, "127.0.0.1", 0, 64},
        Case{"iputils-reply-name.txt", &PingPatterns::iputils, true, PingError::None, "localhost (127.0.0.1)", 0, 64},
        Case{"iputils-timeout.txt", &PingPatterns::iputils, false, PingError::RequestTimedOut},
        Case{"iputils-unknown-host.txt", &PingPatterns::iputils, false, PingError::UnknownHost},
        Case{"windows-en-reply.txt", &PingPatterns::windowsEnglish, true, PingError::None, "192.168.1.1", 4, 64},
        Case{"windows-en-reply-submillisecond.txt", &PingPatterns::windowsEnglish, true, PingError::None, "127.0.0.1", 1, 128},
        Case{"windows-en-timeout.txt", &PingPatterns::windowsEnglish, false, PingError::RequestTimedOut},
        Case{"windows-en-unknown-host.txt", &PingPatterns::windowsEnglish, false, PingError::UnknownHost},
        Case{"windows-pt-reply.txt", &PingPatterns::portuguese, true, PingError::None, "10.20.0.1", 12, 64},
        Case{"windows-pt-reply-submillisecond.txt", &PingPatterns::portuguese, true, PingError::None, "127.0.0.1", 1, 128},
        Case{"windows-pt-timeout.txt", &PingPatterns::portuguese, false, PingError::RequestTimedOut},
        Case{"windows-pt-host-unreachable.txt", &PingPatterns::portuguese, false, PingError::RequestTimedOut},
        Case{"windows-pt-unknown-host.txt", &PingPatterns::portuguese, false, PingError::UnknownHost}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // GoogleTest names may hold only letters, digits and underscores. So
        // "windows-en-reply-submillisecond.txt" is cut at its first '.' and its dashes become '_',
        // giving "windows_en_reply_submillisecond".
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(PingPatterns, PortugueseOnlyForPtLocales)
{
    const QString ptReply = fixture("windows-pt-reply.txt");
    // Both full Portuguese locales, Brazil and Portugal, must read the Portuguese reply as
    // answered.
    EXPECT_TRUE(Utils::parsePingOutput(ptReply, PingPatterns::forLocale("pt_BR"))->answered());
    EXPECT_TRUE(Utils::parsePingOutput(ptReply, PingPatterns::forLocale("pt_PT"))->answered());
    // Any other locale reads the tool's standard output; a Portuguese reply is no answer there.
    for (const char *locale : {"en_US", "C", "pt", "es_ES"}) {
        const auto r = Utils::parsePingOutput(ptReply, PingPatterns::forLocale(locale));
        // Passes whether the parse gives nothing or a result that is not an answer. A bare "pt"
        // counts as another locale here.
        EXPECT_FALSE(r && r->answered()) << locale;
    }
}

TEST(PingPatterns, OutputWithoutAnyEventGivesNothing)
{
    // Empty text and a header line alone both carry no event, so no result is given.
    EXPECT_FALSE(Utils::parsePingOutput("", PingPatterns::iputils()).has_value());
    EXPECT_FALSE(Utils::parsePingOutput("PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n",
                                        PingPatterns::iputils()).has_value());
    // The patterns are case-sensitive.
    EXPECT_FALSE(Utils::parsePingOutput("resposta de 1.2.3.4: bytes=32 tempo=3ms TTL=64",
                                        PingPatterns::portuguese()).has_value());
}
