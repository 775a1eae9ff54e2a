#include "StatusLog.h"

#include <QJsonDocument>

namespace ttybridge {

using platform::LineSettings;

namespace {

QJsonObject settingsObject(const LineSettings& settings) {
    return {{QStringLiteral("baud"), qint64(settings.baud)},
            {QStringLiteral("data_bits"), settings.dataBits},
            {QStringLiteral("parity"), platform::parityName(settings.parity)},
            {QStringLiteral("stop_bits"), platform::stopBitsName(settings.stopBits)},
            {QStringLiteral("flow"), platform::flowName(settings.flow)}};
}

} // namespace

StatusLog::StatusLog(const QString& name, bool json, Writer output, Writer errors)
    : m_name(name), m_json(json), m_output(std::move(output)), m_errors(std::move(errors)) {}

void StatusLog::started(const QString& device, const QString& link, bool rfc2217) {
    human(QStringLiteral("%1 (link %2) carries %3 (%4)")
              .arg(device, link, m_name,
                   rfc2217 ? QStringLiteral("RFC 2217") : QStringLiteral("raw TCP")));
    if (m_json)
        json("started", {{QStringLiteral("device"), device}, {QStringLiteral("link"), link}});
    else
        m_output(device.toLocal8Bit() + '\n');
}

void StatusLog::connected() {
    human(QStringLiteral("connected"));
    json("connected");
}

void StatusLog::disconnected(const QString& cause, std::chrono::milliseconds retry,
                             bool wasConnected) {
    human(QStringLiteral("%1: %2; trying again in %3 s")
              .arg(wasConnected ? QStringLiteral("disconnected") : QStringLiteral("cannot connect"),
                   cause, QString::number(double(retry.count()) / 1000.0)));
    json(wasConnected ? "disconnected" : "connect_failed",
         {{QStringLiteral("reason"), cause}, {QStringLiteral("retry_ms"), qint64(retry.count())}});
}

void StatusLog::settingsSent(const LineSettings& settings) {
    human(QStringLiteral("line settings sent: %1").arg(describe(settings)));
    json("line_settings_sent", settingsObject(settings));
}

void StatusLog::settingsAnswered(const LineSettings& server) {
    human(QStringLiteral("the server's port is at %1").arg(describe(server)));
    json("line_settings_confirmed", settingsObject(server));
}

void StatusLog::settingsChanged(const LineSettings& settings) {
    human(QStringLiteral("the device's line settings are now %1; raw TCP does not carry them "
                         "(--rfc2217 does, with a server that speaks it)")
              .arg(describe(settings)));
    json("line_settings_changed", settingsObject(settings));
}

void StatusLog::bytesDropped(qint64 count, qint64 total, qint64 kept) {
    human(QStringLiteral("dropped %1 bytes written while disconnected, beyond the %2 bytes kept "
                         "(%3 dropped in all)")
              .arg(count)
              .arg(kept)
              .arg(total));
    json("bytes_dropped", {{QStringLiteral("count"), count}, {QStringLiteral("total"), total}});
}

void StatusLog::note(const QString& text) {
    human(text);
}

void StatusLog::stopped(const QString& why) {
    human(QStringLiteral("stopped (%1)").arg(why));
    json("stopped", {{QStringLiteral("reason"), why}});
}

void StatusLog::human(const QString& text) {
    m_errors(QStringLiteral("ttybridge %1: %2\n").arg(m_name, text).toLocal8Bit());
}

void StatusLog::json(const char* event, QJsonObject fields) {
    if (!m_json)
        return;
    fields.insert(QStringLiteral("event"), QLatin1String(event));
    m_output(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace ttybridge
