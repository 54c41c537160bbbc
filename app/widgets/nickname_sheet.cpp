/*
 * Holds the nickname sheet's texts. Confirm and skip call the answer action with the sheet, a
 * nickname and whether the nickname names a device. Neither of them closes the sheet; the answer
 * action does that through close.
 */
#include "widgets/nickname_sheet.h"

#include "core/crypto/crypto_utils.h"
#include "core/utils/translations.h"
#include "shell/navigator.h"
#include "widgets/elements.h"

NicknameSheet::NicknameSheet(bool isUser, Answer answer) : m_isUser(isUser), m_answer(std::move(answer)) {}

QString NicknameSheet::title() const
{
    return Utils::getString(m_isUser ? QStringLiteral("add_user") : QStringLiteral("add_device"));
}

QString NicknameSheet::prompt() const
{
    return Utils::getString(m_isUser ? QStringLiteral("enter_nickname_for_user")
                                     : QStringLiteral("enter_nickname_for_device"));
}

void NicknameSheet::confirm(const QString &text)
{
    // Once the sheet is no longer mounted, taps do nothing.
    if (!mounted())
        return;
    if (text.isEmpty()) {
        // The sheet itself serves as the snack bar's context, and the answer does not run.
        Elements::showSnackBar(this, Utils::getString(m_isUser ? QStringLiteral("please_enter_nickname_for_user")
                                                               : QStringLiteral("please_enter_nickname_for_device")));
        return;
    }
    if (m_answer)
        m_answer(this, text, !m_isUser);
}

void NicknameSheet::skip()
{
    if (!mounted())
        return;
    // The default name is a random code of defaultNameLength (10) characters.
    if (m_answer)
        m_answer(this, Utils::generateRandomCode(defaultNameLength), !m_isUser);
}

void NicknameSheet::close()
{
    if (route())
        Navigator::instance().remove(route());
}
