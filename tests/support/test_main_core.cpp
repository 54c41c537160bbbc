// GoogleTest main for logic tests: one QCoreApplication, loopback-only settings.
#include "support/test_environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zelvo::test::setUpTestEnvironment();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
