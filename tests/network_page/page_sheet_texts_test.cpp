// The network page's sheets and confirmations as a person reads them: their texts, not their keys.
#include "network_page_fixture.h"

namespace {

using PageSheetTextsTest = NetworkPageTest;

TEST_F(PageSheetTextsTest, TheFormSheetsAndConfirmationsShowTheirTranslatedTexts)
{
    const QString other = addDevice({{"deviceInfo", {{"name", "Printer"}, {"model", "linux - printer"}}}});
    openPage();
    ASSERT_TRUE(page);
    // Opens a sheet with the given action and returns its title and confirm label, both empty when
    // no form sheet is on top; it closes the sheet and drains so that the next case starts on the
    // bare page.
    const auto sheetTitleAfter = [this](const std::function<void()> &open) {
        open();
        auto *sheet = topScreen<PageFormSheet>();
        const QString title = sheet ? sheet->title() : QString();
        const QString confirm = sheet ? sheet->confirmLabel() : QString();
        if (sheet)
            sheet->close();
        drain();
        return std::pair{title, confirm};
    };
    const struct {
        std::function<void()> open;
        const char *title;
    } sheets[] = {
        {[this] { page->tapNewHub(); }, "create_quillon_hub"},
        {[this] { page->tapAddDevice(); }, "new_device"},
        {[this, other] {
             page->openDeviceMenu(other);
             if (auto *menu = topScreen<PageMenu>())
                 menu->choose(QStringLiteral("edit_name"));
             // Advances the virtual clock so that whatever the menu choice schedules runs before
             // the title is read.
             advance(500);
         },
         "edit_device"},
    };
    for (const auto &c : sheets) {
        SCOPED_TRACE(c.title);
        const auto [title, confirm] = sheetTitleAfter(c.open);
        EXPECT_EQ(title, Utils::getString(QString::fromLatin1(c.title)));
        // A sheet that shows its raw key instead of the translated text fails here.
        EXPECT_NE(title, QString::fromLatin1(c.title));
        // Neither key may stand as the confirm button's label.
        EXPECT_NE(confirm, QStringLiteral("confirm"));
        EXPECT_NE(confirm, QStringLiteral("create_quillon_hub"));
    }

    // A confirmation's message has its device name put in.
    page->openDeviceMenu(other);
    auto *menu = topScreen<PageMenu>();
    ASSERT_TRUE(menu);
    menu->choose(QStringLiteral("remove_device"));
    advance(500);
    auto *dialog = topScreen<ConfirmDialog>();
    ASSERT_TRUE(dialog);
    // The name given in the added device's info must appear in the dialog's message.
    EXPECT_TRUE(dialog->property("message").toString().contains(QStringLiteral("Printer")));
}

} // namespace
