// libFuzzer target for the JSON reader: on any text the fast reader gives exactly what the plain
// reader gives (the verdict, the values, the number types and the key order).
#include "models/json.h"
#include "tests/support/json_same.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!zelvo::testing::sameJson(zelvo::json::parse(text), zelvo::json::parsePlain(text)))
        std::abort();
    return 0;
}
