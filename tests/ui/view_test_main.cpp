// GoogleTest main for view tests: one QGuiApplication on the offscreen platform.
#include "support/test_environment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zelvo::test::setUpTestEnvironment();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
