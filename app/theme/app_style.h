#pragma once
// Text styles of the theme that scale with the window.

#include "theme/color_constant.h"
#include "theme/ds_styles.h"
#include "theme/size_utils.h"

class AppStyle {
public:
    AppStyle() = delete;

    static TextStyle txtMontserratRomanBold25()
    {
        return {DSStyles::montserrat, ColorConstant::gray200, size_utils::getSize(25), 700};
    }
};
