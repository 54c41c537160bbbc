// The chooser's page on the real root offscreen: taps open folders, go up and choose a file; a
// typed name saves.
#include "files/files_fixture.h"
#include "support/accessible_tree.h"
#include "support/view_window.h"

#include "shell/navigator.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Registers the statically linked QML module, so the page's types can be found.
Q_IMPORT_QML_PLUGIN(ZelvomeshPlugin)

using namespace zelvo;
using namespace zelvo::test;

namespace {

class FilesView : public FilesTest, protected ViewWindow {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        // Time moves only when waitUntil runs the clock or a test advances it.
        clock.setAutoAdvance(false);
        prepareView();
        MyApp::instance().mount();
        ASSERT_EQ(showRoot(), QString());
    }
    void TearDown() override
    {
        // The view is released before the application restarts.
        root.reset();
        MyApp::instance().restart();
        size_utils::reset();
        FilesTest::TearDown();
    }
    // Runs the virtual clock until done holds, and answers whether it did.
    bool waitUntil(const std::function<bool()> &done) { return runUntil(clock, done); }
    bool tap(const QString &name)
    {
        // Taps the item with that object name once it is shown, waiting on the same virtual clock.
        return tapWhenShown(name, [this](const std::function<bool()> &done) { return waitUntil(done); });
    }
    // "Save" as assistive technology reads it: one shown button, enabled or not.
    std::optional<bool> saveEnabled()
    {
        const std::vector<AccessibleNode> found =
            shownAccessible(window, QAccessible::Button, Utils::getString(QStringLiteral("save")));
        // Anything other than exactly one button fails the test and prints the accessible tree.
        if (found.size() != 1) {
            ADD_FAILURE() << found.size() << " \"Save\" buttons in\n" << describeAccessible(window).toStdString();
            return std::nullopt;
        }
        return found.front().enabled();
    }
};

} // namespace

TEST_F(FilesView, TapsOpenAFolderGoUpAndChooseAFile)
{
    Choice chosen;
    QCoro::Task<> opening = chooseInto(request(FileChooser::Mode::open), &chosen);
    // Entries are named "fileChooserEntry_" followed by the entry's name.
    ASSERT_TRUE(tap(QStringLiteral("fileChooserEntry_A")));
    ASSERT_TRUE(waitUntil([] { return shown() && shown()->folderName() == QLatin1String("A"); }));
    ASSERT_TRUE(tap(QStringLiteral("fileChooserEntry_inner.txt")));
    ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, QDir(dir.path()).filePath("A/inner.txt"));

    Choice again;
    QCoro::Task<> reopening = chooseInto(request(FileChooser::Mode::open), &again);
    ASSERT_TRUE(tap(QStringLiteral("fileChooserEntry_A")));
    ASSERT_TRUE(tap(QStringLiteral("fileChooserUp")));
    ASSERT_TRUE(waitUntil([this] { return shown() && shown()->folderPath() == QDir(dir.path()).absolutePath(); }));
    ASSERT_TRUE(tap(QStringLiteral("fileChooserEntry_z.txt")));
    ASSERT_TRUE(waitUntil([&] { return again.has_value(); }));
    EXPECT_EQ(*again, QDir(dir.path()).filePath("z.txt"));
}

TEST_F(FilesView, ATypedNameSavesAndAnEmptyOneCannot)
{
    Choice saved;
    QCoro::Task<> saving = chooseInto(request(FileChooser::Mode::save, QString(), QStringLiteral("json")), &saved);
    // No name yet: "Save" does nothing.
    ASSERT_TRUE(tap(QStringLiteral("fileChooserSave")));
    // Both virtual and real time are let pass, so that a save, if one were wrongly started, would
    // have answered by now.
    clock.advanceBy(1000);
    QTest::qWait(50);
    EXPECT_FALSE(saved);
    // With no name, the button must also be reported as disabled.
    EXPECT_EQ(saveEnabled(), false) << "a button that does nothing reads as enabled";

    // The name field must be visible before it is tapped and typed into.
    QQuickItem *field = findVisible(window.contentItem(), QStringLiteral("fileChooserName"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(tap(QStringLiteral("fileChooserName")));
    for (const char key : std::string("office"))
        QTest::keyClick(&window, key);
    // Waits until the typed characters have reached the screen's file name.
    ASSERT_TRUE(waitUntil([] { return shown() && shown()->fileName() == QLatin1String("office"); }));
    EXPECT_EQ(saveEnabled(), true);
    ASSERT_TRUE(tap(QStringLiteral("fileChooserSave")));
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    // The typed "office" is saved with the type's extension added.
    EXPECT_EQ(*saved, QDir(dir.path()).filePath("office.json"));
}
