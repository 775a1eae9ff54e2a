#include "DeviceClient.h"

#include "DevcfgTexts.h"
#include "untPublic.h"

#include <QEventLoop>
#include <QTimer>

namespace devcfg {
namespace {

const platform::Ipv4Address Broadcast(platform::Ipv4Address::Broadcast);

// Runs the event loop until done() is called or timeoutMs pass.
class Wait {
public:
    explicit Wait(int timeoutMs) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        m_timer.start(timeoutMs);
    }
    void done() { m_loop.quit(); }
    void run() {
        if (m_timer.isActive())
            m_loop.exec();
    }

private:
    QEventLoop m_loop;
    QTimer m_timer;
};

} // namespace

DeviceClient::DeviceClient(platform::UdpNetwork& network, quint16 searchPort, Login login)
    : m_network(network), m_searchPort(searchPort), m_login(std::move(login)) {}

DeviceClient::~DeviceClient() = default;

bool DeviceClient::open(QString* error) {
    m_socket = m_network.createSocket();
    return m_socket->bind(m_searchPort, error);
}

bool DeviceClient::sendTo(const QByteArray& request, QString* error) {
    return m_socket->send(request, Broadcast, m_searchPort, error);
}

QList<SearchRow> DeviceClient::search(int timeoutMs, const Enough& enough) {
    QList<SearchRow> rows;
    DeviceRecordList seen;
    Wait wait(timeoutMs);
    const QMetaObject::Connection connection = QObject::connect(
        m_socket.get(), &platform::UdpSocket::received, [&](const platform::Datagram& datagram) {
            if (m_network.isOwnAddress(datagram.sender))
                return;
            const Reply reply = ClassifyReply(datagram.data);
            if (reply.kind != ReplyKind::Search || !seen.add(reply.search))
                return;
            rows.append(reply.search);
            if (enough && enough(rows))
                wait.done();
        });
    QString error;
    if (sendTo(BuildSearchRequest(), &error))
        wait.run();
    QObject::disconnect(connection);
    return rows;
}

std::optional<Answer> DeviceClient::command(const platform::MacBytes& mac, quint8 code,
                                            const QByteArray& payload, int timeoutMs,
                                            platform::Bilingual* error) {
    const QByteArray request = BuildCommand(platform::macSpacedText(mac), code, m_login.userName,
                                            m_login.password, payload);
    std::optional<Answer> answer;
    Wait wait(timeoutMs);
    const QMetaObject::Connection connection = QObject::connect(
        m_socket.get(), &platform::UdpSocket::received, [&](const platform::Datagram& datagram) {
            if (answer || m_network.isOwnAddress(datagram.sender))
                return;
            const Reply reply = ClassifyReply(datagram.data);
            // Late search replies and stray datagrams are not this command's answer.
            if (reply.kind == ReplyKind::Search || reply.kind == ReplyKind::Ignored)
                return;
            answer = Answer{reply.kind, datagram.data, reply.checkCode};
            wait.done();
        });
    QString reason;
    if (sendTo(request, &reason))
        wait.run();
    else
        *error = platform::Bilingual(texts::CannotSend) + platform::Bilingual::same(reason);
    QObject::disconnect(connection);
    return answer;
}

platform::Bilingual answerText(const Answer& answer) {
    using platform::Bilingual;
    switch (answer.kind) {
    case ReplyKind::Ack:
        return texts::AnswerAck;
    case ReplyKind::PasswordError:
        return texts::AnswerPasswordError;
    case ReplyKind::OtherError:
        return texts::AnswerOtherError;
    case ReplyKind::CheckError:
        return Bilingual(texts::AnswerCheckError).arg(CheckCodeText(answer.checkCode));
    case ReplyKind::Config:
        return Bilingual(texts::AnswerConfiguration).arg(answer.data.size());
    default:
        return Bilingual(texts::AnswerUnknown).arg(answer.data.size());
    }
}

} // namespace devcfg
