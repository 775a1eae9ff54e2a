// devcfg's exchanges for the command line: the search, and one command to one module at a
// time, each waiting for its answer on the one socket bound to the search port. The
// requests and replies are the core's (BuildCommand, ClassifyReply): replies name no
// module, so a batch goes module by module, as the window does.
#pragma once

#include "CliLanguage.h"
#include "MacArgument.h"
#include "UdpSocket.h"
#include "untUDPRead.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace devcfg {

struct Login {
    QString userName;
    QString password;
};

struct Answer {
    ReplyKind kind = ReplyKind::Unknown;
    QByteArray data;
    quint8 checkCode = 0;
};

class DeviceClient {
public:
    DeviceClient(platform::UdpNetwork& network, quint16 searchPort, Login login);
    ~DeviceClient();

    // Binds the search port; false with the reason.
    bool open(QString* error);

    // Every module that answers within timeoutMs, each once, in arrival order; ends early
    // once `enough` says the rows are all that is wanted.
    using Enough = std::function<bool(const QList<SearchRow>& rows)>;
    QList<SearchRow> search(int timeoutMs, const Enough& enough = {});

    // The module's answer to one command, nullopt when none came within timeoutMs or the
    // request could not be sent (*error says why).
    std::optional<Answer> command(const platform::MacBytes& mac, quint8 code,
                                  const QByteArray& payload, int timeoutMs,
                                  platform::Bilingual* error);

private:
    bool sendTo(const QByteArray& request, QString* error);

    platform::UdpNetwork& m_network;
    quint16 m_searchPort;
    Login m_login;
    std::unique_ptr<platform::UdpSocket> m_socket;
};

// The answer as a short outcome text: "ACK", "wrong user name or password", ...
platform::Bilingual answerText(const Answer& answer);

} // namespace devcfg
