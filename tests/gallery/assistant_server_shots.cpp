// The assistant's private server: the creation scenes, the connected and the paused card with
// the connected bar, the protection choice and its region sheet.
#include "gallery.h"

#include "core/state/app_state.h"
#include "models/country_region_model.h"
#include "screens/assistant/server/private_server_sequences.h"
#include "screens/assistant/server/protection_choice.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/navigator.h"

#include <array>

namespace {

// The state a shot seeds into AppState, emptied again when the shot ends.
class SeededState : public ScreenState {
public:
    // Clears every AppState field before mounting, so the shot starts from an empty application
    // state.
    SeededState()
    {
        AppState::resetAllFields();
        mount();
    }
    // Pops every route the shot pushed before clearing the fields again, so the next shot starts
    // with an empty Navigator and reset state.
    ~SeededState() override
    {
        while (Navigator::instance().depth() > 0)
            Navigator::instance().pop();
        AppState::resetAllFields();
    }
};

// One fixed region for the creation scenes; its four values are the same as the second entry in
// the region sheet's list.
CountryRegionModelPtr frankfurt()
{
    auto region = std::make_shared<CountryRegionModel>();
    region->country = QStringLiteral("Germany");
    region->cities = {QStringLiteral("Frankfurt")};
    region->isoCode = QStringLiteral("DE");
    region->regionName = QStringLiteral("europe-west3");
    return region;
}

// The two objects a creation or card shot drives. Both are owned by the Stage through keep, so
// they live until the Stage is destroyed, after its scene root has been reset.
struct ServerStage {
    SeededState *home;
    PrivateServerSequences *server;
};

// Builds the sequences on a fresh SeededState, with a typewriter and two animation controllers of
// their own. The remaining five constructor values are left empty.
ServerStage makeServer(gallery::Stage &stage)
{
    auto *home = stage.keep(new SeededState);
    auto *typewriter = stage.keep(new ZelvoMarkdownTypewriterController);
    auto *serverScene = stage.keep(new ZelvoAnimationController);
    auto *vmScene = stage.keep(new ZelvoAnimationController);
    auto *server = stage.keep(new PrivateServerSequences({home, typewriter, serverScene, vmScene, {}, {}, {}, {}, {}}));
    server->setIsCheckingVpn(false);
    return {home, server};
}

// Fills the window with the transition view, which reads the sequences object passed in as the
// context property named sequences.
const QByteArray kTransition = R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Screens.AssistantServer
Rectangle {
    color: "#10172A"
    AvatarTransitionView { anchors.fill: parent; server: sequences }
}
)";

// Leaves a 64 px strip under the card for the chips. The chips sit 8 px in from each side and from
// the bottom, and show only while showConnectedState holds. At 400 px wide they are 384 px wide at
// x 8.
const QByteArray kCard = R"(
import QtQuick
import Zelvomesh
import Zelvomesh.Screens.AssistantServer
Rectangle {
    color: "#10172A"
    ServerStatusCard {
        anchors.fill: parent
        anchors.bottomMargin: 64
        server: sequences
        connected: sequences.showConnectedState
    }
    ConnectedNavigationChips {
        visible: sequences.showConnectedState
        x: 8
        width: parent.width - 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        server: sequences
    }
}
)";

// The creation sequence `afterMs` into its run.
void creation(gallery::Stage &stage, qint64 afterMs)
{
    ServerStage s = makeServer(stage);
    // Started before the scene loads, so the view binds to a sequence already under way. afterMs
    // then counts from the sequence's start, because load's own advance(0) adds no time.
    s.server->showConnectionAnimations(frankfurt());
    stage.load(kTransition, {{QStringLiteral("sequences"), QVariant::fromValue<QObject *>(s.server)}});
    // Virtual time moves in 16 ms steps, and each step advances the animations, so 2000 ms is 125
    // steps.
    stage.advance(afterMs);
}

void card(gallery::Stage &stage, bool connected)
{
    ServerStage s = makeServer(stage);
    // Seeds a server this device uses and checks for it. advance(0) runs what the check queued
    // before the next step.
    gallery::seedNetworkWithServer(true);
    s.server->checkForVpnDevice();
    stage.advance(0);
    // For the paused card, the server is seeded again as not in use and checked a second time, so
    // the sequences reach that state from the connected one.
    if (!connected) {
        gallery::seedNetworkWithServer(false);
        s.server->checkForVpnDevice();
        stage.advance(0);
    }
    // Loaded only after the checks, so the card and chips bind to the showConnectedState the
    // checks left. The 6000 ms that follow let their animations run on.
    stage.load(kCard, {{QStringLiteral("sequences"), QVariant::fromValue<QObject *>(s.server)}});
    stage.advance(6000);
}

// The view is given by URL, and the Loader passes it the screen object as its initial screen
// property once the Loader completes.
const QByteArray kPage = R"(
import QtQuick
import Zelvomesh.Screens.AssistantServer
Item {
    Loader {
        anchors.fill: parent
        Component.onCompleted: setSource(view, { screen: screenState })
    }
}
)";

AvatarProtectionChoiceScreen *choice(gallery::Stage &stage, bool fastMode)
{
    // Kept before the screen is built, so AppState is reset before the screen exists.
    stage.keep(new SeededState);
    auto *screen = stage.keep(new AvatarProtectionChoiceScreen(fastMode));
    screen->mount();
    // viewUrl names the page view by its module and type; the screen is already mounted when the
    // scene loads.
    stage.load(kPage, {{QStringLiteral("view"), viewUrl(QStringLiteral("Zelvomesh.Screens.AssistantServer"),
                                                        QStringLiteral("AvatarProtectionChoiceScreenView"))},
                       {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(screen)}});
    return screen;
}

void regionSheet(gallery::Stage &stage)
{
    stage.keep(new SeededState);
    auto regions = std::make_shared<RegionList>();
    for (const auto &[country, city, iso, name] : std::vector<std::array<const char *, 4>>{
             {"United States", "South Carolina", "US", "us-east1"},
             {"Germany", "Frankfurt", "DE", "europe-west3"},
             {"Japan", "Tokyo", "JP", "asia-northeast1"},
             {"Brazil", "São Paulo", "BR", "southamerica-east1"}}) {
        auto region = std::make_shared<CountryRegionModel>();
        // Country and city go through fromUtf8 because São Paulo has a non-ASCII letter; the codes
        // and region names are ASCII.
        region->country = QString::fromUtf8(country);
        region->cities = {QString::fromUtf8(city)};
        region->isoCode = QString::fromLatin1(iso);
        region->regionName = QString::fromLatin1(name);
        regions->append(region);
    }
    // Set after SeededState's reset, which would otherwise empty the list, and before the sheet is
    // built and mounted.
    AppState::allVMRegions = regions;
    auto *sheet = stage.keep(new ProtectionRegionSheet(QStringLiteral("select_digital_presence_location"),
                                                       QStringLiteral("Where should you appear online?")));
    sheet->mount();
    // #8A000000 is QML's #AARRGGBB form, so the sheet sits on a partly transparent black.
    stage.load(QByteArray(R"(
import QtQuick
import Zelvomesh.Screens.AssistantServer
Rectangle {
    color: "#8A000000"
    ProtectionRegionSheetView { screen: sheetState }
}
)"),
               {{QStringLiteral("sheetState"), QVariant::fromValue<QObject *>(sheet)}});
    stage.advance(500);
}

} // namespace

// Each line registers a named shot at static initialization through gallery::add. These four run
// the same creation sequence to 2, 9, 30 and 50 seconds of virtual time.
ZELVO_GALLERY_SHOT("assistant-server-drone", [](gallery::Stage &s) { creation(s, 2000); });
ZELVO_GALLERY_SHOT("assistant-server-unboxing", [](gallery::Stage &s) { creation(s, 9000); });
ZELVO_GALLERY_SHOT("assistant-server-building", [](gallery::Stage &s) { creation(s, 30000); });
ZELVO_GALLERY_SHOT("assistant-server-checking", [](gallery::Stage &s) { creation(s, 50000); });
ZELVO_GALLERY_SHOT("assistant-server-connected-card", [](gallery::Stage &s) { card(s, true); });
ZELVO_GALLERY_SHOT("assistant-server-paused-card", [](gallery::Stage &s) { card(s, false); });
// The choice shots take the screen back and run on after it loads: 7000 ms normally and 2500 ms in
// fast mode.
ZELVO_GALLERY_SHOT("protection-choice", [](gallery::Stage &s) {
    choice(s, false);
    s.advance(7000);
});
ZELVO_GALLERY_SHOT("protection-choice-fast-mode", [](gallery::Stage &s) {
    choice(s, true);
    s.advance(2500);
});
ZELVO_GALLERY_SHOT("protection-choice-region-sheet", [](gallery::Stage &s) { regionSheet(s); });
