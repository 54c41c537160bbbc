// Stand-in for the WireGuard tool on this machine: installs and removes tunnel services in the
// runner's posix service table. An installed tunnel service is running at once, as the real
// tool starts what it installs.
#include "platform/posix/service_table.h"
#include "tunnel_name.h"

#include <cstdio>
#include <fstream>
#include <string>

using zelvo::platform::ServiceState;
using zelvo::platform::posix::ServiceRecord;
using zelvo::platform::posix::ServiceTable;

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wireguard /installtunnelservice <file.conf> | /uninstalltunnelservice <name>\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string argument = argv[2];
    ServiceTable table = ServiceTable::standard();

    if (command == "/installtunnelservice") {
        const std::string name = zelvo::standin::tunnelNameOf(argument);
        if (name.empty() || !std::ifstream(argument)) {
            std::fprintf(stderr, "wireguard: cannot read the configuration %s\n", argument.c_str());
            return 1;
        }
        if (!table.put(ServiceRecord{zelvo::standin::kServicePrefix + name, ServiceState::Running, argument})) {
            std::fprintf(stderr, "wireguard: cannot install the tunnel service %s\n", name.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "/uninstalltunnelservice") {
        if (!table.remove(zelvo::standin::kServicePrefix + argument)) {
            std::fprintf(stderr, "wireguard: no tunnel service %s\n", argument.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "wireguard: unknown switch %s\n", command.c_str());
    return 2;
}
