// The network page scrolled from top to bottom through 5,000 devices in 50 hubs, a frame per
// step as a fast flick moves it, against the same window with an empty list. Run by hand (not
// part of the test suite):  QT_QPA_PLATFORM=offscreen build/tests/bench/page_scroll_bench [step px]
//
// The page is the real view over its real state at the application's window size, with the
// listing applied as a refresh applies it. A frame is the step's move of the list (delegates
// made, reused or dropped on the way), the events it posts, and the polish, sync and render of
// grabWindow() in the software renderer (which redraws what changed). The empty list is one hub
// without devices, drawn for as many frames. The first pass warms the caches; the second is the
// figure.
#include "sample_listing.h"

#include "network_page/tunnel_up.h"

#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/view_window.h"

#include "core/network/api_caller_operations_group_listing.h"
#include "core/state/app_state.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "models/country_region_model.h"
#include "models/network_setup_response.h"
#include "models/zelvo_network_model.h"
#include "observable/observed_state.h"
#include "screens/network_page/zelvomesh_page.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

constexpr int kDevices = 5000;
constexpr int kHubs = 50;
constexpr double kFrameBudgetMs = 16.0;

// This device's network, with no tunnel configuration and no user id: the page's refresh makes
// no backend call and starts no tunnel.
void seedThisNetwork()
{
    auto setup = std::make_shared<NetworkSetupResponse>();
    setup->deviceID = zelvo::bench::sampleDeviceID(0);
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = QStringLiteral("net-1");
    network->deviceID = setup->deviceID;
    network->friendlyName = QStringLiteral("Home lab");
    network->networkSetupResponse = setup;
    AppState::userCurrentNetwork = network;
    AppState::allVMRegions = std::make_shared<RegionList>(RegionList{CountryRegionModel::fromJson(zelvo::bench::sampleRegion())});
    // One device renamed on this machine, so the page reads no stored names.
    AppState::userSavedDeviceNamesMap = std::make_shared<DeviceNamesMap>();
    AppState::userSavedDeviceNamesMap->insert(zelvo::bench::sampleDeviceID(1), QStringLiteral("Ana's phone"));
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A frame's time, and the CPU time the thread spent in it (other programs on a shared machine
// show in the first only).
struct Frame {
    double ms = 0;
    double cpuMs = 0;
};

struct Figures {
    double medianMs = 0;
    double worstMs = 0;
    double worstCpuMs = 0;
    int over = 0;
    std::size_t frames = 0;
};

Figures figuresOf(const std::vector<Frame> &frames)
{
    Figures f;
    f.frames = frames.size();
    if (frames.empty())
        return f;
    std::vector<double> ms;
    for (const Frame &frame : frames) {
        ms.push_back(frame.ms);
        f.worstCpuMs = std::max(f.worstCpuMs, frame.cpuMs);
    }
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    f.worstMs = ms.back();
    f.over = int(std::count_if(ms.begin(), ms.end(), [](double m) { return m > kFrameBudgetMs; }));
    return f;
}

class PageScrollBench : public zelvo::test::ViewWindow {
public:
    PageScrollBench() { prepareView(); }
    ~PageScrollBench() { closeView(); }

    // The listing applied as a refresh applies it and the page's list brought to it; the view is
    // made on the first (the page is not mounted, so it tells the view of no change but its list's).
    void apply(const Json &listing)
    {
        zelvo::applyGroupListing(zelvo::readGroupListing(listing, zelvo::bench::sampleDeviceID(0)));
        ObservedState::instance().refresh();
        zelvo::test::runTask(page.updateList(false));
        // Thousands of rows are made in slices on the event loop: wait for the last.
        int rows = 0;
        for (const GroupModelPtr &hub : *AppState::allGroups)
            rows += 1 + (hub && hub->devices ? int(hub->devices->size()) : 0);
        while (page.list()->count() != rows)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!root)
            showPage();
        toTop();
    }

    // One pass from the top: each step moves the list by `step` px until its end, or, for a list
    // shorter than the window, `atLeast` frames in place.
    std::vector<Frame> pass(qreal step, std::size_t atLeast)
    {
        toTop();
        std::vector<Frame> frames;
        qreal y = list->property("contentY").toReal();
        for (;;) {
            const qreal end = std::max(list->property("originY").toReal() + list->property("contentHeight").toReal()
                                           - list->height(),
                                       y);
            if (y >= end && frames.size() >= atLeast)
                break;
            y = std::min(y + step, end);
            frames.push_back(frame(y));
        }
        return frames;
    }

private:
    void showPage()
    {
        engine.rootContext()->setContextProperty(QStringLiteral("page"), &page);
        QQmlComponent component(&engine);
        component.setData("import Zelvomesh.Screens.NetworkPage\nZelvomeshPageView { screen: page }",
                          QUrl(QStringLiteral("qrc:/page_scroll_bench.qml")));
        const QString error = show(component);
        if (!error.isEmpty())
            fail("the page did not load: " + error);
        root->setSize(QSizeF(window.size()));
        // Frames only when the benchmark grabs one: the render loop draws no others.
        window.hide();
        list = findVisible(root.get(), QStringLiteral("deviceList"));
        if (!list)
            fail(QStringLiteral("the page shows no device list"));
    }
    [[noreturn]] static void fail(const QString &why)
    {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::exit(1);
    }
    Frame frame(qreal y)
    {
        const double cpu = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        list->setProperty("contentY", y);
        QCoreApplication::processEvents();
        // Called from outside any event loop, processEvents() leaves deleteLater() to a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QImage shown = window.grabWindow();
        const Frame done{double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
        if (shown.isNull())
            std::abort();
        return done;
    }
    // Back to the top as a jump (the list may have shrunk under its position), not timed.
    void toTop()
    {
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        const qreal y = list->property("contentY").toReal();
        frame(y);
        frame(y);
    }

    ZelvomeshPage page;
    QQuickItem *list = nullptr;
};

void report(const char *what, const Figures &f, const Figures &floor)
{
    std::printf("  %-26s %5zu frames, median %5.2f ms (empty %4.2f), worst %6.2f ms (empty %5.2f), "
                "worst in CPU %5.2f ms (empty %5.2f), over %.0f ms: %d (empty %d)\n",
                what, f.frames, f.medianMs, floor.medianMs, f.worstMs, floor.worstMs, f.worstCpuMs, floor.worstCpuMs,
                kFrameBudgetMs, f.over, floor.over);
}

} // namespace

int main(int argc, char **argv)
{
    zelvo::test::setUpTestEnvironment();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const qreal step = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    TunnelUp tunnels;
    PageTunnels::setInstance(&tunnels);
    seedThisNetwork();

    Figures cold, warm, coldEmpty, warmEmpty;
    {
        PageScrollBench bench;
        bench.apply(zelvo::bench::sampleListing(kDevices, kHubs));
        const std::vector<Frame> first = bench.pass(step, 0);
        cold = figuresOf(first);
        warm = figuresOf(bench.pass(step, 0));
        // The same window, its list empty (one hub without devices), for as many frames.
        bench.apply(zelvo::bench::sampleListing(0, 1));
        coldEmpty = figuresOf(bench.pass(step, first.size()));
        warmEmpty = figuresOf(bench.pass(step, first.size()));
    }
    PageTunnels::setInstance(nullptr);

    std::printf("network page, 400 x 720, software renderer, %.0f px a frame (%.0f px/s at 60 Hz)\n", step, step * 60);
    report("5,000 devices, first pass", cold, coldEmpty);
    report("5,000 devices, warm", warm, warmEmpty);
    return 0;
}
