// Runs a QtTest object on an offscreen screen of a given size. The small one: 1600 x 1000
// pixels at a scale factor of 2, so 800 x 500 device-independent pixels, less than the
// programs' designed window sizes. The large one: 1920 x 1200 at a scale factor of 1, room
// for every window at its preferred size.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

namespace testfiles {

template <typename Test>
int runOnScreen(int argc, char** argv, int width, int height, const QByteArray& scale) {
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    screens.write(QStringLiteral(R"({"screens":[{"name":"Test","x":0,"y":0,"width":%1,)"
                                 R"("height":%2,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                      .arg(width)
                      .arg(height)
                      .toLatin1());
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_SCALE_FACTOR", scale);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

template <typename Test> int runOnSmallScreen(int argc, char** argv) {
    return runOnScreen<Test>(argc, argv, 1600, 1000, "2");
}

template <typename Test> int runOnLargeScreen(int argc, char** argv) {
    return runOnScreen<Test>(argc, argv, 1920, 1200, "1");
}

} // namespace testfiles
