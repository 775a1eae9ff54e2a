// What the bridge tells people (one line each on the error stream) and scripts (with
// --json-status, one JSON object per line on the output stream) about its state changes.
#pragma once

#include <LineSettings.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>

namespace ttybridge {

class StatusLog {
public:
    using Writer = std::function<void(const QByteArray& line)>;

    // name: how people see this bridge ("192.168.0.7:8899"); json on adds the JSON lines.
    StatusLog(const QString& name, bool json, Writer output, Writer errors);

    void started(const QString& device, const QString& link, bool rfc2217);
    void connected();
    // An attempt failed (wasConnected false) or the connection ended.
    void disconnected(const QString& cause, std::chrono::milliseconds retry, bool wasConnected);
    void settingsSent(const platform::LineSettings& settings);
    void settingsAnswered(const platform::LineSettings& server);
    // Raw TCP: the device's settings changed and nothing carries them.
    void settingsChanged(const platform::LineSettings& settings);
    // count bytes dropped since the last report, total since the start; kept is the bound.
    void bytesDropped(qint64 count, qint64 total, qint64 kept);
    // Anything else worth a line for people only.
    void note(const QString& text);
    void stopped(const QString& why);

private:
    void human(const QString& text);
    void json(const char* event, QJsonObject fields = {});

    QString m_name;
    bool m_json;
    Writer m_output;
    Writer m_errors;
};

} // namespace ttybridge
