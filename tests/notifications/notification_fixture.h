#pragma once
// A user at the stand-in backend with notifications waiting there, and the page's requests in
// the stand-in's log.

#include "devices/network_fixture.h"

#include "core/events/app_notification_center.h"
#include "observable/notifications_state.h"
#include "observable/observed_state.h"

#include <QElapsedTimer>
#include <functional>

class NotificationTest : public NetworkScreenTest {
protected:
    void SetUp() override
    {
        NetworkScreenTest::SetUp();
        // The cache outlives a reset of the process state.
        AppState::userNotifications.clear();
        ObservedState::instance().refresh();
        AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::syncAll), &syncRecorder,
                                         [this](const QVariant &) { ++syncs; });
    }
    void TearDown() override
    {
        AppNotificationCenter::unsubscribe(&syncRecorder);
        NetworkScreenTest::TearDown();
        AppState::userNotifications.clear();
        ObservedState::instance().refresh();
    }

    struct Seed {
        const char *id;
        const char *title;
        const char *body; // none when null
        qint64 createdAt;
        bool unread;
    };
    // Replaces this user's notifications at the stand-in.
    void seedNotifications(const std::vector<Seed> &seeds)
    {
        Json box = Json::object();
        for (const Seed &s : seeds) {
            Json n{{"title", s.title}, {"createdAt", s.createdAt}, {"status", s.unread ? "unread" : "read"}};
            if (s.body)
                n["body"] = s.body;
            box[s.id] = n;
        }
        backend.control(Json{{"op", "seed"}, {"notifications", {{AppState::userID->toStdString(), box}}}});
    }
    // What the core holds after an earlier refresh: the stand-in's notifications as they are now.
    void cacheNotifications()
    {
        ASSERT_TRUE(zelvo::test::runTask(ApiCaller::shared().getUserNotifications()));
        flush();
        backend.clearLog();
        syncs = 0;
    }
    std::vector<std::string> functionsCalled()
    {
        std::vector<std::string> out;
        for (const Json &r : backend.requests())
            out.push_back(r.value("function", std::string()));
        return out;
    }

    // Runs the loop until `done`; virtual time moves on by itself. At most 20 s real.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < 20000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    QObject syncRecorder;
    int syncs = 0;
};
