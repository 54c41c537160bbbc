// The first views compile on the QML engine's loader thread while the event loop goes on, and
// what is shown later is that compilation, not a second one.
#include "shell/view_precompiler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

bool waitUntilCompiled(const ViewPrecompiler &precompiler)
{
    QElapsedTimer timer;
    timer.start();
    while (precompiler.pending() > 0 && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return precompiler.pending() == 0;
}

} // namespace

TEST(ViewPrecompiler, CompilesInTheBackgroundAndTheViewShownLaterIsThatCompilation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("Good.qml"));
    const QString broken = dir.filePath(QStringLiteral("Broken.qml"));
    writeFile(good, "import QtQuick\nItem { objectName: \"compiled first\" }\n");
    writeFile(broken, "import QtQuick\nItem { notAProperty: 1 }\n");
    QQmlEngine engine;

    auto precompiler = std::make_unique<ViewPrecompiler>(
        engine, QList<QUrl>{QUrl::fromLocalFile(good), QUrl::fromLocalFile(broken)});
    // Nothing was compiled on the event loop's thread before it returned.
    EXPECT_EQ(precompiler->pending(), 2);
    ASSERT_TRUE(waitUntilCompiled(*precompiler));

    // A view changed on disk meanwhile is shown as it was compiled: no second compilation.
    writeFile(good, "import QtQuick\nItem { objectName: \"compiled again\" }\n");
    QQmlComponent shown(&engine, QUrl::fromLocalFile(good));
    ASSERT_TRUE(shown.isReady()) << shown.errorString().toStdString();
    std::unique_ptr<QObject> root(shown.create());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->objectName(), QStringLiteral("compiled first"));

    // A view that does not compile leaves its errors to the one that shows it.
    precompiler.reset();
    QQmlComponent failed(&engine, QUrl::fromLocalFile(broken));
    EXPECT_TRUE(failed.isError());
    EXPECT_TRUE(failed.errorString().contains(QStringLiteral("notAProperty"))) << failed.errorString().toStdString();
}
