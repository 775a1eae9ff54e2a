// Whether a window carries its program's own icon: the PNGs of the program's desktop
// folder, compiled in (the object library NAME_icons), not a null or stock icon; and the
// application names the menu entry NAME.desktop, which desktops match windows to.
#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace testfiles {

// Pixmaps hold premultiplied pixels: both sides are compared in that form.
inline QImage comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// desktopFolder: the program's app/desktop source folder.
inline void verifyOwnProgramIcon(const QWidget& window, const QString& name,
                                 const QString& desktopFolder) {
    const QDir folder(desktopFolder);
    QCOMPARE(QGuiApplication::desktopFileName(), name);
    QFile entry(folder.filePath(name + QStringLiteral(".desktop")));
    QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
    QVERIFY(entry.readAll().contains("\nIcon=" + name.toUtf8() + '\n'));

    const QIcon icon = window.windowIcon();
    QVERIFY2(!icon.isNull(), qPrintable(window.objectName()));
    for (const int size : {48, 128}) {
        const QImage own(folder.filePath(QStringLiteral("%1-%2.png").arg(name).arg(size)));
        QVERIFY(!own.isNull());
        QVERIFY2(comparable(icon.pixmap(QSize(size, size)).toImage()) == comparable(own),
                 qPrintable(QStringLiteral("%1: not the program's own %2 px icon")
                                .arg(window.objectName())
                                .arg(size)));
    }
}

} // namespace testfiles
