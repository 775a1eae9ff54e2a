/*
 * Checks the JPEG functions with pictures made in memory: round trips must keep the size and
 * roughly the colours, since the compression is lossy, and damaged or oversized input must give a
 * null image with a message. Sizes on both sides of the limit are tried.
 */
#include "Jpeg.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Blue on the left, red on the right. An odd width rounds down: for 79 the blue covers x from 0 to
// 38.
QImage testPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(20, 60, 220));
    return image;
}

// The JPEG with its frame header claiming another size.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height) {
    // The baseline frame marker is followed by two length bytes and one precision byte, then
    // height and width, high byte first. 60000 is 0xEA60, so it is stored as EA 60.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

} // namespace

// Qt Test runs refusesBadData once for each row that refusesBadData_data adds.
class TestJpeg : public QObject {
    Q_OBJECT

private slots:
    void decodesWhatItEncodes();
    void decodesGrayPictures();
    void refusesBadData_data();
    void refusesBadData();
    void acceptsTheLargestSize();
    void loadsFiles();
};

void TestJpeg::decodesWhatItEncodes() {
    // A width of 79 gives rows that QImage pads, so a decoder ignoring the padding would skew the
    // picture.
    const QImage decoded = platform::decodeJpeg(platform::encodeJpeg(testPicture(79, 80), 90));
    QCOMPARE(decoded.size(), QSize(79, 80));
    // Both samples lie well away from the colour edge at x = 39, where compression blurs most.
    const QColor left = decoded.pixelColor(10, 40);
    const QColor right = decoded.pixelColor(70, 40);
    QVERIFY(qAbs(left.blue() - 220) < 12 && qAbs(left.red() - 20) < 12);
    QVERIFY(qAbs(right.red() - 200) < 12 && qAbs(right.blue() - 40) < 12);
}

void TestJpeg::decodesGrayPictures() {
    QImage gray(16, 8, QImage::Format_Grayscale8);
    gray.fill(128);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Qt's own writer is used because encodeJpeg would turn the gray picture into RGB first.
    QVERIFY(gray.save(&buffer, "JPG"));
    const QImage decoded = platform::decodeJpeg(buffer.data());
    QCOMPARE(decoded.size(), QSize(16, 8));
    QVERIFY(qAbs(qRed(decoded.pixel(3, 3)) - 128) < 4);
}

void TestJpeg::refusesBadData_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = platform::encodeJpeg(testPicture(64, 64), 90);
    QByteArray junk;
    // The bytes run 11, 48, 85 and so on, so the data lacks the JPEG start marker.
    for (int i = 0; i < 2000; ++i)
        junk.append(char((i * 37 + 11) & 0xFF));

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("junk") << junk;
    // Twenty bytes end before the frame header, so no picture size can be read.
    QTest::newRow("header only") << good.left(20);
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("60000 x 60000") << withClaimedSize(good, 60000, 60000);
    // One pixel over the limit on one side only, so each side's check is tested by itself.
    QTest::newRow("4097 wide") << platform::encodeJpeg(testPicture(4097, 8), 50);
    QTest::newRow("4097 high") << platform::encodeJpeg(testPicture(8, 4097), 50);
}

void TestJpeg::refusesBadData() {
    QFETCH(QByteArray, data);
    QString error;
    QVERIFY(platform::decodeJpeg(data, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestJpeg::acceptsTheLargestSize() {
    const QImage decoded =
        platform::decodeJpeg(platform::encodeJpeg(testPicture(platform::MaxJpegSide, 16), 50));
    QCOMPARE(decoded.size(), QSize(platform::MaxJpegSide, 16));
}

void TestJpeg::loadsFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath("About.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(platform::encodeJpeg(testPicture(30, 20), 90));
    // Closing flushes the data before loadJpegFile opens the file separately.
    file.close();
    QCOMPARE(platform::loadJpegFile(path).size(), QSize(30, 20));

    QString error;
    QVERIFY(platform::loadJpegFile(dir.filePath("missing.jpg"), &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestJpeg)
#include "tst_Jpeg.moc"
