// Pictures given to the programs (About.jpg): decoded whatever the file holds.
#include <Jpeg.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const QImage image = platform::decodeJpeg(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    // Exactly one of the two must be given: a null picture with an error text, or a picture with
    // an empty one. Equal truth values mean both or neither.
    if (image.isNull() == error.isEmpty())
        qFatal("a picture and its error disagree");
    if (!image.isNull() &&
        (image.width() > platform::MaxJpegSide || image.height() > platform::MaxJpegSide))
        qFatal("a picture larger than the limit was decoded");
    return 0;
}
