// Road distances from the web distance-matrix service: the driving distance and time from the
// yard's postcode to another, and the address the service took the postcode for.
//
// The request address is a template with the markers "<base>", "<destination>" and "<units>"
// (the "#Global" setting MapURL, or shell::kDefaultMapURL when that is empty). An API key, when
// the service wants one, is part of that template; the address is therefore never logged or
// shown. The reply is XML; the last usable one is kept as gmap_debug.xml in the program folder.
//
// The request waits at most kDistanceTimeoutMs in a local event loop, so the windows stay alive
// while it runs; a service that is slow or gone gives no road distance and a notice text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace customers {

// The longest wait for the service's whole reply.
inline constexpr int kDistanceTimeoutMs = 10000;

// Why the last look-up gave no road distance.
enum class DistanceFault {
    None, // a road distance came back
    TimedOut, // no whole reply within the time-out
    NoService, // no connection, an error status, or a template that is no http(s) address
    Unusable, // the service answered, but not with a matched address, a time and a distance
    Refused, // the service answered with a status other than OK (a wrong key, a used-up quota,
             // a postcode it cannot find or route to)
    Unexpected, // the service answered, but not with its XML reply (JSON, a web page, another
                // XML document, a reply cut short or empty)
};

// The notice the order form shows for a fault: a text for a service that is slow, gone, refuses
// or sends something else (status: the status it answered, named in the notice with what it
// means; for Unexpected, what came back), "" for a reply that is merely incomplete.
QString DistanceFaultNotice(DistanceFault fault, const QString& status = QString());

// "imperial" when units upper-cased is "M", else "metric".
QString DistanceUnitsWord(const QString& units);

// The request address: the template ("" = the built-in default) with every "<base>" and
// "<destination>" (in any case) replaced by the postcode percent-encoded (a space as "%20", and
// every other character that is not a letter, digit or "-._~" as its %XX bytes), and every
// "<units>" by the units word.
QString DistanceRequestUrl(const QString& urlTemplate, const QString& basePC, const QString& destPC,
                           const QString& units);

// What a reply holds: the text of its first "destination_address" element (hasDestination
// tells whether there was one), the texts of its "text" elements in document order, and the
// first status other than OK of its "status" elements (the reply's own, then its element's).
// xmlOk is false when the reply is not well-formed XML; nothing else is then read. unexpected
// says what came back when it is not the service's XML reply ("an empty reply", "a JSON reply
// with status REQUEST_DENIED (...)", "a web page ("<title>")" ...), and is "" when it is.
struct DistanceReply {
    bool xmlOk = false;
    bool hasDestination = false;
    QString destination;
    QStringList texts;
    QString refusal;
    QString unexpected;
};
DistanceReply ParseDistanceReply(const QByteArray& body);

// One look-up: make one, call GetDistance once, drop it.
class clsGoogle {
public:
    clsGoogle();
    ~clsGoogle();
    clsGoogle(const clsGoogle&) = delete;
    clsGoogle& operator=(const clsGoogle&) = delete;

    // True when the reply held a matched address and both a time and a distance: then sTime is
    // the first "text" element (the driving time), sDistance the second (the distance) and
    // sDestination the matched address, worded as the service words them. False otherwise,
    // LastFault() telling why; an out-argument already filled before the failure keeps what
    // it got. sUnits "M" (any case) asks for imperial units. A reply with a status other than
    // OK is Refused (LastStatus() names it) and fills nothing. gmap_debug.xml is written only
    // for a reply that gave a road distance.
    bool GetDistance(const QString& sBasePC, const QString& sDestPC, QString& sDistance, QString& sTime,
                     QString& sDestination, const QString& sUnits, const QString& sURL);

    DistanceFault LastFault() const { return m_fault; }
    // The status of a Refused reply ("REQUEST_DENIED"), what came back for an Unexpected one
    // ("a JSON reply"); "" otherwise.
    QString LastStatus() const { return m_status; }

private:
    std::unique_ptr<QNetworkAccessManager> Inet;
    DistanceFault m_fault = DistanceFault::None;
    QString m_status;
};

// The path of the last reply kept: the program folder's gmap_debug.xml.
QString DistanceDebugFile();

// Whether the order forms ask the service: the machine's network state (core::IsOnline),
// unless a check is set (tests set one, so they do not depend on the machine's network).
bool OnlineForDistance();
using OnlineCheck = std::function<bool()>;
OnlineCheck SetOnlineCheck(OnlineCheck check); // returns the previous check

// The time-out in use: kDistanceTimeoutMs unless a test sets a shorter one (0 or less brings
// the default back). Returns the previous value.
int SetDistanceTimeoutMs(int ms);
int DistanceTimeoutMs();

} // namespace customers
