/*
 * Exposes the C++ theme constants and sizing functions to QML through one shared Theme object.
 * Each property getter returns a value from ColorConstant, DSColors, DSEffects or DSStyles. The
 * invokables forward to size_utils. The screen sizes pass the last build context to DSSizes, so
 * the metrics can take the view size from it.
 */
#include "theme/theme.h"

#include "shell/app_contexts.h"
#include "theme/color_constant.h"
#include "theme/ds_colors.h"
#include "theme/ds_effects.h"
#include "theme/ds_sizes.h"
#include "theme/ds_styles.h"
#include "theme/size_utils.h"

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    // Function-local static: every engine that asks gets the same object, which is created on the
    // first call.
    static Theme *theme = new Theme;
    // C++ ownership keeps the JavaScript engine from deleting the shared object when it collects
    // garbage.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

QColor Theme::gray900() const { return ColorConstant::gray900; }
QColor Theme::gray200() const { return ColorConstant::gray200; }
QColor Theme::whiteA700() const { return ColorConstant::whiteA700; }
QColor Theme::deepOrange60033() const { return ColorConstant::deepOrange60033; }
QColor Theme::deepOrange600Cc() const { return ColorConstant::deepOrange600Cc; }
QColor Theme::blueGray40033() const { return ColorConstant::blueGray40033; }
QColor Theme::blue50() const { return ColorConstant::blue50; }
QColor Theme::blue80() const { return ColorConstant::blue80; }
QColor Theme::grayAt40Percent() const { return DSColors::grayAt40Percent; }
QColor Theme::grayAt0Percent() const { return DSColors::grayAt0Percent; }
QColor Theme::darkBlueAt40Percent() const { return DSColors::darkBlueAt40Percent; }
QColor Theme::whiteAt60Percent() const { return DSColors::whiteAt60Percent; }
QColor Theme::blackAt60Percent() const { return DSColors::blackAt60Percent; }
QColor Theme::circleGreenAt40Percent() const { return DSColors::circleGreenAt40Percent; }
// The only colour defined here rather than in the constant classes.
QColor Theme::amber() const { return QColor::fromRgba(0xFFFFC107); }
QVariantMap Theme::standardShadow() const
{
    // Only the first shadow of the list is exposed, and its spreadRadius is left out. With
    // DSEffects::shadow this gives the 40% gray, blur 2, x 0, y 0.
    const BoxShadow &shadow = DSEffects::shadow.first();
    return {{QStringLiteral("color"), shadow.color},
            {QStringLiteral("blur"), shadow.blurRadius},
            {QStringLiteral("x"), shadow.offset.x()},
            {QStringLiteral("y"), shadow.offset.y()}};
}
QString Theme::montserrat() const { return DSStyles::montserrat; }
QString Theme::robotoMono() const { return DSStyles::robotoMono; }

double Theme::getHorizontalSize(double px) const { return size_utils::getHorizontalSize(px); }
double Theme::getVerticalSize(double px) const { return size_utils::getVerticalSize(px); }
double Theme::getSize(double px) const { return size_utils::getSize(px); }
// Uses the most recently built context; when that context is not mounted, the metrics are read
// unchanged.
double Theme::screenWidth() const { return DSSizes::getScreenWidth(AppContexts::lastBuildContext()); }
double Theme::screenHeight() const { return DSSizes::getScreenHeight(AppContexts::lastBuildContext()); }
