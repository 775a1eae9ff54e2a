// The line settings of a serial port: what a program sets on its device and what a
// serial device server applies to the real port.
#pragma once

#include <QString>

#include <optional>

namespace platform {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, Two, OneAndHalf };
enum class FlowControl { None, XonXoff, Hardware };

struct LineSettings {
    quint32 baud = 9600;
    int dataBits = 8; // 5 to 8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flow = FlowControl::None;

    bool operator==(const LineSettings&) const = default;
};

// "57600 7E1, no flow control"
QString describe(const LineSettings& settings);
QString parityName(Parity parity);    // "none", "odd", "even", "mark", "space"
QString stopBitsName(StopBits stops); // "1", "2", "1.5"
QString flowName(FlowControl flow);   // "none", "xon/xoff", "rts/cts"

// The data bits, parity and stop bits of a text such as "8N1", "7E1" or "8N1.5";
// nothing for anything else.
struct Frame {
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};
std::optional<Frame> parseFrame(const QString& text);

} // namespace platform
