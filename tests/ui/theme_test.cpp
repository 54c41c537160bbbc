/*
 * Checks the theme's constants and the scaling of design measures to the window: colours read from
 * hex, the translucent colours and shadows, and size_utils, whose view source supplies the window
 * size and insets. The size tests start and end with size_utils::reset so that no kept size leaks
 * into the next test.
 */
#include "theme/app_style.h"
#include "theme/color_constant.h"
#include "theme/ds_colors.h"
#include "theme/ds_effects.h"
#include "theme/size_utils.h"

#include <gtest/gtest.h>

namespace {

// Points size_utils at a size the test can change; the reset first drops any size kept from
// before.
void useWindow(QSizeF *size)
{
    size_utils::reset();
    size_utils::setViewSource({[size] { return *size; }, {}});
}

} // namespace

TEST(ColorConstant, FromHexReadsSixDigitsAsOpaqueAndEightWithTheirAlpha)
{
    for (const char *text : {"#1e192c", "1e192c", "#ff1e192c"})
        EXPECT_EQ(ColorConstant::fromHex(QString::fromLatin1(text)).rgba(), 0xFF1E192Cu) << text;
    EXPECT_EQ(ColorConstant::fromHex(QStringLiteral("#338a8793")).rgba(), 0x338A8793u);
    // rgba is AARRGGBB, so the leading 0xCC is the alpha.
    EXPECT_EQ(ColorConstant::deepOrange600Cc.rgba(), 0xCCEF5228u);
    EXPECT_EQ(ColorConstant::deepOrange60033.rgba(), 0xFF55BD59u);
    EXPECT_EQ(ColorConstant::blue80.rgba(), 0xFF28C5EFu);
}

TEST(DSColors, TranslucentColoursAndShadows)
{
    // 102 is 40% of 255.
    EXPECT_EQ(DSColors::grayAt40Percent.rgba(), qRgba(0x6E, 0x6F, 0x74, 102));
    EXPECT_EQ(DSColors::grayAt0Percent.alpha(), 0);
    EXPECT_EQ(DSColors::circleGreenAt40Percent.rgba(), qRgba(0x49, 0xC5, 0xC3, 102));
    ASSERT_EQ(DSEffects::shadow.size(), 1);
    EXPECT_EQ(DSEffects::shadow[0].blurRadius, 2);
    EXPECT_EQ(DSEffects::shadow[0].offset, QPointF());
    EXPECT_EQ(DSEffects::noShadow[0].blurRadius, 0);
}

TEST(SizeUtils, ScalesTheDesignFrameToTheWindow)
{
    QSizeF window(400, 720);
    useWindow(&window);
    // 25 * 400 / 390 = 25.641 and 25 * 720 / 801 = 22.471; getSize takes the smaller and cuts it
    // to 22.
    EXPECT_NEAR(size_utils::getHorizontalSize(25), 25.641, 0.001);
    EXPECT_NEAR(size_utils::getVerticalSize(25), 22.471, 0.001);
    EXPECT_EQ(size_utils::getSize(25), 22.0);
    EXPECT_EQ(AppStyle::txtMontserratRomanBold25().fontSize, 22.0);

    // 13.99 in the smaller direction is cut, not rounded.
    window = QSizeF(390 * 13.99 / 10, 801 * 2);
    // The width factor is 545.61 / 390 = 1.399 and the height factor 1602 / 801 = 2, so
    // getSize(10) takes 13.99 and cuts it to 13.
    useWindow(&window);
    EXPECT_EQ(size_utils::getSize(10), 13.0);

    // Only the third argument is set, and it comes back as the right margin scaled by width / 390.
    const QMarginsF right = size_utils::getMarginOrPadding({}, {}, 39);
    EXPECT_EQ(right.left(), 0);
    EXPECT_EQ(right.top(), 0);
    EXPECT_EQ(right.bottom(), 0);
    EXPECT_NEAR(right.right(), 39 * window.width() / 390, 1e-9);
    size_utils::reset();
}

TEST(SizeUtils, KeepsTheFirstSizeButReadsInsetsAnew)
{
    QSizeF window(400, 720);
    QMarginsF insets;
    size_utils::reset();
    size_utils::setViewSource({[&window] { return window; }, [&insets] { return insets; }});
    // The first read keeps 400x720 and later changes to the size are ignored, but insets are read
    // on each call: 720 - 20 - 10 = 690.
    EXPECT_EQ(size_utils::width(), 400);
    window = QSizeF(300, 1000);
    EXPECT_EQ(size_utils::width(), 400);
    EXPECT_EQ(size_utils::height(), 720);
    insets = QMarginsF(0, 20, 0, 10);
    EXPECT_EQ(size_utils::height(), 690);
    size_utils::reset();
}

TEST(SizeUtils, WithoutAWindowMeasuresAreNotScaledAndNothingIsKept)
{
    size_utils::reset();
    // With no source, 25 comes back unscaled and no size is kept, so the later source of width 780
    // scales 25 by 780 / 390 to 50.
    EXPECT_EQ(size_utils::getHorizontalSize(25), 25);
    QSizeF window(780, 801);
    size_utils::setViewSource({[&window] { return window; }, {}});
    EXPECT_EQ(size_utils::getHorizontalSize(25), 50);
    size_utils::reset();
}
