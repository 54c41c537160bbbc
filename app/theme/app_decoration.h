/*
 * Each named fill takes one colour from ColorConstant; the class only holds constants and cannot
 * be instantiated.
 */
#pragma once
// Box decorations of the theme.

#include "theme/color_constant.h"

struct BoxDecoration {
    QColor color;
};

class AppDecoration {
public:
    AppDecoration() = delete;

    static inline const BoxDecoration txtFillDeeporange60033{ColorConstant::deepOrange60033};
};
