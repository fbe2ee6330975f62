/*
 * Looks up the road distance and driving time between two postcodes with one HTTP GET to a
 * distance-matrix service, and reads the service's XML reply. DistanceRequestUrl fills the address
 * template. clsGoogle::GetDistance sends the request and waits in a local event loop bounded by
 * the time-out, and ParseDistanceReply pulls out the matched address, the "text" elements and any
 * status other than OK. Each failure is kept as a DistanceFault, with a status text that
 * DistanceFaultNotice turns into the order form's notice. The online check and the time-out are
 * process-wide settings held in function-local statics, so tests can swap them and put them back.
 */
#include "customers/distance.h"

#include "core/globals.h"
#include "core/winapi.h"
#include "shell/cfgkeys.h"
#include "ui/guard.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace customers {

namespace {

// The check lives in a function-local static made on first use; while it holds an empty function,
// OnlineForDistance falls back to the machine's own network state.
OnlineCheck& onlineCheck()
{
    static OnlineCheck check;
    return check;
}

// Starts at kDistanceTimeoutMs; SetDistanceTimeoutMs writes through this reference, and both
// GetDistance's deadline and the TimedOut notice read it.
int& timeoutMs()
{
    static int ms = kDistanceTimeoutMs;
    return ms;
}

QString encodedPostcode(const QString& postcode)
{
    // Percent-encodes the postcode's UTF-8 bytes and leaves letters, digits and "-._~" as they
    // are, so "AB1 2CD" becomes "AB1%202CD".
    return QString::fromLatin1(QUrl::toPercentEncoding(postcode));
}

// What a status of the service means, for the notice.
QString statusMeaning(const QString& status)
{
    static const struct {
        const char* status;
        const char* meaning;
    } meanings[] = {
        {"OVER_QUERY_LIMIT", "too many look-ups, the quota is used up"},
        {"OVER_DAILY_LIMIT", "the daily quota is used up or the key has no billing"},
        {"REQUEST_DENIED", "the look-up was refused, check the key in the map address"},
        {"INVALID_REQUEST", "the look-up was not understood, check the map address"},
        {"UNKNOWN_ERROR", "the service failed, try again"},
        {"MAX_ELEMENTS_EXCEEDED", "the look-up asked for too much"},
        {"NOT_FOUND", "the postcode was not found"},
        {"ZERO_RESULTS", "there is no road route to the postcode"},
    };
    // A plain linear search over the table; any status not in it, including "", gets the fallback
    // text.
    for (const auto& m : meanings)
        if (status == QLatin1String(m.status))
            return QLatin1String(m.meaning);
    return QStringLiteral("the service did not give one");
}

// A piece of a reply fit for the notice line: one line of plain text, no markup, not too long.
QString excerpt(const QString& text)
{
    QString plain = text;
    // Whole "<...>" runs go first, then any stray angle bracket and any control or format
    // character left over, so no markup or line break reaches the notice.
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    plain.remove(QRegularExpression(QStringLiteral("[<>\\p{Cc}\\p{Cf}]")));
    plain = plain.simplified();
    // Text longer than 60 characters is cut to its first 57, trailing space trimmed, plus "...",
    // so at most 60 come out; a 75-character title keeps 57 and ends in "...".
    return plain.size() > 60 ? plain.left(57).trimmed() + QStringLiteral("...") : plain;
}

// What came back, when a reply is not the service's XML: the kind of reply, with its status or
// title where it has one.
QString describeUnexpected(const QByteArray& body, const QXmlStreamReader& xml, const QString& root)
{
    const QByteArray trimmed = body.trimmed();
    // The checks run from the plainest kind to the most general: empty, web page, JSON, other XML,
    // then any text at all.
    if (trimmed.isEmpty())
        return QStringLiteral("an empty reply");
    const QString text = QString::fromUtf8(trimmed);
    const QRegularExpression page(QStringLiteral("^(<\\?xml[^>]*>\\s*)?(<!doctype\\s+html|<html)"), QRegularExpression::CaseInsensitiveOption);
    // A page is recognised by a leading doctype or html tag, optionally after an XML declaration,
    // or by the parsed root element being "html" in any case.
    if (page.match(text).hasMatch() || root.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0) {
        const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QString t = excerpt(title.match(text).captured(1));
        return t.isEmpty() ? QStringLiteral("a web page") : QStringLiteral("a web page (\"%1\")").arg(t);
    }
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(trimmed, &error);
        // A body that opens like JSON but does not parse is reported as cut short.
        if (error.error != QJsonParseError::NoError)
            return QStringLiteral("a JSON reply that was cut short");
        // A JSON array, or an object with no string "status", gives "", which is treated like
        // "OK"; {"status":"REQUEST_DENIED"} gives "a JSON reply with status REQUEST_DENIED (the
        // look-up was refused, ...)".
        const QString status = excerpt(json.object().value(QLatin1String("status")).toString());
        if (status.isEmpty() || status == QLatin1String("OK"))
            return QStringLiteral("a JSON reply");
        return QStringLiteral("a JSON reply with status %1 (%2)").arg(status, statusMeaning(status));
    }
    if (trimmed.startsWith('<')) {
        // xml is the reader that ParseDistanceReply ran to its end, so its error state covers the
        // whole body.
        if (xml.hasError())
            return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError ? QStringLiteral("an XML reply that was cut short")
                                                                                : QStringLiteral("a reply that is not well-formed XML");
        // A well-formed XML document whose first element is not the service's response root is
        // named by that root.
        return QStringLiteral("an XML reply of another kind (%1)").arg(excerpt(root));
    }
    const QString t = excerpt(text);
    return QStringLiteral("a text reply (\"%1\")").arg(t);
}

// QSaveFile writes to a temporary file and replaces gmap_debug.xml only at commit, so a failed
// write leaves the previous copy whole.
void keepReply(const QByteArray& body)
{
    // Only for looking at by hand: a folder that cannot be written loses the copy, not the
    // distance.
    QSaveFile file(DistanceDebugFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(body);
        file.commit();
    }
}

} // namespace

QString DistanceFaultNotice(DistanceFault fault, const QString& status)
{
    // None and Unusable leave the switch and give "", so the form shows no notice for a reply that
    // only lacked parts.
    switch (fault) {
    case DistanceFault::Refused:
        return QStringLiteral("The distance service answered %1 (%2), no road distance !")
            .arg(status.isEmpty() ? QStringLiteral("no status") : status, statusMeaning(status));
    case DistanceFault::Unexpected:
        return QStringLiteral("The distance service sent %1 instead of its XML reply, no road distance !").arg(status);
    case DistanceFault::TimedOut:
        // The seconds are the current time-out divided as a double: 10000 ms gives "10" and a
        // test's 2500 ms gives "2.5".
        return QStringLiteral("The distance service did not answer in %1 seconds, no road distance !")
            .arg(DistanceTimeoutMs() / 1000.0);
    case DistanceFault::NoService:
        return QStringLiteral("The distance service is not available, no road distance !");
    case DistanceFault::None:
    case DistanceFault::Unusable:
        break;
    }
    return QString();
}

QString DistanceUnitsWord(const QString& units)
{
    // Only "M", in either case, means imperial; "", "K" or anything else gives metric.
    return units.toUpper() == QLatin1String("M") ? QStringLiteral("imperial") : QStringLiteral("metric");
}

QString DistanceRequestUrl(const QString& urlTemplate, const QString& basePC, const QString& destPC,
                           const QString& units)
{
    // An empty template takes the built-in default address.
    QString url = urlTemplate.isEmpty() ? QString::fromLatin1(shell::kDefaultMapURL) : urlTemplate;
    // The encoded postcodes hold no "<", so no marker can appear out of a replacement.
    url.replace(QStringLiteral("<base>"), encodedPostcode(basePC), Qt::CaseInsensitive);
    url.replace(QStringLiteral("<destination>"), encodedPostcode(destPC), Qt::CaseInsensitive);
    // The units word holds no marker either, so the order of the three replacements does not
    // change the result; with units "m", every "<units>" becomes "imperial".
    url.replace(QStringLiteral("<units>"), DistanceUnitsWord(units), Qt::CaseInsensitive);
    return url;
}

DistanceReply ParseDistanceReply(const QByteArray& body)
{
    DistanceReply reply;
    QXmlStreamReader xml(body);
    QString destination;
    bool hasDestination = false;
    QStringList texts;
    QString refusal;
    QString root;
    // Every start element is visited. readElementText consumes an element through its end tag, so
    // elements nested inside one that was read are not visited on their own.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first start element seen is the document's root, which decides whether this is the
        // service's reply.
        if (root.isEmpty())
            root = xml.name().toString();
        if (xml.name() == QLatin1String("destination_address")) {
            const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Only the first destination_address counts, but later ones are still read so the
            // reader moves past them.
            if (!hasDestination) {
                hasDestination = true;
                destination = t;
            }
        } else if (xml.name() == QLatin1String("text")) {
            // Texts are kept in document order; GetDistance takes the first as the time and the
            // second as the distance.
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("status")) {
            const QString status = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // Only the first status other than OK is kept. An empty one becomes "?", so refusal
            // stays non-empty and the reply still counts as refused.
            if (refusal.isEmpty() && status != QLatin1String("OK"))
                refusal = status.isEmpty() ? QStringLiteral("?") : status;
        }
    }
    // A well-formed document with another root is also unexpected, yet its fields are still filled
    // below; GetDistance checks unexpected first.
    if (xml.hasError() || root != QLatin1String("DistanceMatrixResponse"))
        reply.unexpected = describeUnexpected(body, xml, root);
    if (xml.hasError())
        return reply; // not a document: nothing of it counts
    reply.xmlOk = true;
    reply.hasDestination = hasDestination;
    reply.destination = destination;
    reply.texts = texts;
    reply.refusal = refusal;
    return reply;
}

// Each object owns its own network manager, which is destroyed with it.
clsGoogle::clsGoogle() : Inet(std::make_unique<QNetworkAccessManager>()) {}

clsGoogle::~clsGoogle() = default;

bool clsGoogle::GetDistance(const QString& sBasePC, const QString& sDestPC, QString& sDistance, QString& sTime,
                            QString& sDestination, const QString& sUnits, const QString& sURL)
{
    // Fault and status are reset first, so LastFault and LastStatus describe this call only.
    m_fault = DistanceFault::None;
    m_status.clear();
    const QUrl url(DistanceRequestUrl(sURL, sBasePC, sDestPC, sUnits), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A template that does not make an absolute http or https address with a host is reported as
    // NoService, and no request is sent.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        m_fault = DistanceFault::NoService;
        return false;
    }

    QNetworkRequest request(url);
    // AlwaysNetwork keeps a cached reply from standing in for the service's current answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = Inet->get(request);

    // Wait for the whole reply in a loop of our own, so the windows keep working meanwhile.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    ui::Connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    ui::Connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(DistanceTimeoutMs());
    // A reply that finished before the connections were made would not emit finished again, so
    // exec is skipped in that case; otherwise the loop ends at finished or at the deadline,
    // whichever comes first.
    if (!reply->isFinished())
        loop.exec();

    // A reply still unfinished here means the deadline fired: the request is aborted and the reply
    // object is deleted later through the event loop.
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        m_fault = DistanceFault::TimedOut;
        return false;
    }
    // The HTTP status is 0 when the reply carries none, so only a network error or a status of 400
    // or more counts as failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const bool failed = reply->error() != QNetworkReply::NoError || status >= 400;
    reply->deleteLater();
    if (failed) {
        m_fault = DistanceFault::NoService;
        return false;
    }

    const DistanceReply parsed = ParseDistanceReply(body);
    // The order of these checks decides the fault. A foreign reply is Unexpected even when it
    // holds a status, a non-OK status is Refused before any missing part is noticed, and only then
    // is a reply without address, time or distance Unusable.
    if (!parsed.unexpected.isEmpty()) {
        m_fault = DistanceFault::Unexpected;
        m_status = parsed.unexpected;
        return false;
    }
    if (parsed.xmlOk && !parsed.refusal.isEmpty()) {
        // A refusal is said, and is no usable reply to keep.
        m_fault = DistanceFault::Refused;
        m_status = parsed.refusal;
        return false;
    }
    if (!parsed.xmlOk || !parsed.hasDestination) {
        m_fault = DistanceFault::Unusable;
        return false;
    }
    // The matched address is written before the texts are checked, so a reply with an address but
    // no time still fills sDestination.
    sDestination = parsed.destination;
    if (parsed.texts.isEmpty()) {
        m_fault = DistanceFault::Unusable;
        return false;
    }
    sTime = parsed.texts.at(0);
    if (parsed.texts.size() < 2) {
        m_fault = DistanceFault::Unusable;
        return false;
    }
    sDistance = parsed.texts.at(1);
    // Only a reply that gave a road distance replaces the kept copy.
    keepReply(body);
    return true;
}

QString DistanceDebugFile()
{
    // The file name is appended to the program folder as it stands, with no separator added.
    return core::ProgramFolder() + QStringLiteral("gmap_debug.xml");
}

bool OnlineForDistance()
{
    const OnlineCheck& check = onlineCheck();
    // An empty check converts to false, so the machine's state is asked unless a check has been
    // set.
    return check ? check() : core::IsOnline();
}

OnlineCheck SetOnlineCheck(OnlineCheck check)
{
    // The old check is moved out before the new one goes in; passing an empty function brings back
    // the machine's own network state.
    OnlineCheck previous = std::move(onlineCheck());
    onlineCheck() = std::move(check);
    return previous;
}

int SetDistanceTimeoutMs(int ms)
{
    const int previous = timeoutMs();
    // A value of 0 or less restores the default: SetDistanceTimeoutMs(200) returns 10000 the first
    // time, and a later SetDistanceTimeoutMs(0) returns 200 and puts 10000 back.
    timeoutMs() = ms > 0 ? ms : kDistanceTimeoutMs;
    return previous;
}

int DistanceTimeoutMs()
{
    return timeoutMs();
}

} // namespace customers
