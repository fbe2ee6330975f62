// A small HTTP server on 127.0.0.1 for tests of the web clients: it answers every request with
// the reply it was given (status and body, at once, after a delay, or never) and records the
// request targets it received. It runs in the test's own thread, so a client that waits in a
// local event loop is answered while it waits.
//
//   testsupport::HttpStub stub;
//   stub.answer({200, recordedXml});
//   client.get(stub.url("/maps/api/distancematrix/xml?origins=<base>..."));
//   EXPECT_EQ(stub.targets().value(0), "/maps/...");
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QTcpServer;

namespace testsupport {

class HttpStub {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // wait this long before answering
        bool never = false; // read the request and keep the connection open without answering
    };

    HttpStub(); // listens on a free port of 127.0.0.1
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    void answer(const Reply& reply); // for every request from now on
    // "http://127.0.0.1:<port>" followed by the path and query given.
    QString url(const QString& pathAndQuery) const;
    // The request targets (path and query, as sent) in the order received.
    QStringList targets() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace testsupport
