/*
 * Turns serial line settings into text such as "9600 8N1, no flow control" and reads a frame such
 * as "8n1" back, with enum values serving as table indices in both directions.
 */
#include "LineSettings.h"

namespace platform {

namespace {

// Must keep the order of the Parity values: describe picks a letter by index, and parseFrame casts
// the index found back to Parity.
constexpr char ParityLetters[] = "NOEMS";

} // namespace

QString parityName(Parity parity) {
    static const char* const Names[] = {"none", "odd", "even", "mark", "space"};
    return QString::fromLatin1(Names[int(parity)]);
}

QString stopBitsName(StopBits stops) {
    static const char* const Names[] = {"1", "2", "1.5"};
    return QString::fromLatin1(Names[int(stops)]);
}

QString flowName(FlowControl flow) {
    static const char* const Names[] = {"none", "xon/xoff", "rts/cts"};
    return QString::fromLatin1(Names[int(flow)]);
}

QString describe(const LineSettings& settings) {
    const QString flow = settings.flow == FlowControl::None
                             ? QStringLiteral("no flow control")
                             : flowName(settings.flow) + QStringLiteral(" flow control");
    return QStringLiteral("%1 %2%3%4, %5")
        .arg(settings.baud)
        .arg(settings.dataBits)
        .arg(QLatin1Char(ParityLetters[int(settings.parity)]))
        .arg(stopBitsName(settings.stopBits), flow);
}

std::optional<Frame> parseFrame(const QString& text) {
    const QString upper = text.toUpper();
    if (upper.size() < 3 || upper[0] < QLatin1Char('5') || upper[0] > QLatin1Char('8'))
        return std::nullopt;
    // A character outside Latin-1 becomes 0, which is not found because the QByteArray's length
    // leaves out the terminating zero.
    const qsizetype parity = QByteArray(ParityLetters).indexOf(upper[1].toLatin1());
    if (parity < 0)
        return std::nullopt;
    static const QString Stops[] = {QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("1.5")};
    // The whole rest must match: "7e1.5" gives index 2, "8N15" nothing.
    for (int s = 0; s < 3; ++s) {
        if (upper.mid(2) == Stops[s])
            return Frame{upper[0].digitValue(), Parity(parity), StopBits(s)};
    }
    return std::nullopt;
}

} // namespace platform
