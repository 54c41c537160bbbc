// libFuzzer target for the standard method codec's decoder: any input either decodes or is
// refused, never crashes, and what decodes encodes back to a stable form.
#include "engine/standard_codec.h"

#include <cstdlib>

using namespace engine;

namespace {

template<typename T, typename Decode, typename Encode>
void checkStable(engine::ByteView input, Decode decode, Encode encode)
{
    T first;
    if (!decode(input, first))
        return;
    const ByteBuffer once = encode(first);
    T second;
    if (!decode(once, second) || encode(second) != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ByteView input(data, size);
    checkStable<EncodableValue>(
        input, [](ByteView m, EncodableValue &v) { return codec::decodeValue(m, v); },
        [](const EncodableValue &v) { return codec::encodeValue(v); });
    checkStable<MethodCall>(
        input, [](ByteView m, MethodCall &c) { return codec::decodeMethodCall(m, c); },
        [](const MethodCall &c) { return codec::encodeMethodCall(c); });
    checkStable<MethodReply>(
        input, [](ByteView m, MethodReply &r) { return codec::decodeReply(m, r); },
        [](const MethodReply &r) { return codec::encodeReply(r); });
    return 0;
}
