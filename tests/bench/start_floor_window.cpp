// The bare window plus only what the start screen cannot do without: its texts in Montserrat,
// its picture decoded at the size it is drawn, the key work of a sealed request (Ed25519,
// X25519, AES-CBC, SHA-256) and one TLS request (refused at once here). The start-up benchmark
// prints it beside the bare window and the application: what the application spends above it
// is ours to cut, what lies below it is not.
#include "bare_window.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQuickItem>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

void sealOnce()
{
    unsigned char message[64];
    RAND_bytes(message, sizeof message);
    EVP_PKEY *signer = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EVP_PKEY *mine = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    EVP_PKEY *theirs = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    if (!signer || !mine || !theirs)
        qFatal("no keys");

    unsigned char signature[64];
    size_t signatureSize = sizeof signature;
    EVP_MD_CTX *sign = EVP_MD_CTX_new();
    EVP_DigestSignInit(sign, nullptr, nullptr, nullptr, signer);
    EVP_DigestSign(sign, signature, &signatureSize, message, sizeof message);
    EVP_MD_CTX_free(sign);

    unsigned char secret[32];
    size_t secretSize = sizeof secret;
    EVP_PKEY_CTX *derive = EVP_PKEY_CTX_new(mine, nullptr);
    EVP_PKEY_derive_init(derive);
    EVP_PKEY_derive_set_peer(derive, theirs);
    EVP_PKEY_derive(derive, secret, &secretSize);
    EVP_PKEY_CTX_free(derive);

    unsigned char key[32], iv[16], sealed[sizeof message + 16];
    unsigned int keySize = 0;
    EVP_Digest(secret, secretSize, key, &keySize, EVP_sha256(), nullptr);
    RAND_bytes(iv, sizeof iv);
    int written = 0, last = 0;
    EVP_CIPHER_CTX *cipher = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(cipher, EVP_aes_256_cbc(), nullptr, key, iv, 1);
    EVP_CipherUpdate(cipher, sealed, &written, message, sizeof message);
    EVP_CipherFinal_ex(cipher, sealed + written, &last);
    EVP_CIPHER_CTX_free(cipher);

    EVP_PKEY_free(signer);
    EVP_PKEY_free(mine);
    EVP_PKEY_free(theirs);
}

QByteArray startScreen()
{
    const QByteArray picture = "file://" ZELVO_SOURCE_DIR "/assets/images/img_homescreenimage.png";
    return "import QtQuick\n"
           "Item {\n"
           "  anchors.fill: parent\n"
           "  Image { anchors.fill: parent; fillMode: Image.PreserveAspectCrop; sourceSize: Qt.size(416, 736);"
           " source: '" + picture + "' }\n"
           "  Column {\n"
           "    x: 24; y: 48; spacing: 16\n"
           "    Repeater {\n"
           "      model: ['WELCOME TO <b>ZELVOMESH</b>', 'Join an existing Zelvo network',"
           " 'Just give me Zelvo VPN', 'Create my Zelvo network', 'Recover my setup']\n"
           "      Text { width: 300; wrapMode: Text.Wrap; textFormat: Text.StyledText; color: 'white';"
           " font.family: 'Montserrat'; font.pixelSize: index ? 16 : 32; text: modelData }\n"
           "    }\n"
           "  }\n"
           "}\n";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    QQmlEngine engine;
    QQuickItem *root = showBareWindow(window, engine);
    if (!root)
        return 1;

    // After the first frame, as the application does it.
    QNetworkAccessManager network;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        for (const char *weight : {"400", "500", "600", "700"})
            QFontDatabase::addApplicationFont(QStringLiteral(ZELVO_SOURCE_DIR "/assets/fonts/Montserrat-%1.ttf").arg(weight));
        QQmlComponent start(&engine);
        start.setData(startScreen(), QUrl());
        auto *screen = qobject_cast<QQuickItem *>(start.create());
        if (!screen)
            qFatal("%s", qPrintable(start.errorString()));
        screen->setParentItem(root);
        sealOnce();
        network.get(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:9/"))));
    }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    return QGuiApplication::exec();
}
