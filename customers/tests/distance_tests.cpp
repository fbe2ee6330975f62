// The road distance client against a local HTTP server answering recorded service replies.
#include "customers/distance.h"

#include "core/globals.h"
#include "shell/cfgkeys.h"
#include "testsupport/httpstub.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace customers;
using testsupport::HttpStub;

namespace {

const QByteArray kFound = R"(<?xml version="1.0" encoding="UTF-8"?>
<DistanceMatrixResponse>
 <status>OK</status>
 <origin_address>Leeds LS1 4AP, UK</origin_address>
 <destination_address>Harrogate HG1 2RD, UK</destination_address>
 <row>
  <element>
   <status>OK</status>
   <duration>
    <value>2712</value>
    <text>45 mins</text>
   </duration>
   <distance>
    <value>25431</value>
    <text>25.4 km</text>
   </distance>
  </element>
 </row>
</DistanceMatrixResponse>
)";

const QByteArray kNotFound = R"(<?xml version="1.0" encoding="UTF-8"?>
<DistanceMatrixResponse>
 <status>OK</status>
 <origin_address>Leeds LS1 4AP, UK</origin_address>
 <destination_address></destination_address>
 <row>
  <element>
   <status>NOT_FOUND</status>
  </element>
 </row>
</DistanceMatrixResponse>
)";

const QByteArray kDenied = R"(<?xml version="1.0" encoding="UTF-8"?>
<DistanceMatrixResponse>
 <status>REQUEST_DENIED</status>
 <error_message>The provided API key is invalid.</error_message>
</DistanceMatrixResponse>
)";

// A reply whose own status, or whose element's status, is not OK.
QByteArray refusedReply(const char* status, bool element)
{
    // With element false the top-level status itself is the refusal. With element true the top
    // level says OK and only the single element carries the status, which also shows that the XML
    // declaration is optional.
    if (!element)
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DistanceMatrixResponse>\n <status>") + status +
               "</status>\n <error_message>Refused.</error_message>\n</DistanceMatrixResponse>\n";
    return QByteArray("<DistanceMatrixResponse><status>OK</status><origin_address>Leeds LS1 4AP, UK</origin_address>"
                      "<destination_address>HG1 2RD, UK</destination_address><row><element><status>") +
           status + "</status></element></row></DistanceMatrixResponse>";
}

// Has a duration text and a destination but no distance text and no status elements. The
// recorded-replies test expects this to count as Unusable: the time and destination are filled in,
// the distance stays "-", and no notice is given.
const QByteArray kOneText = R"(<DistanceMatrixResponse><destination_address>Harrogate HG1 2RD, UK</destination_address>
<row><element><duration><text>45 mins</text></duration></element></row></DistanceMatrixResponse>)";

// Has no status elements at all, yet the recorded-replies test expects it to succeed. The third
// text under fare must not displace the distance "40.1 mi" or the time "1 hour 5 mins".
const QByteArray kThreeTexts = R"(<DistanceMatrixResponse><destination_address>York YO1 7HH, UK</destination_address>
<row><element><duration><text>1 hour 5 mins</text></duration><distance><text>40.1 mi</text></distance>
<fare><text>none</text></fare></element></row></DistanceMatrixResponse>)";

// Cut off in the middle: every element the client looks for is there, but it is no document.
const QByteArray kMalformed = R"(<DistanceMatrixResponse><status>OK</status>
<destination_address>Harrogate HG1 2RD, UK</destination_address><row><element>
<duration><text>45 mins</text></duration><distance><text>25.4 km</text>)";

// Path-and-query template with all three markers. It has no language or sensor parameters, unlike
// the default address, so every request the stub records can be compared with one exact string.
const char* kPath = "/maps/api/distancematrix/xml?origins=<base>&destinations=<destination>&mode=driving&units=<units>";

class DistanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        core::ResetProgramState();
        // A temporary directory that failed to be created would leave no place for the client's
        // files, so the test stops here rather than running against a wrong path.
        ASSERT_TRUE(dir.isValid());
        // Points the program path at this test's own empty directory, with a trailing separator.
        // Each test therefore starts without a debug file left by an earlier one.
        core::gAppPath = dir.path() + QStringLiteral("/");
    }
    void TearDown() override
    {
        // Resets the time-out that the slow-service test shortens to 400 ms, so the setting does
        // not carry into later tests.
        SetDistanceTimeoutMs(0);
        core::ResetProgramState();
    }

    QByteArray debugFile() const
    {
        QFile f(DistanceDebugFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
};

// Markers are matched without regard to case. Units "m" or "M" give imperial, while any other
// word, including "Miles" and the empty string, gives metric. Each space is encoded separately, so
// the double space in "AB1  2CD" becomes %20%20.
TEST(DistanceUrl, PostcodesAreFullyEncodedAndMarkersReplacedInAnyCase)
{
    struct Case {
        const char* templ;
        const char* base;
        const char* dest;
        const char* units;
        const char* want;
    };
    const Case cases[] = {
        {"http://h/x?o=<base>&d=<destination>&u=<units>", "LS1 4AP", "AB1 2CD", "K",
         "http://h/x?o=LS1%204AP&d=AB1%202CD&u=metric"},
        {"http://h/x?o=<BASE>&d=<Destination>&u=<UNITS>", "LS1 4AP", "AB1  2CD", "m",
         "http://h/x?o=LS1%204AP&d=AB1%20%202CD&u=imperial"},
        // Characters that would end or change the query are encoded, not passed on.
        {"http://h/x?d=<destination>&u=<units>", "", "A&B=1#2+3/4?", "M", "http://h/x?d=A%26B%3D1%232%2B3%2F4%3F&u=imperial"},
        {"http://h/x?d=<destination>&u=<units>", "", "CF10 1AA", "Miles", "http://h/x?d=CF10%201AA&u=metric"},
        {"http://h/x?d=<destination>&u=<units>", "", "CF10 1AA", "", "http://h/x?d=CF10%201AA&u=metric"},
        // A template without the units marker sends no unit.
        {"http://h/x?d=<destination>", "", "CF10 1AA", "M", "http://h/x?d=CF10%201AA"},
    };
    // The template and destination are streamed into the failure message so a failing case can be
    // told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(DistanceRequestUrl(c.templ, c.base, c.dest, c.units), QString::fromUtf8(c.want)) << c.templ << " " << c.dest;
}

TEST(DistanceUrl, TheDefaultIsTheServiceOverHttps)
{
    // An empty template selects the built-in default. The expected query shows the default adds
    // language and sensor parameters after the units.
    const QString url = DistanceRequestUrl(QString(), QStringLiteral("LS1 4AP"), QStringLiteral("HG1 2RD"), QStringLiteral("K"));
    EXPECT_TRUE(url.startsWith(QLatin1String("https://"))) << url.toStdString();
    EXPECT_TRUE(url.contains(QLatin1String("/maps/api/distancematrix/xml?origins=LS1%204AP&destinations=HG1%202RD"
                                           "&mode=driving&units=metric&language=en-AN&sensor=false")))
        << url.toStdString();
    // The configured default map address must also begin with https, not just the address built
    // from an empty template.
    EXPECT_EQ(QString::fromLatin1(shell::kDefaultMapURL).left(8), QStringLiteral("https://"));
    // The default time-out is expected to be 10000 ms, and it must be the value in force when this
    // test runs.
    EXPECT_EQ(kDistanceTimeoutMs, 10000);
    EXPECT_EQ(DistanceTimeoutMs(), kDistanceTimeoutMs);
}

TEST_F(DistanceTest, RecordedRepliesGiveTheirResults)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool ok;
        DistanceFault fault;
        const char* distance; // what the out-arguments hold afterwards (they start as "-")
        const char* time;
        const char* destination;
        bool keptAsDebugFile;
        const char* refusal = ""; // LastStatus(), named in the notice
    };
    // Only 200 replies are read. The 500 and 403 cases carry a body that would otherwise succeed
    // or be refused, and still give NoService with an empty LastStatus. "found" traces to distance
    // "25.4 km", time "45 mins" and the resolved destination address.
    const Case cases[] = {
        {"found", 200, kFound, true, DistanceFault::None, "25.4 km", "45 mins", "Harrogate HG1 2RD, UK", true},
        {"three texts", 200, kThreeTexts, true, DistanceFault::None, "40.1 mi", "1 hour 5 mins", "York YO1 7HH, UK", true},
        {"not found", 200, kNotFound, false, DistanceFault::Refused, "-", "-", "-", false, "NOT_FOUND"},
        {"one text", 200, kOneText, false, DistanceFault::Unusable, "-", "45 mins", "Harrogate HG1 2RD, UK", false},
        {"denied", 200, kDenied, false, DistanceFault::Refused, "-", "-", "-", false, "REQUEST_DENIED"},
        {"over the quota", 200, refusedReply("OVER_QUERY_LIMIT", false), false, DistanceFault::Refused, "-", "-", "-", false,
         "OVER_QUERY_LIMIT"},
        {"invalid", 200, refusedReply("INVALID_REQUEST", false), false, DistanceFault::Refused, "-", "-", "-", false,
         "INVALID_REQUEST"},
        {"unknown error", 200, refusedReply("UNKNOWN_ERROR", false), false, DistanceFault::Refused, "-", "-", "-", false,
         "UNKNOWN_ERROR"},
        {"no route", 200, refusedReply("ZERO_RESULTS", true), false, DistanceFault::Refused, "-", "-", "-", false, "ZERO_RESULTS"},
        {"element not found", 200, refusedReply("NOT_FOUND", true), false, DistanceFault::Refused, "-", "-", "-", false,
         "NOT_FOUND"},
        {"malformed", 200, kMalformed, false, DistanceFault::Unexpected, "-", "-", "-", false, "an XML reply that was cut short"},
        {"empty", 200, QByteArray(), false, DistanceFault::Unexpected, "-", "-", "-", false, "an empty reply"},
        {"server error", 500, kFound, false, DistanceFault::NoService, "-", "-", "-", false},
        {"forbidden", 403, kDenied, false, DistanceFault::NoService, "-", "-", "-", false},
    };
    // One stub serves every case. answer() sets the reply before each request, and targets()
    // collects every request path for the check after the loop.
    HttpStub stub;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the debug file before each case so the check below sees only what this case
        // wrote.
        QFile::remove(DistanceDebugFile());
        stub.answer({c.status, c.body});
        QString distance = "-", time = "-", destination = "-";
        // A fresh client per case keeps LastFault and LastStatus from being carried over from the
        // previous case.
        clsGoogle google;
        const bool ok = google.GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "K", stub.url(kPath));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(google.LastFault(), c.fault);
        EXPECT_EQ(distance, QString::fromUtf8(c.distance));
        EXPECT_EQ(time, QString::fromUtf8(c.time));
        EXPECT_EQ(destination, QString::fromUtf8(c.destination));
        // Only the two successful replies are expected to be kept as the debug file, byte for
        // byte. Refused, unusable, malformed and HTTP-error replies leave none.
        EXPECT_EQ(debugFile(), c.keptAsDebugFile ? c.body : QByteArray("<none>"));
        EXPECT_EQ(google.LastStatus(), QString::fromLatin1(c.refusal));
        const QString notice = DistanceFaultNotice(google.LastFault(), google.LastStatus());
        // A notice is expected for every fault except None and Unusable.
        const bool noticed = c.fault != DistanceFault::None && c.fault != DistanceFault::Unusable;
        EXPECT_EQ(notice.isEmpty(), !noticed);
        // For cases with an empty refusal this check always passes, because every string contains
        // the empty string.
        EXPECT_TRUE(notice.contains(QString::fromLatin1(c.refusal))) << notice.toStdString();
    }
    // Every request carried the postcodes encoded and the units word.
    ASSERT_EQ(stub.targets().size(), int(std::size(cases)));
    for (const QString& target : stub.targets())
        EXPECT_EQ(target, "/maps/api/distancematrix/xml?origins=LS1%204AP&destinations=HG1%202RD&mode=driving&units=metric");
}

// A reply that is not the service's XML (its JSON output, a proxy's page, a reply cut short or
// empty) gives no distance and a notice that says what came back.
TEST_F(DistanceTest, RepliesThatAreNotTheExpectedXmlSayWhatCameBack)
{
    // The said text is the whole of LastStatus. Markup is stripped from a page title and line
    // breaks inside it collapse to one space. A whitespace-only body counts as empty, and the
    // control byte in the text case is dropped from the quote.
    const struct {
        const char* name;
        QByteArray body;
        const char* said; // LastStatus(), and in the notice
    } cases[] = {
        {"json", R"({"destination_addresses":["Harrogate HG1 2RD, UK"],"rows":[{"elements":[{"distance":{"text":"25.4 km"},
           "duration":{"text":"45 mins"},"status":"OK"}]}],"status":"OK"})",
         "a JSON reply"},
        {"json refusal", R"({"destination_addresses":[],"error_message":"The provided API key is invalid.","rows":[],
           "status":"REQUEST_DENIED"})",
         "a JSON reply with status REQUEST_DENIED (the look-up was refused, check the key in the map address)"},
        {"json cut short", R"({"destination_addresses":["Harrogate HG1 2RD, UK"],"rows":[{"elem)", "a JSON reply that was cut short"},
        {"proxy page", "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Access <b>Denied</b> by\r\n the proxy</title></head>"
                       "<body><p>Blocked<br></body></html>",
         "a web page (\"Access Denied by the proxy\")"},
        {"xhtml page", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Gateway Timeout</title></head><body/></html>",
         "a web page (\"Gateway Timeout\")"},
        {"untitled page", "<html><body>Sorry</body></html>", "a web page"},
        {"other xml", "<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code></Error>", "an XML reply of another kind (Error)"},
        {"cut short", kMalformed, "an XML reply that was cut short"},
        {"empty", QByteArray(), "an empty reply"},
        {"blank", "\r\n  \n", "an empty reply"},
        {"text", "Service Unavailable\x01 - try later", "a text reply (\"Service Unavailable - try later\")"},
    };
    HttpStub stub;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(DistanceDebugFile());
        stub.answer({200, c.body});
        QString distance = "-", time = "-", destination = "-";
        clsGoogle google;
        EXPECT_FALSE(google.GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "K", stub.url(kPath)));
        EXPECT_EQ(google.LastFault(), DistanceFault::Unexpected);
        EXPECT_EQ(google.LastStatus(), QString::fromUtf8(c.said));
        // The notice wraps the status in one fixed sentence.
        EXPECT_EQ(DistanceFaultNotice(google.LastFault(), google.LastStatus()),
                  QStringLiteral("The distance service sent %1 instead of its XML reply, no road distance !").arg(QString::fromUtf8(c.said)));
        // Concatenating the three out-arguments checks in one comparison that none was touched.
        EXPECT_EQ(distance + time + destination, "---");
        EXPECT_FALSE(QFile::exists(DistanceDebugFile()));
    }
}

TEST_F(DistanceTest, ARefusalLeavesTheLastUsableReplyKept)
{
    HttpStub stub;
    // The out-arguments are shared by all calls in this test. Only the fault and the kept file are
    // checked after each refusal.
    QString distance, time, destination;
    stub.answer({200, kFound});
    ASSERT_TRUE(clsGoogle().GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "K", stub.url(kPath)));
    // No file is removed between these calls. The debug file written by the successful first call
    // must survive every later refusal unchanged, neither overwritten nor deleted.
    for (const QByteArray& refused : {kNotFound, kDenied, refusedReply("OVER_QUERY_LIMIT", false)}) {
        stub.answer({200, refused});
        clsGoogle google;
        EXPECT_FALSE(google.GetDistance("LS1 4AP", "ZZ9 9ZZ", distance, time, destination, "K", stub.url(kPath)));
        EXPECT_EQ(google.LastFault(), DistanceFault::Refused);
        EXPECT_EQ(debugFile(), kFound);
    }
    // For REQUEST_DENIED the notice adds a hint to check the key in the map address.
    EXPECT_EQ(DistanceFaultNotice(DistanceFault::Refused, "REQUEST_DENIED"),
              "The distance service answered REQUEST_DENIED (the look-up was refused, check the key in the map address), "
              "no road distance !");
}

TEST_F(DistanceTest, ImperialUnitsAreAskedForWithM)
{
    HttpStub stub;
    stub.answer({200, kFound});
    QString distance, time, destination;
    // Lowercase "m" asks for imperial, the same as "M".
    EXPECT_TRUE(clsGoogle().GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "m", stub.url(kPath)));
    ASSERT_EQ(stub.targets().size(), 1);
    EXPECT_TRUE(stub.targets().at(0).endsWith("&units=imperial"));
}

// A slow service is one that never answers: the test decides by the time-out, never by a clock.
TEST_F(DistanceTest, ASlowServiceTimesOutWhileTheWindowsKeepWorking)
{
    // With a 400 ms time-out the notice below reads "0.4 seconds".
    SetDistanceTimeoutMs(400);
    HttpStub stub;
    // The reply is set up so it does not come before the time-out, which is what the TimedOut
    // expectation relies on.
    stub.answer({200, kFound, 0, true});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // Every 20 ms, well inside the 400 ms wait, so at least one tick shows that events are
    // processed while the request waits.
    timer.start(20); // due before the time-out, so it runs while the request waits
    QString distance = "-", time = "-", destination = "-";
    clsGoogle google;
    EXPECT_FALSE(google.GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "K", stub.url(kPath)));
    EXPECT_GE(ticks, 1) << "events ran while the request waited";
    EXPECT_EQ(google.LastFault(), DistanceFault::TimedOut);
    EXPECT_EQ(distance, "-");
    EXPECT_EQ(destination, "-");
    // Called without a status, since a time-out has none.
    EXPECT_EQ(DistanceFaultNotice(google.LastFault()), "The distance service did not answer in 0.4 seconds, no road distance !");
    EXPECT_FALSE(QFile::exists(DistanceDebugFile()));
}

TEST_F(DistanceTest, NoServiceAndAddressesThatAreNoWebAddressGiveNoDistance)
{
    // A port nobody listens on: the connection is refused.
    quint16 deadPort = 0;
    {
        // Port 0 lets the system choose a free port. The server is destroyed when the block ends,
        // leaving that port with no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    // A refused connection, a file address and text that is no address at all are all expected to
    // give NoService rather than a time-out.
    const QString templates[] = {
        QStringLiteral("http://127.0.0.1:%1/x?d=<destination>").arg(deadPort),
        QStringLiteral("file:///etc/hostname?<destination>"),
        QStringLiteral("not an address <destination>"),
    };
    for (const QString& t : templates) {
        SCOPED_TRACE(t.toStdString());
        QString distance = "-", time = "-", destination = "-";
        clsGoogle google;
        EXPECT_FALSE(google.GetDistance("LS1 4AP", "HG1 2RD", distance, time, destination, "K", t));
        // Not timed out: given up at once.
        EXPECT_EQ(google.LastFault(), DistanceFault::NoService);
        EXPECT_EQ(DistanceFaultNotice(google.LastFault()), "The distance service is not available, no road distance !");
        // All three out-arguments must still hold "-".
        EXPECT_EQ(distance + time + destination, "---");
    }
}

TEST(DistanceOnline, ACheckSetReplacesTheMachinesNetworkState)
{
    // SetOnlineCheck returns the check it replaces. That check is put back at the end so later
    // tests see the machine's real network state.
    auto previous = SetOnlineCheck([] { return false; });
    EXPECT_FALSE(OnlineForDistance());
    SetOnlineCheck([] { return true; });
    EXPECT_TRUE(OnlineForDistance());
    SetOnlineCheck(previous);
}

} // namespace
