// The keyboard and the accessibility tree on the real root view, offscreen: each sheet's and
// dialog's field has the focus when shown and takes what is typed, Esc closes what a tap
// outside closes, and the dialogs' buttons are in the tree with their names and states.
#include "root_view_fixture.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"
#include "screens/network_page/page_sheets.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "screens/settings/settings_dialogs.h"
#include "screens/settings/settings_screen.h"
#include "support/accessible_tree.h"
#include "widgets/alert_dialog.h"
#include "widgets/elements.h"
#include "widgets/nickname_sheet.h"

#include <functional>

using namespace zelvo::test;
using namespace zelvo::test::view;

namespace {

// Opens the tabs before each test and keeps the container as the parent that the form sheets and
// the question dialog are shown on.
class KeyboardViewTest : public RootViewTest {
protected:
    void SetUp() override
    {
        // The English texts are set before the base SetUp builds the root view, so the labels and
        // error strings compared below are English from the start.
        useEnglishTexts();
        RootViewTest::SetUp();
        openTabs();
        tabs = topScreen<NetworkContainerScreen>();
    }
    void TearDown() override
    {
        RootViewTest::TearDown();
        // The base teardown runs first; the static snack-bar flag is then cleared again so it does
        // not carry over into the next test.
        Elements::snackBarShowing = false;
    }
    // The text input of the shown field named `name`, when it has the keyboard focus.
    QQuickItem *focusedInput(const QString &name)
    {
        QQuickItem *field = findVisible(window.contentItem(), name);
        if (!field)
            return nullptr;
        // Focus is checked on the inner item a field exposes through its "input" property; a field
        // without that property is checked itself.
        auto *input = field->property("input").value<QQuickItem *>();
        if (!input)
            input = field;
        // Null both when no visible field has that name and when it has no active focus, so a
        // failed ASSERT on the result covers both cases.
        return input->hasActiveFocus() ? input : nullptr;
    }

    NetworkContainerScreen *tabs = nullptr;
};

// What a person types, one key at a time, to the window's focused item.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

PageFormSheet *formSheet(bool codeField)
{
    // With codeField true, the typed "abCD12efGH34" comes back grouped as "abCD-12ef-GH34"; with
    // false, "Laptop 2" is kept as typed.
    PageFormSheet::Options options;
    options.title = QStringLiteral("New device");
    options.description = QStringLiteral("Enter the code");
    options.confirmLabel = QStringLiteral("Confirm");
    options.codeField = codeField;
    return new PageFormSheet(std::move(options));
}

} // namespace

TEST_F(KeyboardViewTest, EachSheetsAndDialogsFieldHasTheFocusWhenShownAndTakesTyping)
{
    const struct Case {
        const char *what;
        std::function<void(NetworkContainerScreen *)> show;
        const char *field;
        QString typed;
        // What the sheet's state holds afterwards; empty: the field's own text is read.
        std::function<QString()> held;
        QString expected;
    } cases[] = {
        {"add-device code", [](auto *tabs) { PageFormSheet::show(tabs, formSheet(true)); }, "sheetField",
         QStringLiteral("abCD12efGH34"),
         [] { return qobject_cast<PageFormSheet *>(Navigator::instance().top()->screen())->text(); },
         QStringLiteral("abCD-12ef-GH34")},
        {"rename and new hub", [](auto *tabs) { PageFormSheet::show(tabs, formSheet(false)); }, "sheetField",
         QStringLiteral("Laptop 2"),
         [] { return qobject_cast<PageFormSheet *>(Navigator::instance().top()->screen())->text(); },
         QStringLiteral("Laptop 2")},
        {"nickname", [](auto *) { Elements::showEnterUserOrDeviceDetailsBottomSheet(false, {}); }, "nicknameField",
         QStringLiteral("Kitchen"), nullptr, QStringLiteral("Kitchen")},
        {"support access code", [](auto *) { Navigator::instance().push(AccessCodeDialog::makeRoute()); },
         "accessCodeField", QStringLiteral("s3cret"),
         [] { return qobject_cast<AccessCodeDialog *>(Navigator::instance().top()->screen())->text(); },
         QStringLiteral("s3cret")},
        {"settings' pass code", [](auto *) { Navigator::instance().push(OrvellaPassSheet::makeRoute(nullptr)); },
         "orvellaPassField", QStringLiteral("TRY-PASS-1"),
         [] { return qobject_cast<OrvellaPassSheet *>(Navigator::instance().top()->screen())->code(); },
         QStringLiteral("TRY-PASS-1")},
        {"join-pass code",
         [](auto *) {
             Navigator::instance().push(OrvellaScanScreen::makeRoute());
             // The code sheet opens over the scan screen, so it becomes the top route that the
             // case's held function reads.
             qobject_cast<OrvellaScanScreen *>(Navigator::instance().top()->screen())->showCodeInputSheet();
         },
         "orvellaCodeField", QStringLiteral("bp_typed"),
         [] {
             auto *sheet = qobject_cast<OrvellaCodeSheet *>(Navigator::instance().top()->screen());
             // A missing sheet yields an empty string, which fails the comparison instead of
             // dereferencing null.
             return sheet ? sheet->owner()->manualCode() : QString();
         },
         QStringLiteral("bp_typed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The depth is taken before showing, so the Esc loop closes exactly what this case pushed;
        // in the join-pass case that includes the scan screen under the code sheet.
        const int depth = Navigator::instance().depth();
        c.show(tabs);
        // Gives the sheet time on both the virtual and the real clock to appear and take focus
        // before the field is looked up.
        settle(50);
        QQuickItem *input = focusedInput(QString::fromLatin1(c.field));
        ASSERT_TRUE(input) << "the field has no keyboard focus when shown";
        typeText(&window, c.typed);
        settle(20);
        EXPECT_EQ(c.held ? c.held() : input->property("text").toString(), c.expected);
        // Esc closes it as a tap outside does.
        while (Navigator::instance().depth() > depth) {
            const int before = Navigator::instance().depth();
            QTest::keyClick(&window, Qt::Key_Escape);
            settle(20);
            // Each Esc must lower the depth by at least one; otherwise the assertion ends the case
            // instead of looping forever.
            ASSERT_LT(Navigator::instance().depth(), before) << "Esc left the sheet open";
        }
    }
}

TEST_F(KeyboardViewTest, TheAddDeviceCodeTakesEitherCaseAndSaysWhatItRefuses)
{
    PageFormSheet::show(tabs, formSheet(true));
    settle(50);
    auto *sheet = qobject_cast<PageFormSheet *>(Navigator::instance().top()->screen());
    ASSERT_TRUE(focusedInput(QStringLiteral("sheetField")));
    // The ten characters come back in groups of four joined by hyphens, with their mixed case
    // kept: "abcd-EFGH-ij".
    typeText(&window, QStringLiteral("abcdEFGHij"));
    settle(20);
    EXPECT_EQ(sheet->text(), "abcd-EFGH-ij");
    EXPECT_EQ(sheet->fieldError(), "");
    // Past the twelfth character, and a character outside the code's alphabet: refused, and said.
    typeText(&window, QStringLiteral("kl"));
    // "kl" brings the code to twelve characters, so M would be the thirteenth; the text stays
    // "abcd-EFGH-ijkl" and the length error is set.
    QTest::keyClick(&window, Qt::Key_M);
    settle(20);
    EXPECT_EQ(sheet->text(), "abcd-EFGH-ijkl");
    EXPECT_EQ(sheet->fieldError(), Utils::getString("code_has_twelve_characters"));
    // A screen reader hears the refusal, and the field by what goes in it.
    EXPECT_EQ(shownAccessible(window, QAccessible::EditableText, QStringLiteral("Enter the code")).size(), 1u)
        << describeAccessible(window).toStdString();
    EXPECT_EQ(shownAccessible(window, QAccessible::StaticText, Utils::getString("code_has_twelve_characters")).size(), 1u);
    // Backspace removes the "l" and clears the error, so the refusal message lasts only until the
    // next accepted edit.
    QTest::keyClick(&window, Qt::Key_Backspace);
    settle(20);
    EXPECT_EQ(sheet->text(), "abcd-EFGH-ijk");
    EXPECT_EQ(sheet->fieldError(), "");
    // With eleven characters there is room for one more, so "!" is refused for its character
    // rather than for length; the test checks only that some error is shown.
    typeText(&window, QStringLiteral("!"));
    settle(20);
    EXPECT_EQ(sheet->text(), "abcd-EFGH-ijk");
    EXPECT_FALSE(sheet->fieldError().isEmpty());
}

TEST_F(KeyboardViewTest, TheQuestionAndAlertDialogsAreInTheAccessibilityTreeWithTheirTextsAndButtons)
{
    const struct Case {
        const char *what;
        std::function<void()> show;
        QStringList buttons;
    } cases[] = {
        // The network page's questions (remove a device, delete a hub, stop an exit node) and the
        // onboarding reset are these.
        {"question", [&] {
             // nothing() hands the dialog a coroutine that returns at once.
             ConfirmDialog::show(tabs, new ConfirmDialog([] { return nothing(); }, QStringLiteral("Remove device"),
                                                         QStringLiteral("It leaves the network at once."),
                                                         QStringLiteral("Yes, remove it"), QStringLiteral("Cancel")));
         }, {QStringLiteral("Cancel"), QStringLiteral("Yes, remove it")}},
        {"alert", [] {
             AlertDialog::show(new AlertDialog(QStringLiteral("Remove device"), QStringLiteral("It leaves the network at once."),
                                               {{QStringLiteral("OK"), QStringLiteral("ok"), [](AlertDialog &d) { d.close(); }}}));
         }, {QStringLiteral("OK")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        settle(50);
        // A screen reader hears what is asked, not only the answers.
        EXPECT_EQ(shownAccessible(window, QAccessible::Heading, QStringLiteral("Remove device")).size(), 1u)
            << describeAccessible(window).toStdString();
        EXPECT_EQ(shownAccessible(window, QAccessible::StaticText, QStringLiteral("It leaves the network at once.")).size(), 1u);
        // Each label must match exactly one shown, enabled button; the order of the labels is not
        // checked.
        for (const QString &label : c.buttons) {
            const std::vector<AccessibleNode> buttons = shownAccessible(window, QAccessible::Button, label);
            ASSERT_EQ(buttons.size(), 1u) << label.toStdString() << "\n" << describeAccessible(window).toStdString();
            EXPECT_TRUE(buttons.front().enabled());
        }
        QTest::keyClick(&window, Qt::Key_Escape);
        settle(50);
        // The heading leaving the tree is what shows that the dialog closed.
        EXPECT_TRUE(shownAccessible(window, QAccessible::Heading, QStringLiteral("Remove device")).empty()) << "Esc closes it";
    }
}
