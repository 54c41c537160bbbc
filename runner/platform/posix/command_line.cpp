#include "platform/posix/command_line.h"

namespace zelvo::platform::posix {

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };

    // The program name: up to the next blank, or between quotes; backslashes are plain.
    while (i < line.size() && blank(i))
        ++i;
    if (i == line.size())
        return args;
    std::string program;
    if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        program = std::string(line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
        i = end == std::string_view::npos ? line.size() : end + 1;
    }
    while (i < line.size() && !blank(i))
        program.push_back(line[i++]);
    args.push_back(std::move(program));

    // Arguments: 2n backslashes before a quote give n and the quote toggles quoting, 2n+1 give n
    // and a literal quote; two quotes inside quotes give one literal quote.
    for (;;) {
        while (i < line.size() && blank(i))
            ++i;
        if (i == line.size())
            break;
        std::string arg;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !blank(i))) {
            if (line[i] == '\\') {
                std::size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (line[i] == '"') {
                if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace zelvo::platform::posix
