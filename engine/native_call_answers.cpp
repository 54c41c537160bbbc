#include "engine/native_call_answers.h"

#include <QString>
#include <QSysInfo>

namespace engine {

MethodReply answerNativeCall(const MethodCall &call)
{
    if (call.method == "getPlatformVersion")
        return MethodReply::success("Windows " + QSysInfo::kernelVersion().toStdString());
    return MethodReply::error("Unimplemented", std::nullopt, "Method " + call.method + " not implemented");
}

} // namespace engine
