// Every remote function of the stand-in comes from the backend model; this module hands it the
// opened requests and the server's keys.

#include "model/backend_model.h"
#include "server/backend_service.h"

#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"

#include <memory>

ZELVO_BACKEND_MODULE(model)
{
    using namespace zelvo::backend;
    // The keys are copied into each lambda by value, so the options do not depend on the service's
    // storage.
    const ServerKeys keys = service.keys();

    ModelOptions options;
    // Signs text with the server's Ed25519 seed and returns the signature in base64.
    options.sign = [keys](const std::string &text) {
        return zelvo::crypto::ed25519Sign(keys.ed25519Seed, QByteArray::fromStdString(text)).toBase64().toStdString();
    };
    // Opens an envelope with the server's X25519 private key and the caller's two public keys. If
    // it cannot be opened, the result is nullopt, which startZelvoVPNServer turns into "cannot
    // open cert".
    options.openEnvelope = [keys](const Json &envelope, const Caller &caller) -> std::optional<Json> {
        const auto opened = zelvo::envelope::open(envelope, keys.x25519Private,
                                                  zelvo::crypto::keyFromBase64(QString::fromStdString(caller.wgPubKey)),
                                                  zelvo::crypto::keyFromBase64(QString::fromStdString(caller.edPubKey)));
        if (!opened.opened())
            return std::nullopt;
        return opened.map;
    };
    // Every operation and the fallback control hold the shared pointer, so the model lives as long
    // as any of them.
    auto model = std::make_shared<BackendModel>(std::move(options));

    for (const std::string &name : model->functions()) {
        // One operation is registered per function name. The caller's binary keys become base64
        // text for the model, and the model's reply is passed on as the result.
        service.operations().add(name, [model, name](const Json &request, const CallContext &ctx) {
            const Caller caller{ctx.caller.userID, ctx.caller.wgPubKey.toBase64().toStdString(),
                                ctx.caller.edPubKey.toBase64().toStdString(), ctx.caller.device, ctx.remoteAddress};
            Reply reply = model->handle(name, request, caller);
            return OperationResult{std::move(reply.data), std::move(reply.error)};
        });
    }
    // Control commands without "cmd" go to the model.
    service.controls().setFallback([model](const Json &command) { return model->control(command); });
}
