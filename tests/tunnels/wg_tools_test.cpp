// The configuration text as WireGuard's own tools take it: wg-quick's "strip" (the part that goes
// to wg), checked against the rules of "wg setconf" (keys through "wg pubkey"), and "wg setconf"
// itself on an interface in a network namespace of the test's own when the kernel has WireGuard.
#include "core/tunnels/wg_config_text.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A key as WireGuard writes it: base64 of 32 bytes.
QString key(char fill) { return QString::fromLatin1(QByteArray(32, fill).toBase64()); }

WgPeerModelPtr peer(const QString &publicKey, std::optional<QString> endpoint, const QString &allowed)
{
    // Unlike the text tests' helper, this peer never has a pre-shared key.
    auto p = std::make_shared<WgPeerModel>();
    p->publicKey = publicKey;
    p->endpoint = std::move(endpoint);
    p->allowedIPs = allowed;
    return p;
}

// A mesh with an exit peer, where two device records are bad: one without a key and one whose
// endpoint has no port.
WgConfigModelPtr meshWithTwoBadRecords()
{
    auto c = std::make_shared<WgConfigModel>();
    c->interface = std::make_shared<WgInterfaceModel>();
    c->interface->privateKey = key('p');
    c->interface->address = QStringLiteral("10.8.0.2/32, fd00::2/128");
    c->interface->listenPort = 51820;
    c->interface->dns = QStringLiteral("1.1.1.1, 8.8.8.8");
    c->peers = {peer(key('a'), QStringLiteral("203.0.113.5:51820"), "10.8.0.3/32"),
                peer(QString(), QStringLiteral("203.0.113.6:51820"), "10.8.0.4/32"),
                peer(key('c'), QStringLiteral("203.0.113.7"), "10.8.0.5/32"),
                peer(key('d'), std::nullopt, "10.8.0.6/32, fd00::6/128"),
                peer(key('e'), QStringLiteral("2001:db8::7:51820"), "0.0.0.0/0, ::/0")};
    return c;
}

// exitCode stays -1 when the program could not start or did not end normally.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // The exit code is -1 and the output is empty when the program does not start within 5
    // seconds, for example when it is not installed.
    process.start(program, arguments);
    ToolRun r;
    if (!process.waitForStarted(5000))
        return r;
    process.write(input);
    // Closing stdin lets a tool that reads it, such as wg pubkey, see the end of its input.
    process.closeWriteChannel();
    process.waitForFinished(10000);
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

bool isPort(const QString &text, int lowest)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    // toInt takes a leading '+', so it is refused here. lowest is 0 for ListenPort and
    // PersistentKeepalive and 1 for an endpoint port. For example, "65536" and "+5" both fail.
    return ok && !text.startsWith(QLatin1Char('+')) && port >= lowest && port <= 65535;
}

bool isKey(const QString &text)
{
    // wg pubkey reads a key exactly as setconf does and fails on anything else.
    return text.size() == 44 && run(QStringLiteral("wg"), {QStringLiteral("pubkey")}, text.toLatin1() + '\n').exitCode == 0;
}

bool isEndpoint(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || !isPort(text.mid(colon + 1), 1))
        return false;
    const QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')))
        return host.endsWith(QLatin1Char(']')) && QHostAddress(host.mid(1, host.size() - 2)).protocol() == QAbstractSocket::IPv6Protocol;
    return !host.contains(QLatin1Char(':'));
}

bool isAllowedIPs(const QString &text)
{
    for (const QString &part : text.split(QLatin1Char(','))) {
        // Each comma-separated part must parse as an address with a prefix, such as "::/0"; a null
        // address means the part was not understood.
        const auto subnet = QHostAddress::parseSubnet(part.trimmed());
        if (subnet.first.isNull())
            return false;
    }
    return true;
}

// What "wg setconf" would refuse in the stripped text, one entry per fault; empty when it takes it.
QStringList setconfFaults(const QString &stripped)
{
    // Walks the lines while keeping track of the current section. peerHasKey turns false on
    // entering [Peer] and true only on a valid PublicKey. It is checked at the next header and at
    // the end, so a keyless peer gives one fault.
    QStringList faults;
    QString section;
    bool peerHasKey = true;
    for (const QString &raw : stripped.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!peerHasKey)
                faults << QStringLiteral("a peer without PublicKey");
            section = line;
            peerHasKey = section != QLatin1String("[Peer]");
            if (section != QLatin1String("[Interface]") && section != QLatin1String("[Peer]"))
                faults << QStringLiteral("unknown section ") + line;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        bool ok = false;
        if (section == QLatin1String("[Interface]")) {
            if (name == QLatin1String("PrivateKey"))
                ok = isKey(value);
            else if (name == QLatin1String("ListenPort"))
                ok = isPort(value, 0);
        } else if (section == QLatin1String("[Peer]")) {
            if (name == QLatin1String("PublicKey"))
                ok = peerHasKey = isKey(value);
            else if (name == QLatin1String("Endpoint"))
                ok = isEndpoint(value);
            else if (name == QLatin1String("AllowedIPs"))
                ok = isAllowedIPs(value);
            else if (name == QLatin1String("PersistentKeepalive"))
                ok = isPort(value, 0);
        }
        // A name not listed for its section, or any line before the first header, leaves ok false
        // and counts as a fault.
        if (!ok)
            faults << line;
    }
    if (!peerHasKey)
        faults << QStringLiteral("a peer without PublicKey");
    return faults;
}

class WireGuardTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, where either tool is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("wg")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("wg-quick")).isEmpty())
            GTEST_SKIP() << "wireguard-tools are not installed (scripts/setup installs them)";
        ASSERT_TRUE(folder.isValid());
        // wg-quick wants an interface name and ".conf", and warns about a file others can read.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        path = folder.filePath(QStringLiteral("zelvo_t.conf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is narrowed to owner-only after it is opened and before the key is written, so
        // the key never sits in a file others can read.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        text = meshWithTwoBadRecords()->toWgConfig();
        // The text must not be empty: the two bad peers are left out rather than the whole
        // configuration being refused.
        ASSERT_FALSE(text.isEmpty());
        file.write(text.toUtf8());
    }

    // wg-quick's own reading of the file: what it hands to wg.
    QString strip()
    {
        // Not as root, the result is empty text, and wg-quick is never run.
        if (::geteuid() != 0)
            return QString();
        const ToolRun stripped = run(QStringLiteral("wg-quick"), {QStringLiteral("strip"), path});
        EXPECT_EQ(stripped.exitCode, 0) << stripped.err.toStdString();
        // Any stderr output counts as a failure, so a warning about file permissions would fail
        // the test too.
        EXPECT_TRUE(stripped.err.isEmpty()) << stripped.err.toStdString();
        return stripped.out;
    }

    QTemporaryDir folder;
    QString path;
    QString text;
};

TEST_F(WireGuardTools, StripLeavesTextThatSetconfTakes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "wg-quick runs only as root (it would ask sudo for a password)";
    const QString stripped = strip();
    // The interface lines wg does not know went; the three good peers are all there.
    EXPECT_FALSE(stripped.contains("Address") || stripped.contains("MTU") || stripped.contains("DNS"));
    // The three peers with a key and a valid endpoint or none remain.
    EXPECT_EQ(stripped.count(QStringLiteral("[Peer]")), 3);
    EXPECT_EQ(setconfFaults(stripped), QStringList());
}

// The checker itself must see what setconf refuses, or the test above shows nothing.
TEST_F(WireGuardTools, SetconfRulesRefuseTheBadRecords)
{
    // A bracketed IPv6 endpoint and mixed IPv4 and IPv6 allowed IPs must pass.
    const QString good = QStringLiteral("[Interface]\nPrivateKey = %1\nListenPort = 51820\n\n[Peer]\nPublicKey = %2\n"
                                        "Endpoint = [2001:db8::7]:51820\nAllowedIPs = 10.8.0.3/32, ::/0\nPersistentKeepalive = 25\n")
                             .arg(key('p'), key('a'));
    EXPECT_EQ(setconfFaults(good), QStringList());
    // The cases are an empty key, no port, an empty port, a too-short key, port 65536, and a peer
    // with no PublicKey line. Each must give at least one fault.
    for (const QString &bad : {QStringLiteral("[Peer]\nPublicKey = \nAllowedIPs = 10.8.0.4/32\n"),
                               QStringLiteral("[Peer]\nPublicKey = %1\nEndpoint = 203.0.113.7\n").arg(key('c')),
                               QStringLiteral("[Peer]\nPublicKey = %1\nEndpoint = 203.0.113.7:\n").arg(key('c')),
                               QStringLiteral("[Peer]\nPublicKey = AAA=\n"), QStringLiteral("[Interface]\nListenPort = 65536\n"),
                               QStringLiteral("[Peer]\nAllowedIPs = 10.8.0.4/32\n")})
        EXPECT_FALSE(setconfFaults(bad).isEmpty()) << bad.toStdString();
}

// "wg setconf" needs a WireGuard interface; the test makes one in a namespace of its own.
TEST_F(WireGuardTools, SetconfTakesTheStrippedText)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        GTEST_SKIP() << "a network namespace needs root and the ip tool";
    // The process id in the name keeps parallel runs from using the same namespace.
    const QString ns = QStringLiteral("zelvo-wgtest-%1").arg(::getpid());
    if (run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), ns}).exitCode != 0)
        GTEST_SKIP() << "no network namespace could be made";
    struct Namespace {
        QString name;
        // The destructor deletes the namespace on every way out of the test after it was made,
        // skips and failed assertions included.
        ~Namespace() { run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), name}); }
    } cleanup{ns};
    // wg0 is made inside the namespace only, so the host's interfaces are not touched.
    const ToolRun link = run(QStringLiteral("ip"), {QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("add"),
                                                QStringLiteral("wg0"), QStringLiteral("type"), QStringLiteral("wireguard")});
    if (link.exitCode != 0)
        GTEST_SKIP() << "this kernel has no WireGuard interface type (" << link.err.trimmed().toStdString()
                     << "): wg setconf cannot run here";
    const QString stripped = strip();
    const QString strippedPath = folder.filePath(QStringLiteral("stripped.conf"));
    QFile file(strippedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stripped.toUtf8());
    file.close();
    // wg runs inside the namespace, where wg0 exists.
    const ToolRun set = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("wg"),
                                               QStringLiteral("setconf"), QStringLiteral("wg0"), strippedPath});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    const ToolRun shown = run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("wg"),
                                                 QStringLiteral("showconf"), QStringLiteral("wg0")});
    // showconf must list the same three peers, so setconf took every peer in the stripped text.
    EXPECT_EQ(shown.out.count(QStringLiteral("[Peer]")), 3) << shown.out.toStdString();
}

} // namespace
