/*
 * Checks the plugin's text helpers against tables of inputs: reading a key's value from a
 * configuration, finding the endpoint port, accepting only plain ports and addresses for command
 * lines, and accepting tunnel ids. Each row runs in a loop with its input streamed into the
 * failure message, so a failing row names itself. One test goes through a TunnelService built on
 * FakePlatform to check the log lines that port extraction writes.
 */
#include "fake_platform.h"
#include "plugin/config_text.h"
#include "tunnel_id.h"
#include "plugin/tunnel_service.h"

#include <gtest/gtest.h>

namespace {

using zelvomesh::TunnelService;

// One row: the configuration text, the key looked up and the exact value expected; an expected
// empty value covers both a line that does not match and a value that is blank.
struct ValueCase {
    const char *config;
    const char *key;
    const char *value;
};

TEST(ConfigText, ExtractConfigValueTakesTheFirstMatchingLineTrimmed)
{
    // A line matches only when it starts with the key after leading blanks, so 'address' and '#
    // Address' miss. The line also needs an '='. It splits at the first '=' and trims blanks, tabs
    // and CR around the value. For example, 'Address = a = b' gives 'a = b'. The first matching
    // line wins, and a line without '=' is passed over for a later one.
    const ValueCase cases[] = {
        {"[Interface]\nAddress = 10.8.0.2/32\n", "Address", "10.8.0.2/32"},
        {"Address = 10.8.0.2", "Address", "10.8.0.2"},
        {"\t  Address=\t10.8.0.2 \t\r\n", "Address", "10.8.0.2"},
        {"Address = 10.8.0.2\r\nAddress = 10.9.0.2\r\n", "Address", "10.8.0.2"},
        // A longer word that begins with the key matches too.
        {"AddressX = 1.2.3.4\nAddress = 10.8.0.2", "Address", "1.2.3.4"},
        {"Address 10.8.0.2\nAddress = 10.9.0.3", "Address", "10.9.0.3"},
        {"address = 10.8.0.2", "Address", ""},
        {"# Address = 10.8.0.2", "Address", ""},
        {"\n\n   \n", "Address", ""},
        {"", "Address", ""},
        // A value of blanks only is kept as it is.
        {"Address =   ", "Address", "   "},
        {"Address = a = b", "Address", "a = b"},
    };
    for (const ValueCase &c : cases)
        EXPECT_EQ(TunnelService::ExtractConfigValue(c.config, c.key), c.value) << c.config;
}

// found tells whether an Endpoint value with a colon was met; port is the text after its last
// colon and may be empty even when found is true.
struct PortCase {
    const char *config;
    bool found;
    const char *port;
};

TEST(ConfigText, EndpointPortIsAfterTheLastColonOfTheFirstEndpointWithOne)
{
    // The first Endpoint line whose value holds a colon wins, and the port is what follows its
    // last colon, so '[fd00::1]:51820' gives 51820 and a trailing colon gives found with an empty
    // port. Endpoint lines without a colon or without '=' are skipped, and the key is
    // case-sensitive.
    const PortCase cases[] = {
        {"[Peer]\nEndpoint = 203.0.113.5:51820\n", true, "51820"},
        {"  Endpoint=vpn.example:443  \n", true, "443"},
        {"Endpoint = [fd00::1]:51820\r\n", true, "51820"},
        {"Endpoint = 203.0.113.5\nEndpoint = 198.51.100.7:4500\n", true, "4500"},
        {"Endpoint = 1.1.1.1:1\nEndpoint = 2.2.2.2:2\n", true, "1"},
        {"Endpoint = 203.0.113.5:", true, ""},
        {"Endpoint =   \nEndpoint = h:7", true, "7"},
        {"Endpoint 1.2.3.4:5\n", false, ""},
        {"Endpoin=1:2\n", false, ""},
        {"endpoint = 1.2.3.4:5\n", false, ""},
        {"", false, ""},
    };
    for (const PortCase &c : cases) {
        const auto find = zelvomesh::config_text::endpointPort(c.config);
        EXPECT_EQ(find.found, c.found) << c.config;
        EXPECT_EQ(find.port, c.port) << c.config;
    }
}

// ExtractEndpointPort wraps endpointPort and writes exactly one log line per call, for a hit and
// for a miss alike; logLines strips the time stamps so the texts compare exactly.
TEST(ConfigText, ExtractEndpointPortLogsWhatItFound)
{
    zelvo::test::FakePlatform fake;
    TunnelService service(fake.platform());
    EXPECT_EQ(service.ExtractEndpointPort("Endpoint = h:51820"), "51820");
    EXPECT_EQ(service.ExtractEndpointPort("Address = 1.2.3.4"), "");
    EXPECT_EQ(fake.logLines(), (std::vector<std::string>{
                                   "WindowsVpnPlugin::ExtractEndpointPort - Found port: 51820",
                                   "WindowsVpnPlugin::ExtractEndpointPort - No endpoint port found in config",
                               }));
}

TEST(ConfigText, ValuesForTheCommandLineAreNumbersAndAddressesOnly)
{
    using namespace zelvomesh::config_text;
    // isPortText takes only ASCII digits, so empty text, signs, quotes, trailing arguments and
    // non-ASCII digits are all refused.
    EXPECT_TRUE(isPortText("51820"));
    for (const char *bad : {"", "51820 dir=in", "5182a", "-1", "\"1\"", "１"})
        EXPECT_FALSE(isPortText(bad)) << bad;
    // The rows accept dotted and colon forms in either letter case, and refuse host names, comma
    // lists, trailing arguments and quotes.
    for (const char *good : {"10.8.0.2", "fd00::2", "FD00:AB::1"})
        EXPECT_TRUE(isAddressText(good)) << good;
    for (const char *bad : {"", "10.8.0.2 action=block", "10.8.0.2\"", "host.example", "10.8.0.2,fd00::2"})
        EXPECT_FALSE(isAddressText(bad)) << bad;
}

TEST(TunnelId, RefusesWhatCannotStandInAFileNameOrACommandArgument)
{
    // Ids become parts of file names and command arguments, so path separators, the colon,
    // wildcards, quotes, redirection and pipe signs, whitespace and control characters are
    // refused, while other punctuation and non-ASCII bytes pass.
    for (const char *good : {"abc", "zelvo_default", "net-42.x", "a$b", "r\xc3\xa9seau", "a~b(c)"})
        EXPECT_TRUE(zelvomesh::isAcceptedTunnelId(good)) << good;
    for (const char *bad : {"", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a b", "a\tb",
                            "a\nb", "a\x1f" "b", " "})
        EXPECT_FALSE(zelvomesh::isAcceptedTunnelId(bad)) << bad;
    // The string_view keeps an embedded NUL that a C string would cut off, so the id is judged on
    // its full three bytes.
    EXPECT_FALSE(zelvomesh::isAcceptedTunnelId(std::string_view("a\0b", 3)));
}

} // namespace
