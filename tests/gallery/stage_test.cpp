// Shots share one QML engine, so what a shot gives its scene or its scene's scripts make must
// not reach the next shot.
#include "gallery.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

TEST(GalleryStageTest, ANameGivenToOneShotsSceneIsUnknownToTheNext)
{
    {
        gallery::Stage stage;
        QQuickItem *root = stage.load("import QtQuick\nItem { property int seen: given }",
                                      {{QStringLiteral("given"), 7}});
        EXPECT_EQ(root->property("seen").toInt(), 7);
    }
    gallery::Stage next;
    QQuickItem *root = next.load("import QtQuick\nItem { property bool known: typeof given !== 'undefined' }");
    EXPECT_FALSE(root->property("known").toBool());
}

TEST(GalleryStageTest, WhatAShotsScriptsMadeAndOwnGoesWithTheShot)
{
    // An object with no parent belongs to the script engine; so does a timer that would keep firing.
    static const QByteArray scene = R"(import QtQuick
Item {
    property QtObject made: holder.createObject(null)
    Component { id: holder; Timer { running: true; repeat: true; interval: 16 } }
})";
    QPointer<QObject> made;
    {
        gallery::Stage stage;
        made = stage.load(scene)->property("made").value<QObject *>();
        ASSERT_TRUE(made);
    }
    EXPECT_FALSE(made);
}

} // namespace
