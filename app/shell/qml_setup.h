#pragma once
// What a QML engine needs before it loads the application's views.

class QQmlEngine;

namespace Shell {

void prepareEngine(QQmlEngine &engine);

} // namespace Shell
