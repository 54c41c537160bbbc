// A refresh of the network page with 5,000 devices in 50 hubs, from the reply's bytes to the
// updated list models, against simdjson parsing the same bytes. Run by hand (not part of the
// test suite):  build/tests/bench/listing_bench [rounds]
//
// The reply is made here as the backend makes it: the listing map sealed into an envelope and
// wrapped in {"data": ...}. Each step is timed on its own in thread CPU; then the whole refresh
// runs as the application runs it (the reading awaited off the event loop's thread) while a 1 ms
// timer measures the longest stretch the event loop's thread was held.
#include "core/base/off_thread.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/encoding.h"
#include "core/network/api_caller_operations_group_listing.h"
#include "core/security/crypto_device.h"
#include "core/state/app_state.h"
#include "models/encrypted_object.h"
#include "models/json_dom.h"
#include "observable/network_devices.h"
#include "observable/observed_state.h"
#include "sample_listing.h"
#include "screens/network_page/page_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

constexpr int kDevices = 5000;
constexpr int kHubs = 50;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Pages touched for the first time; on some virtual machines each costs microseconds.
long pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Of all threads, in the kernel (page faults among it).
double processSystemMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_stime.tv_sec) * 1e3 + double(u.ru_stime.tv_usec) / 1e3;
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The sample network; with `salt`, every 97th device has another address.
Json listingMap(int salt)
{
    Json map = zelvo::bench::sampleListing(kDevices, kHubs);
    if (salt)
        for (auto &[_, hub] : map["groups"].items())
            for (auto &[id, device] : hub["devices"].items())
                if (QString::fromStdString(id).mid(1, 7).toInt(nullptr, 16) % 97 == 0)
                    device["ipDevice"] = "10.9.0." + std::to_string(salt);
    return map;
}

// The sample network without one device of the first hub: the rows' keys no longer stand where
// they stood, which the models' lists work out the long way.
Json listingWithoutADevice()
{
    Json map = listingMap(0);
    Json &members = map["groups"].items().begin().value()["devices"];
    const std::string first = members.items().begin().key();
    members.erase(first);
    return map;
}

struct Keys {
    QByteArray client = zelvo::crypto::clampX25519(zelvo::crypto::randomBytes(32));
    QByteArray server = zelvo::crypto::clampX25519(zelvo::crypto::randomBytes(32));
    QByteArray serverSeed = zelvo::crypto::randomBytes(32);
    Utils::ReplyOpener opener() const
    {
        Utils::ReplyOpener o;
        o.ownPrivateKey = client;
        o.serverX25519PublicKey = zelvo::crypto::x25519PublicKey(server);
        o.serverEd25519PublicKey = zelvo::crypto::ed25519PublicKey(serverSeed);
        return o;
    }
};

QByteArray replyBody(const Json &map, const Keys &keys)
{
    const auto sealed = zelvo::envelope::seal(map, keys.server, keys.serverSeed, zelvo::crypto::x25519PublicKey(keys.client));
    return QByteArray::fromStdString(Json{{"data", *sealed}}.dump());
}

// The application's steps, one by one: a large body and its map kept parsed.
zelvo::json::Document parseBody(const QByteArray &body)
{
    return zelvo::json::Document::parse(body, zelvo::json::Document::Form::keptParsed);
}
zelvo::json::Document openEnvelope(const zelvo::json::Document &body, const Utils::ReplyOpener &opener)
{
    return opener.open(*Utils::sealedTextsInPlace(body), zelvo::envelope::MapForm::document).document;
}
double g_applyMs = 0;
// The network page's list, as the page keeps it.
PageListModel *g_page = nullptr;

// Applies the listing and brings the observable models and the page's list to it, running the
// event loop until both are done (large lists are worked out in slices).
void applyAndShow(zelvo::GroupListing listing)
{
    const double t = threadCpuMs();
    zelvo::applyGroupListing(std::move(listing));
    g_applyMs = threadCpuMs() - t;
    int pending = 2;
    const auto done = [&pending] { --pending; };
    const auto a = QObject::connect(ObservedState::instance().networkDevices(), &NetworkDevices::refreshed, done);
    const auto b = QObject::connect(g_page, &PageListModel::rowsUpdated, done);
    ObservedState::instance().refresh();
    g_page->update(*AppState::allGroups, RegionList());
    while (pending > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(a);
    QObject::disconnect(b);
}

double simdjsonMs(simdjson::dom::parser &parser, const std::string &text)
{
    const simdjson::padded_string padded(text);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double t = threadCpuMs();
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc))
            std::abort();
        best = std::min(best, threadCpuMs() - t);
    }
    return best;
}

// The event loop's longest gap between 1 ms ticks while `task` runs, in wall time and in the
// thread's own CPU time: on a shared machine the first also holds the time the thread waited
// for a core, the second only the work done in one stretch.
struct Probe {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    double lastCpu = threadCpuMs();
    double longestCpu = 0;
    QTimer timer;
    Probe()
    {
        timer.setInterval(1);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        clock.start();
        timer.start();
    }
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        const double cpu = threadCpuMs();
        longestCpu = std::max(longestCpu, cpu - lastCpu);
        lastCpu = cpu;
    }
};

QCoro::Task<> asyncRefresh(QByteArray body, Utils::ReplyOpener opener, double *mainCpu)
{
    auto parse = [body] { return parseBody(body); };
    zelvo::json::Document parsed = co_await zelvo::offThread(std::move(parse));
    auto open = [parsed = std::move(parsed), opener]() mutable {
        const zelvo::json::Document owned = std::move(parsed);
        return openEnvelope(owned, opener);
    };
    zelvo::json::Document map = co_await zelvo::offThread(std::move(open));
    auto read = [map = std::move(map)]() mutable {
        zelvo::json::Document owned = std::move(map);
        return zelvo::readGroupListing(owned, QStringLiteral("this-device"));
    };
    zelvo::GroupListing listing = co_await zelvo::offThread(std::move(read));
    const double t = threadCpuMs();
    applyAndShow(std::move(listing));
    *mainCpu = threadCpuMs() - t;
}

// Where opening the envelope spends its time, step by step as the envelope is opened.
void openBreakdown(const zelvo::json::Document &body, const Utils::ReplyOpener &opener)
{
    double t = threadCpuMs();
    const auto lap = [&t] {
        const double now = threadCpuMs();
        const double ms = now - t;
        t = now;
        return ms;
    };
    const auto view = [](const zelvo::json::DomElement &text) {
        const std::string_view s = zelvo::json::dom::textOf(text);
        return QByteArrayView(s.data(), qsizetype(s.size()));
    };
    const Utils::SealedTexts envelope = *Utils::sealedTextsInPlace(body);
    const auto key = zelvo::envelope::requestKey(opener.ownPrivateKey, opener.serverX25519PublicKey);
    const auto password = Utils::aesDecryptText(QString::fromLatin1(envelope.password), *key);
    const auto cipher = zelvo::crypto::fromBase64(envelope.payload);
    const double decode1 = lap();
    const auto text = Utils::aesDecryptBytes(envelope.payload, *password);
    const double decrypt = lap() + 0;
    const auto signedObject = zelvo::json::Document::parse(*text, zelvo::json::Document::Form::keptParsed);
    const double parseSigned = lap();
    const QByteArrayView data = view(*zelvo::json::dom::lastMember(*signedObject.root(), "data"));
    const bool same = QByteArrayView(zelvo::crypto::sha256(data).toHex())
        == view(*zelvo::json::dom::lastMember(*signedObject.root(), "dataHash"));
    const double hash = lap();
    const auto mapText = zelvo::crypto::fromBase64(data);
    const double decode = lap();
    const auto map = zelvo::json::Document::parse(*mapText, zelvo::json::Document::Form::keptParsed);
    const double parseMap = lap();
    const bool utf8 = zelvo::isUtf8(*mapText);
    const double utf8Check = lap();
    std::printf("  open envelope, by step: payload base64 alone %.1f, base64+decrypt %.1f, parse signed object %.1f,"
                " hash %.1f%s, base64 %.1f, parse listing %.1f, UTF-8 check %.1f%s ms\n",
                decode1, decrypt, parseSigned, hash, same ? "" : " (differs!)", decode, parseMap, utf8Check,
                utf8 ? "" : " (not UTF-8!)");
    (void)cipher;
}

// What the envelope itself asks of any reader of this reply, each step on warm buffers (best of
// five): the body parsed, the payload's base64 decoded and its AES undone, the signed object
// parsed, its data hashed and decoded, the listing parsed. No record is made: the least a client
// of this protocol can spend.
double protocolFloorMs(simdjson::dom::parser &parser, const QByteArray &body, const std::string &mapText)
{
    const auto best = [](auto &&step) {
        double least = 1e9;
        for (int i = 0; i < 5; ++i) {
            const double t = threadCpuMs();
            step();
            least = std::min(least, threadCpuMs() - t);
        }
        return least;
    };
    const auto parse = [&parser](const std::string &text) {
        auto padded = std::make_shared<const simdjson::padded_string>(text);
        return [&parser, padded] {
            simdjson::dom::element doc;
            if (parser.parse(*padded).get(doc))
                std::abort();
        };
    };
    // The same sizes as the real steps: the payload's base64, the signed object around the
    // listing's base64, its hash.
    const QByteArray data = QByteArray::fromStdString(mapText).toBase64();
    const std::string signedText = "{\"data\": \"" + data.toStdString() + "\", \"dataHash\": \""
        + zelvo::crypto::sha256(data).toHex().toStdString() + "\", \"signature\": \"x\"}";
    const QByteArray key = zelvo::crypto::randomBytes(32);
    const QByteArray iv = zelvo::crypto::randomBytes(16);
    const QByteArray cipher = *zelvo::crypto::aesCbcEncrypt(key, iv, QByteArray::fromStdString(signedText));
    const QByteArray payload = cipher.toBase64();

    const double bodyMs = best(parse(body.toStdString()));
    const double payloadMs = best([&] { (void)zelvo::crypto::fromBase64(payload); });
    const double aesMs = best([&] { (void)zelvo::crypto::aesCbcDecrypt(key, iv, cipher); });
    const double signedMs = best(parse(signedText));
    const double hashMs = best([&] { (void)zelvo::crypto::sha256(data); });
    const double dataMs = best([&] { (void)zelvo::crypto::fromBase64(data); });
    const double listingMs = best(parse(mapText));
    const double total = bodyMs + payloadMs + aesMs + signedMs + hashMs + dataMs + listingMs;
    std::printf("  the envelope's own work, warm: parse body %.2f, payload base64 %.2f, AES %.2f, parse signed"
                " object %.2f, SHA-256 %.2f, data base64 %.2f, parse listing %.2f = %.1f ms\n",
                bodyMs, payloadMs, aesMs, signedMs, hashMs, dataMs, listingMs, total);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PageListModel page;
    g_page = &page;
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const Keys keys;
    const Utils::ReplyOpener opener = keys.opener();
    const Json map = listingMap(0);
    const std::string mapText = map.dump();
    // For a profiler: one step alone, again and again.
    if (std::getenv("LISTING_BENCH_PARSE_ONLY")) {
        for (int i = 0; i < 50; ++i)
            (void)zelvo::json::parse(mapText);
        return 0;
    }
    if (std::getenv("LISTING_BENCH_SHOW_ONLY")) {
        const Json maps[] = {map, listingMap(5)};
        for (int i = 0; i < 40; ++i) {
            zelvo::GroupListing listing = zelvo::readGroupListing(maps[i % 2], QStringLiteral("this-device"));
            const double t = threadCpuMs();
            applyAndShow(std::move(listing));
            std::printf("apply+models %.1f ms\n", threadCpuMs() - t);
        }
        return 0;
    }
    const QByteArray body = replyBody(map, keys);
    const QByteArray changedBody = replyBody(listingMap(5), keys);
    const QByteArray lessBody = replyBody(listingWithoutADevice(), keys);
    std::printf("listing: %d devices in %d hubs; listing JSON %.1f MB, reply body %.1f MB\n", kDevices, kHubs,
                double(mapText.size()) / 1e6,
                double(body.size()) / 1e6);

    simdjson::dom::parser parser;
    for (int round = 0; round < rounds; ++round) {
        const double floorMap = simdjsonMs(parser, mapText);
        const double floorBody = simdjsonMs(parser, body.toStdString());
        const double protocolMs = protocolFloorMs(parser, body, mapText);
        std::printf("  that is %.1fx the listing floor and %.1fx the body floor before any record is made\n",
                    protocolMs / floorMap, protocolMs / floorBody);

        double t = threadCpuMs();
        zelvo::json::Document parsedBody = parseBody(body);
        const double parseMs = threadCpuMs() - t;
        t = threadCpuMs();
        zelvo::json::Document opened = openEnvelope(parsedBody, opener);
        const double openMs = threadCpuMs() - t;
        openBreakdown(parsedBody, opener);
        t = threadCpuMs();
        zelvo::GroupListing listing = zelvo::readGroupListing(opened, QStringLiteral("this-device"));
        const double readMs = threadCpuMs() - t;
        t = threadCpuMs();
        { const zelvo::json::Document gone = std::move(opened); const zelvo::json::Document gone2 = std::move(parsedBody); }
        const double freeMs = threadCpuMs() - t;
        AppState::allGroups = nullptr;
        AppState::userDevices = nullptr;
        ObservedState::instance().refresh();
        g_page->update(std::vector<PageRow>());
        t = threadCpuMs();
        applyAndShow(std::move(listing));
        const double firstShowMs = threadCpuMs() - t;
        const double firstApplyMs = g_applyMs;
        zelvo::json::Document again = parseBody(QByteArray::fromStdString(mapText));
        listing = zelvo::readGroupListing(again, QStringLiteral("this-device"));
        t = threadCpuMs();
        applyAndShow(std::move(listing));
        const double sameShowMs = threadCpuMs() - t;
        const double sameApplyMs = g_applyMs;

        {
            double at = threadCpuMs();
            const Json fast = zelvo::json::parse(mapText);
            const double fastMs = threadCpuMs() - at;
            at = threadCpuMs();
            const Json plain = zelvo::json::parsePlain(mapText);
            const double plainMs = threadCpuMs() - at;
            std::printf("\n  the listing JSON read into JSON values: %.1f ms (the plain reader %.1f ms)%s",
                        fastMs, plainMs, fast == plain ? "" : " (differs!)");
        }
        std::printf("\nround %d  floor: simdjson %.2f ms on the listing JSON, %.2f ms on the reply body\n", round + 1,
                    floorMap, floorBody);
        std::printf("  steps (thread CPU): parse body %.1f, open envelope %.1f, read records %.1f, free JSON %.1f,"
                    " apply+models first %.1f (apply %.1f), apply+models unchanged %.1f (apply %.1f) ms\n",
                    parseMs, openMs, readMs, freeMs, firstShowMs, firstApplyMs, sameShowMs, sameApplyMs);
        const double total = parseMs + openMs + readMs + freeMs + firstShowMs;
        std::printf("  whole refresh on one thread: %.1f ms CPU = %.1fx the listing floor, %.1fx the body floor\n",
                    total, total / floorMap, total / floorBody);

        // As the application runs it: reading off the thread, a probe on the event loop. The first
        // run frees the records the steps above read on this thread, from a worker, which makes the
        // two threads contend for the allocator; the later ones are as every refresh in the app.
        for (const QByteArray *reply : {&changedBody, &body, &changedBody, &lessBody}) {
            double mainCpu = 0;
            Probe probe;
            const double cpu0 = processCpuMs();
            const long faults0 = pageFaults();
            const double system0 = processSystemMs();
            const double main0 = threadCpuMs();
            bool done = false;
            auto task = asyncRefresh(*reply, opener, &mainCpu);
            task.then([&done] { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            probe.tick();
            probe.timer.stop();
            const double all = processCpuMs() - cpu0;
            std::printf("  awaited off the thread (%s): longest hold of the event loop %.1f ms, in its thread's CPU"
                        " %.1f ms (frame 16.7); event-loop thread CPU %.1f ms (apply+models %.1f); all threads %.1f ms = %.1fx the listing floor,"
                        " %.1fx the body floor; of it in the kernel %.1f ms, %ld page faults\n",
                        reply == &body ? "back to the first" : reply == &lessBody ? "a device gone" : "97 devices changed",
                        double(probe.longest) / 1e6,
                        probe.longestCpu,
                        threadCpuMs() - main0, mainCpu, all, all / floorMap, all / floorBody, processSystemMs() - system0,
                        pageFaults() - faults0);
        }
    }
    return 0;
}
