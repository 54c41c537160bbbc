// libFuzzer target for the ping output parser: any output, in every language's patterns, gives
// one event or none without failing.
#include "core/reachability/reachability.h"

#include <QString>

#include <cstdlib>

using namespace Utils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const PingPatterns patterns[] = {PingPatterns::iputils(), PingPatterns::windowsEnglish(),
                                            PingPatterns::portuguese()};
    const QString output = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const PingPatterns &p : patterns) {
        const auto result = parsePingOutput(output, p);
        if (result && result->answered() && result->timeMs < 0)
            std::abort();
    }
    return 0;
}
