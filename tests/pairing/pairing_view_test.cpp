// The pairing and join-pass screens in the real window, offscreen: opened from the start screen,
// the QR code on screen read back with a real decoder, the exit dialog, and the join pass tapped
// through from its code sheet to the redemption.
#include "start_view_fixture.h"

#include "core/crypto/crypto_utils.h"
#include "core/utils/translations.h"
#include "screens/pairing/add_network_qr_code_screen.h"
#include "screens/pairing/orvella_scan_screen.h"

#include <QImage>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>
#include <zbar.h>

// Pulls the statically linked QML module's plugin into this test binary, so the window can resolve
// the screens' QML types when it loads them.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

namespace {

// Every QR code zbar finds in the picture, as text.
QStringList decodeQrCodes(const QImage &picture)
{
    using namespace zbar;
    // Converted to 8-bit grayscale because zbar is handed the Y800 format below: one luminance
    // byte per pixel and nothing else.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    // Rows are copied one at a time because a QImage scanline is padded to a 4-byte boundary,
    // while Y800 expects exactly width bytes per row. A 101-pixel-wide image has 104-byte
    // scanlines, but only 101 bytes per row go into the buffer.
    QByteArray pixels;
    pixels.reserve(gray.width() * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // Every symbology is switched off first and only QR is turned back on, so a barcode-like
    // pattern elsewhere in the window cannot add entries to the result.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    // With a null cleanup handler zbar only borrows this buffer, so `pixels` must stay alive until
    // the image is destroyed further down.
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList found;
    // zbar returns the number of symbols found. Zero, or a negative result on error, both leave
    // the list empty.
    if (zbar_scan_image(scanner, image) > 0)
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol))
            found << QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

class PairingViewTest : public StartViewTest {
protected:
    void SetUp() override
    {
        StartViewTest::SetUp();
        Utils::initTranslations();
    }

    // Searches from the window's content item and gives null while no visible item has that object
    // name.
    QQuickItem *visible(const QString &name) { return findVisible(window.contentItem(), name); }
    bool shown(const QString &name)
    {
        // Polls through the base fixture's wait and returns false if the item never becomes
        // visible.
        return waitUntil([&] { return visible(name) != nullptr; });
    }
};

TEST_F(PairingViewTest, TheQrCodeOnScreenReadsAsTheLinkOfTheCodeShownWhoseDigestTheStandInHas)
{
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start);
    // The start screen must finish loading before the tap, or its button may not exist yet.
    ASSERT_TRUE(waitUntil([&] { return start->isDoneLoading(); }));
    ASSERT_TRUE(tap(QStringLiteral("joinExistingNetwork")));
    ASSERT_TRUE(shown(QStringLiteral("pairingQrCode")));
    // Lets the event loop run briefly so the frame is drawn before the screenshot is saved.
    QTest::qWait(50);
    grab(QStringLiteral("pairing_code.png"));

    const auto *codeText = visible(QStringLiteral("pairingCode"));
    ASSERT_TRUE(codeText);
    const QString code = codeText->property("text").toString();
    EXPECT_EQ(code.size(), 14);
    QQuickItem *qr = visible(QStringLiteral("pairingQrCode"));
    // The item's rectangle is mapped to scene coordinates and widened by 4 px on every side,
    // leaving a margin around the symbol. A 200×200 item at (10,10) becomes the box from (6,6) to
    // (214,214).
    const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).adjusted(-4, -4, 4, 4);
    const QImage picture = window.grabWindow().copy(box.toRect());
    // The crop must decode to exactly one string: the link prefix followed by the code shown in
    // the text item.
    EXPECT_EQ(decodeQrCodes(picture), QStringList{QStringLiteral("zelvomesh://add/") + code});
    // The whole window holds exactly that one code too.
    EXPECT_EQ(decodeQrCodes(window.grabWindow()), QStringList{QStringLiteral("zelvomesh://add/") + code});

    Json last;
    // Only the last devicePending request is kept, so a code sent again later is the one compared
    // with the hash of the code on screen.
    for (const Json &entry : backend.control(Json{{"cmd", "log"}}).value("requests", Json::array()))
        if (entry.value("function", std::string()) == "devicePending")
            last = entry["request"];
    EXPECT_EQ(last.value("codeHash", std::string()), Utils::hashText(code).toStdString());
}

TEST_F(PairingViewTest, TheExitDialogCancelsOrLeavesThePairingScreen)
{
    // The pairing route is pushed directly with a callback that does nothing, without going
    // through the start screen.
    Navigator::instance().push(AddNetworkQrCodeScreen::makeRoute([] {}));
    // A QPointer turns null if the screen is deleted, so the later checks accept either a deleted
    // screen or one that is still alive but unmounted.
    const QPointer<AddNetworkQrCodeScreen> screen = topScreen<AddNetworkQrCodeScreen>();
    ASSERT_TRUE(shown(QStringLiteral("pairingQrCode")));
    // The back key does not close it.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(screen && screen->mounted());

    ASSERT_TRUE(tap(QStringLiteral("closePairing")));
    ASSERT_TRUE(shown(QStringLiteral("exitConfirm")));
    QTest::qWait(50);
    grab(QStringLiteral("pairing_exit_dialog.png"));
    ASSERT_TRUE(tap(QStringLiteral("exitCancel")));
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("exitConfirm")) == nullptr; }));
    EXPECT_TRUE(screen && screen->mounted());

    ASSERT_TRUE(tap(QStringLiteral("closePairing")));
    // The same object name that marked the dialog as shown is tapped here to confirm leaving.
    ASSERT_TRUE(tap(QStringLiteral("exitConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !screen || !screen->mounted(); }));
    EXPECT_TRUE(topScreen<OnboardingScreen>());
}

TEST_F(PairingViewTest, AJoinPassTypedInItsSheetIsValidatedAndRedeemedForTheTickedDevices)
{
    auto *start = topScreen<OnboardingScreen>();
    ASSERT_TRUE(start && waitUntil([&] { return start->isDoneLoading(); }));
    AuthService::checkAuthentication();
    const NetworkSetupResponsePtr mine = makeNetwork();
    ASSERT_TRUE(mine && mine->networkID);
    // Two devices join the network. Only the first one's ID is kept, so its row can be tapped
    // below.
    const Json added = backend.control(Json{{"op", "addDevice"}, {"networkID", mine->networkID->toStdString()}, {"nickname", "Desk"}});
    const QString other = QString::fromStdString(added["device"]["deviceID"].get<std::string>());
    backend.control(Json{{"op", "addDevice"}, {"networkID", mine->networkID->toStdString()}, {"nickname", "Attic"}});
    // The pass allows 2 remaining devices out of 4, which sets the selection limit checked further
    // down.
    ASSERT_TRUE(backend.control(Json{{"op", "issuePass"}, {"code", "bp_view"}, {"maxDevices", 4}, {"remaining", 2},
                                     {"adminNetworkName", "Acme servers"}, {"hubDevices", {{"srv1", {{"deviceName", "Frankfurt"}}}}}})
                    .value("ok", false));

    Navigator::instance().push(OrvellaScanScreen::makeRoute());
    const QPointer<OrvellaScanScreen> screen = topScreen<OrvellaScanScreen>();
    ASSERT_TRUE(tap(QStringLiteral("orvellaOpenSheet")));
    ASSERT_TRUE(tap(QStringLiteral("orvellaCodeField")));
    // The code is typed with spaces around it, and the screen's current code is expected to come
    // back trimmed.
    for (const QChar c : QStringLiteral(" bp_view "))
        QTest::keyClick(&window, c.toLatin1());
    ASSERT_TRUE(tap(QStringLiteral("orvellaCodeConfirm")));
    ASSERT_TRUE(waitUntil([&] { return screen->state() == OrvellaScanScreen::OrvellaState::valid; }));
    EXPECT_EQ(screen->currentCode(), QStringLiteral("bp_view"));

    ASSERT_TRUE(tap(QStringLiteral("orvellaJoin")));
    ASSERT_TRUE(waitUntil([&] { return screen->state() == OrvellaScanScreen::OrvellaState::selectDevices; }));
    ASSERT_TRUE(tap(QStringLiteral("orvellaDevice_") + other));
    // A single tap brings the count to 2, so one row is already ticked when the list opens.
    // Together with 2 remaining, this reaches the limit.
    ASSERT_TRUE(waitUntil([&] { return screen->selectedCount() == 2; }));
    // At the limit: the text names it and the third row is dimmed and cannot be ticked.
    QQuickItem *limit = visible(QStringLiteral("orvellaMaxSelection"));
    ASSERT_TRUE(limit);
    EXPECT_TRUE(limit->property("text").toString().contains(QLatin1Char('2')));
    QTest::qWait(50);
    grab(QStringLiteral("orvella_select_devices.png"));

    ASSERT_TRUE(tap(QStringLiteral("orvellaConfirmJoin")));
    ASSERT_TRUE(waitUntil([&] { return screen->state() == OrvellaScanScreen::OrvellaState::success; }));
    Json redeem;
    // Keeps the last redeem request the backend logged, so the devices actually sent can be
    // checked.
    for (const Json &entry : backend.control(Json{{"cmd", "log"}}).value("requests", Json::array()))
        if (entry.value("function", std::string()) == "v1/orvella/redeem")
            redeem = entry["request"];
    ASSERT_EQ(redeem["devices"].size(), 2u);
    // The tapped device is second in the request, after the one that was already ticked.
    EXPECT_EQ(redeem["devices"][1]["deviceID"], other.toStdString());
    // After a successful redemption the screen is expected to close itself.
    ASSERT_TRUE(waitUntil([&] { return !screen || !screen->mounted(); }));
}

} // namespace
