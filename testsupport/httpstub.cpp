/*
 * Serves canned HTTP replies from one QTcpServer, whose state (the current Reply and the targets
 * received) sits in a shared State. The connection handlers hold it only weakly. Each socket
 * gathers bytes until the blank line that ends a request's head, records the target, and answers
 * with the Reply in force at that moment.
 */
#include "testsupport/httpstub.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

struct HttpStub::State {
    Reply reply;
    QStringList targets;
};

HttpStub::HttpStub() : m_state(std::make_shared<State>()), m_server(std::make_unique<QTcpServer>())
{
    // Port 0 lets the system choose a free port; serverPort() reports it to url().
    m_server->listen(QHostAddress::LocalHost, 0);
    std::weak_ptr<State> weak = m_state;
    // The handlers keep only a weak_ptr, so a request that arrives once the State is gone is read
    // and dropped.
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [server = m_server.get(), weak] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, weak] {
                buffer->append(socket->readAll());
                // The request's head ends at the first blank line; until it has arrived, the
                // handler just waits for more. A request body is not read.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                auto state = weak.lock();
                if (end < 0 || !state)
                    return;
                // The second word of the request line is the target: "GET /a?b HTTP/1.1" gives
                // "/a?b".
                const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
                state->targets << QString::fromLatin1(requestLine.value(1));
                buffer->clear();
                // A copy, so a later answer() does not change a reply that is already waiting on
                // its delay.
                const Reply reply = state->reply;
                if (reply.never)
                    return;
                // The guard makes a delayed send do nothing when the socket has already gone, for
                // example after the client hung up.
                QPointer<QTcpSocket> guard(socket);
                auto send = [guard, reply] {
                    if (!guard)
                        return;
                    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stub\r\n";
                    out += "Content-Type: text/xml; charset=UTF-8\r\n";
                    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                    out += "Connection: close\r\n\r\n";
                    out += reply.body;
                    guard->write(out);
                    guard->disconnectFromHost();
                };
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, send);
                else
                    send();
            });
        }
    });
}

HttpStub::~HttpStub() = default;

void HttpStub::answer(const Reply& reply)
{
    m_state->reply = reply;
}

QString HttpStub::url(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(pathAndQuery);
}

QStringList HttpStub::targets() const
{
    return m_state->targets;
}

} // namespace testsupport
