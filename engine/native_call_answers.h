#pragma once
// The application's answers to calls that reach it from the native side of the tunnel channel:
// "getPlatformVersion" gives "Windows " and the system's version text; every other method the
// error "Unimplemented" with the details "Method <name> not implemented".

#include "engine/standard_codec.h"

namespace engine {

MethodReply answerNativeCall(const MethodCall &call);

} // namespace engine
