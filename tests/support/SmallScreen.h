// Runs a QtTest object on a small screen: 1600 x 1000 pixels at a scale factor of 2, so
// 800 x 500 device-independent pixels, less than the programs' designed window sizes.
#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

namespace testfiles {

template <typename Test> int runOnSmallScreen(int argc, char** argv) {
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    screens.write(R"({"screens":[{"name":"Small","x":0,"y":0,"width":1600,"height":1000,)"
                  R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testfiles
