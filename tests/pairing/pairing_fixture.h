#pragma once
// The onboarding fixture (fresh installation, stand-in backend, virtual clock, fake tunnels)
// with an account, and what the joining tests ask of the stand-in.

#include "onboarding_fixture.h"

#include <QRegularExpression>

class PairingFixture : public OnboardingTest {
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        makeAccount();
    }

    // Runs the event loop in real time only, until `done` (at most 20 s): the virtual clock
    // stands still, so only what is due now (posted tasks) runs meanwhile.
    bool waitReal(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runDue();
        }
        return done();
    }
    // Lets replies already under way arrive, with the virtual clock standing still.
    void settle()
    {
        clock.settle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.runDue();
    }

    // The requests the stand-in's model received for one function, oldest first.
    Json modelRequests(const std::string &function)
    {
        return backend.control(Json{{"op", "requests"}, {"function", function}}).value("requests", Json::array());
    }
    // The opened request of the newest call of a function the stand-in received (faulted ones
    // included); null when there was none.
    Json lastRequest(const std::string &function)
    {
        Json last;
        for (const Json &entry : backend.control(Json{{"cmd", "log"}}).value("requests", Json::array()))
            if (entry.value("function", std::string()) == function)
                last = entry.value("request", Json());
        return last;
    }
    void clearRequests() { backend.control(Json{{"op", "clearRequests"}}); }
    std::string lastCodeHash()
    {
        const Json requests = modelRequests("devicePending");
        return requests.empty() ? std::string() : requests.back()["request"].value("codeHash", std::string());
    }
};
