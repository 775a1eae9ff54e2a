#include "FontWarmUp.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

namespace tcptool {
namespace {

// Two-byte UTF-8 reaches the alphabets up to U+07FF, blocks of 128 code points or fewer;
// three bytes reach the rest of the plane, sampled more thinly.
constexpr char32_t TwoByteEnd = 0x800;
constexpr char32_t TwoByteStep = 8;
constexpr char32_t ThreeByteStep = 1024;
constexpr int CanvasWidth = 512;

QString planeSample() {
    QString sample;
    for (char32_t c = 0x80; c < TwoByteEnd; c += TwoByteStep)
        sample += QChar(c);
    for (char32_t c = TwoByteEnd; c < 0x10000; c += ThreeByteStep) {
        if (!QChar::isSurrogate(c))
            sample += QChar(c);
    }
    sample += QChar(QChar::ReplacementCharacter); // what undecodable bytes show as
    return sample;
}

} // namespace

void warmUpFallbackFonts(const QFont& font) {
    QTextLayout layout(planeSample(), font);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(CanvasWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    QImage canvas(CanvasWidth, qCeil(height) + 1, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    layout.draw(&painter, QPointF());
}

} // namespace tcptool
