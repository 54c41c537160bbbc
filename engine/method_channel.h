#pragma once
// The application's end of a method channel: calls into the runner's plugins as coroutines and
// answers calls that come from the native side. Lives on the application's event loop.

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace engine {

class MethodChannel : public QObject {
    Q_OBJECT
public:
    // Answers one incoming call; runs on the application's event loop.
    using Handler = std::function<MethodReply(const MethodCall &call)>;

    MethodChannel(BinaryMessenger &messenger, const QString &name, QObject *parent = nullptr);
    ~MethodChannel() override;

    QString name() const { return m_name; }

    // Sends a call and waits, without blocking the event loop, for its reply. A reply that cannot
    // be decoded gives the error "MALFORMED_MESSAGE"; no handler on the other side gives
    // "not implemented".
    QCoro::Task<MethodReply> invokeMethod(const QString &method, EncodableValue arguments = {});

    // Installs the handler of incoming calls (an empty one removes it: calls then get
    // "not implemented").
    void setMethodCallHandler(Handler handler);

private:
    BinaryMessenger &m_messenger;
    QString m_name;
    std::string m_channel;
};

} // namespace engine
