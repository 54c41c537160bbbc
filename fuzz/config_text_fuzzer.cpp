// libFuzzer target for the runner's reading of a tunnel configuration text: any text gives a
// value and a port or none, and what it gives comes from the text itself.
#include "plugin/config_text.h"

#include <cstdlib>

using namespace zelvomesh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view config(reinterpret_cast<const char *>(data), size);
    for (const std::string_view key : {"Address", "ListenPort", "PrivateKey", "Endpoint", "DNS"}) {
        const std::string value = config_text::firstValue(config, key);
        if (!value.empty() && config.find(value) == std::string_view::npos)
            std::abort();
        config_text::isAddressText(value);
        config_text::isPortText(value);
    }
    const config_text::PortFind port = config_text::endpointPort(config);
    if (!port.found && !port.port.empty())
        std::abort();
    if (config.find(port.port) == std::string_view::npos)
        std::abort();
    config_text::isPortText(port.port);
    return 0;
}
