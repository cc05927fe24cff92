// Update search: the version text and comparison, the update file, the page
// address, and the whole search against a local HTTP server with a scripted
// prompt, a recording shell and a manual clock.

#include "LocalServer.h"
#include "app/Settings.h"
#include "app/UpdateCheck.h"
#include "common/ByteIO.h"
#include "common/Clock.h"
#include "common/ScriptedPrompt.h"
#include "platform/file/AtomicFile.h"
#include "platform/system/VersionInfo.h"
#include "tests/support/FakeShell.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Version = TUpdateCheck::Version;
using Outcome = TUpdateCheck::Outcome;

Q_DECLARE_METATYPE(Version)
Q_DECLARE_METATYPE(TUpdateCheck::Outcome)

namespace
{

const QString Page = QStringLiteral("http://www.pindral.example/aggiorna.htm");
const TDateTime Now = dt::encode(2026, 12, 10, 9, 30, 0);
const TDateTime Earlier = dt::encode(2026, 11, 2, 18, 0, 0);

// An update file as the server offers it.
QByteArray aggFile(const Version& v, const QByteArray& address = Page.toLatin1())
{
    QByteArray b(TUpdateCheck::FileSize, '\0');
    bio::putI32(b, 0, v.major);
    bio::putI32(b, 4, v.minor);
    bio::putI32(b, 8, v.release);
    bio::putI32(b, 12, v.build);
    bio::putPStrBytes(b, TUpdateCheck::AddressOffset, TUpdateCheck::MaxAddressLength, address);
    return b;
}

// One HTTP reply for every request; the paths asked for are recorded. A
// status of 0 never answers.
struct HttpServer {
    QByteArray status = "200 OK";
    QByteArray location; // sent with a redirect
    QByteArray body;
    QList<QByteArray> paths;
    QList<QTcpSocket*> held;
    LocalServer server{[this](QTcpSocket* s) { serve(s); }};

    void serve(QTcpSocket* s)
    {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            const QByteArray request = s->peek(8192);
            if (!request.contains("\r\n\r\n"))
                return;
            s->readAll();
            paths << request.split(' ').value(1);
            if (status.isEmpty()) {
                held << s;
                return;
            }
            const QByteArray moved =
                location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n";
            s->write("HTTP/1.1 " + status + "\r\n" + moved + "Content-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    }
};

// One program's worth of records and services, own version 3.1.1.5.
struct Fixture {
    QTemporaryDir folder;
    Settings settings;
    VersionInfo version;
    TManualClock clock{Now};
    TScriptedPrompt prompt;
    FakeShell shell;
    HttpServer http;
    TUpdateCheck check{UpdateCheckContext{settings, version, folder.path() + QLatin1Char('/'),
                                          clock, prompt, shell}};

    explicit Fixture(const Version& own = {3, 1, 1, 5})
    {
        version.major = own.major;
        version.minor = own.minor;
        version.release = own.release;
        version.build = own.build;
        settings.ultSearchAgg = Earlier;
        check.timeOutMs = 5000;
    }
    // The local server in place of the maker's, through the setting.
    QString localAddress(quint16 port, const char* scheme = "http://") const
    {
        return QLatin1String(scheme) + QStringLiteral("127.0.0.1:%1/tarvelo!.agg").arg(port);
    }
    bool serve(const QByteArray& body, const QByteArray& status = "200 OK")
    {
        http.body = body;
        http.status = status;
        if (!http.server.start())
            return false;
        settings.indirizzoAggiornamento = localAddress(http.server.port());
        return true;
    }
    bool run()
    {
        QSignalSpy finished(&check, &TUpdateCheck::finished);
        if (!check.start())
            return false;
        return finished.wait(10000) && finished.count() == 1;
    }
    QString storedFile() const { return folder.path() + QStringLiteral("/tarvelo!.agg"); }
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::pinItalianLocale(); }

    void versionText_data();
    void versionText();
    void updatePageUrl_data();
    void updatePageUrl();
    void storedFileName_data();
    void storedFileName();

    void versions_data();
    void versions();
    void acceptedUpdateOpensPage();
    void shellRefusesPage();
    void badFile_data();
    void badFile();
    void failures_data();
    void failures();
    void addressesWithoutScheme();
    void fileEndingAfterTheAddress();
    void linkAtTheUpdateFile();
    void oncePerRun();
};

void TestUpdateCheck::versionText_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("3.1.1.5") << Version{3, 1, 1, 5} << "03010105";
    QTest::newRow("3.1.2.0") << Version{3, 1, 2, 0} << "03010200";
    QTest::newRow("10.0.0.0") << Version{10, 0, 0, 0} << "10000000";
    QTest::newRow("zero") << Version{} << "00000000";
    QTest::newRow("three digits") << Version{3, 1, 1, 100} << "030101100";
}

void TestUpdateCheck::versionText()
{
    QFETCH(Version, version);
    QFETCH(QString, text);
    QCOMPARE(TUpdateCheck::versionText(version), text);
}

void TestUpdateCheck::updatePageUrl_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("opened");
    QTest::newRow("plain page") << Page << Page + "?new=03010200&old=03010105";
    QTest::newRow("page with a query")
        << "https://www.pindral.example/agg.php?lingua=it"
        << "https://www.pindral.example/agg.php?lingua=it&new=03010200&old=03010105";
    QTest::newRow("page with a fragment")
        << "http://www.pindral.example/agg.htm#novita"
        << "http://www.pindral.example/agg.htm?new=03010200&old=03010105#novita";
}

void TestUpdateCheck::updatePageUrl()
{
    QFETCH(QString, page);
    QFETCH(QString, opened);
    const QUrl url =
        TUpdateCheck::updatePageUrl(TUpdateCheck::pageUrl(page), {3, 1, 2, 0}, {3, 1, 1, 5});
    QCOMPARE(url.toString(QUrl::FullyEncoded), opened);
}

void TestUpdateCheck::storedFileName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("update file") << "http://www.pindral.example/tarvelo!.agg"
                                 << "tarvelo!.agg";
    QTest::newRow("in a folder") << "http://h.example/agg/nuovo.agg"
                                 << "nuovo.agg";
    QTest::newRow("no file") << "http://h.example/agg/"
                             << "default.agg";
    QTest::newRow("no path") << "http://h.example"
                             << "default.agg";
    QTest::newRow("parent folder") << "http://h.example/a/%2E%2E"
                                   << "default.agg";
}

void TestUpdateCheck::storedFileName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(TUpdateCheck::storedFileName(QUrl(address)), name);
}

void TestUpdateCheck::versions_data()
{
    QTest::addColumn<Version>("own");
    QTest::addColumn<Version>("announced");
    QTest::addColumn<bool>("offered");

    QTest::newRow("same version") << Version{3, 1, 1, 5} << Version{3, 1, 1, 5} << false;
    QTest::newRow("newer release") << Version{3, 1, 1, 5} << Version{3, 1, 2, 0} << true;
    QTest::newRow("older build") << Version{3, 1, 1, 5} << Version{3, 1, 1, 4} << false;
    QTest::newRow("older major") << Version{3, 1, 1, 5} << Version{2, 9, 9, 9} << false;
    QTest::newRow("two-digit major") << Version{9, 9, 9, 9} << Version{10, 0, 0, 0} << true;
    // Numbers of 100 or more: the version texts get longer and no longer
    // compare as the versions do.
    QTest::newRow("build 100 after 5") << Version{3, 1, 1, 5} << Version{3, 1, 1, 100} << true;
    QTest::newRow("build 99 after 100") << Version{3, 1, 1, 100} << Version{3, 1, 1, 99} << false;
    QTest::newRow("major 100 after 99") << Version{99, 0, 0, 0} << Version{100, 0, 0, 0} << true;
}

void TestUpdateCheck::versions()
{
    QFETCH(Version, own);
    QFETCH(Version, announced);
    QFETCH(bool, offered);

    Fixture f(own);
    QVERIFY(f.serve(aggFile(announced)));
    f.prompt.answerNext(PbNo);
    QVERIFY(f.run());

    QCOMPARE(f.check.outcome(), offered ? Outcome::Declined : Outcome::NoUpdate);
    QCOMPARE(f.prompt.texts(), offered ? QStringList{TUpdateCheck::QuestionText} : QStringList{});
    QVERIFY(f.shell.opened.isEmpty());
    // The time of the last search moves only with an update accepted.
    QCOMPARE(f.settings.ultSearchAgg, Earlier);
}

void TestUpdateCheck::acceptedUpdateOpensPage()
{
    Fixture f;
    // A longer file is read only up to the end of the address field.
    QVERIFY(f.serve(aggFile({3, 1, 2, 0}) + QByteArray(50, 'x')));
    f.prompt.answerNext(PbYes);
    QVERIFY(f.run());

    QCOMPARE(f.http.paths, QList<QByteArray>{"/tarvelo!.agg"});
    QCOMPARE(f.check.outcome(), Outcome::Accepted);
    QCOMPARE(f.prompt.requests().size(), 2);
    const PromptRequest& q = f.prompt.requests().at(0);
    QCOMPARE(q.text, QStringLiteral(
                         "E' stata rilevata la presenza di un aggiornamento al programma. Lo vuoi "
                         "scaricare ?\rSe rispondi <SI>, verrà aperta la pagina web del sito dove "
                         "potrai leggere le novità della nuova versione e scaricare "
                         "l'aggiornamento."));
    QCOMPARE(q.title, QStringLiteral("Richiesta Aggiornamento"));
    QCOMPARE(q.icon, PromptIcon::Question);
    QCOMPARE(q.buttons, PbYes | PbNo);
    QCOMPARE(q.defaultButton, int(PbNo));
    const PromptRequest& shown = f.prompt.requests().at(1);
    QCOMPARE(shown.text, Page);
    QCOMPARE(shown.icon, PromptIcon::None);
    QCOMPARE(shown.buttons, int(PbOk));

    QCOMPARE(f.shell.opened, QStringList{Page + "?new=03010200&old=03010105"});
    QCOMPARE(f.settings.ultSearchAgg, Now);
    // The file stays in the program folder.
    QFile stored(f.storedFile());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll().left(TUpdateCheck::FileSize), aggFile({3, 1, 2, 0}));
    QVERIFY(!f.check.isBusy());
    QVERIFY(f.check.isDone());
}

void TestUpdateCheck::shellRefusesPage()
{
    Fixture f;
    f.shell.openResult = false;
    QVERIFY(f.serve(aggFile({3, 2, 0, 0})));
    f.prompt.answerNext(PbYes);
    QVERIFY(f.run());
    const QString opened = Page + "?new=03020000&old=03010105";
    QCOMPARE(f.shell.opened, QStringList{opened});
    QCOMPARE(f.prompt.texts(), (QStringList{TUpdateCheck::QuestionText, Page,
                                            TUpdateCheck::OpenFailedText + opened}));
    QCOMPARE(f.prompt.requests().at(2).icon, PromptIcon::Error);
}

void TestUpdateCheck::badFile_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Outcome>("outcome");

    const Version newer{3, 2, 0, 0};
    QTest::newRow("empty body") << QByteArray() << Outcome::BadFile;
    QTest::newRow("numbers only") << aggFile(newer).left(16) << Outcome::BadFile;
    QTest::newRow("address cut short") << aggFile(newer).left(30) << Outcome::BadFile;
    QTest::newRow("no address") << aggFile(newer, QByteArray()) << Outcome::BadFile;
    QTest::newRow("negative number") << aggFile({3, -1, 0, 0}) << Outcome::BadFile;
    QTest::newRow("number too large") << aggFile({70000, 0, 0, 0}) << Outcome::BadFile;
    QByteArray longLength = aggFile(newer);
    longLength[TUpdateCheck::AddressOffset] = char(200);
    QTest::newRow("length over 100") << longLength << Outcome::BadFile;
    QTest::newRow("an HTML page") << QByteArray("<html><body>Aggiornamenti</body></html>")
                                  << Outcome::BadFile;

    QTest::newRow("script address")
        << aggFile(newer, "javascript:alert(1)") << Outcome::UnsafeAddress;
    QTest::newRow("local file") << aggFile(newer, "file:///etc/passwd") << Outcome::UnsafeAddress;
    QTest::newRow("path only") << aggFile(newer, "/aggiorna.htm") << Outcome::UnsafeAddress;
    QTest::newRow("user information")
        << aggFile(newer, "http://utente:segreto@www.pindral.example/") << Outcome::UnsafeAddress;
    QTest::newRow("no host") << aggFile(newer, "http:///aggiorna.htm") << Outcome::UnsafeAddress;
    QTest::newRow("ftp") << aggFile(newer, "ftp://www.pindral.example/x") << Outcome::UnsafeAddress;
    QTest::newRow("space") << aggFile(newer, "http://www.pindral.example/a b.htm")
                           << Outcome::UnsafeAddress;
    QTest::newRow("control character")
        << aggFile(newer, "http://www.pindral.example/\x07.htm") << Outcome::UnsafeAddress;
}

void TestUpdateCheck::badFile()
{
    QFETCH(QByteArray, body);
    QFETCH(Outcome, outcome);

    Fixture f;
    QVERIFY(f.serve(body));
    f.prompt.answerNext(PbYes);
    QVERIFY(f.run());
    QCOMPARE(f.check.outcome(), outcome);
    QVERIFY(f.prompt.requests().isEmpty());
    QVERIFY(f.shell.opened.isEmpty());
    QCOMPARE(f.settings.ultSearchAgg, Earlier);
}

void TestUpdateCheck::failures_data()
{
    QTest::addColumn<QByteArray>("status"); // empty: never answers; "-": nothing listens
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message"); // empty: nothing shown

    const QString error = TUpdateCheck::ErrorText;
    QTest::newRow("not found") << QByteArray("404 Not Found") << Outcome::ServerError << "";
    QTest::newRow("server error") << QByteArray("500 Internal Server Error") << Outcome::ServerError
                                  << "";
    QTest::newRow("connection refused")
        << QByteArray("-") << Outcome::NetworkError << error + "10061";
    QTest::newRow("time-out") << QByteArray() << Outcome::NetworkError << error + "10060";
    // Requests that end without a reply to speak of are reported the same way.
    QTest::newRow("redirect loop")
        << QByteArray("302 Found /tarvelo!.agg") << Outcome::NetworkError << error + "10053";
    QTest::newRow("redirect to a local file")
        << QByteArray("302 Found file:///etc/passwd") << Outcome::NetworkError << error + "10053";
    QTest::newRow("https address that cannot be reached")
        << QByteArray("https") << Outcome::NetworkError << error + "10061";
    QTest::newRow("redirect to an https address that cannot be reached")
        << QByteArray("302 Found https://127.0.0.1:1/tarvelo!.agg") << Outcome::NetworkError
        << error + "10061";
    QTest::newRow("address setting that is no web address")
        << QByteArray("ftp") << Outcome::NetworkError << error + "10022";
}

void TestUpdateCheck::failures()
{
    QFETCH(QByteArray, status);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);

    Fixture f;
    // A file from an earlier search announcing an update: a failed search
    // must not read it as news.
    const QByteArray stale = aggFile({9, 0, 0, 0});
    QVERIFY(writeFileAtomically(f.storedFile(), stale).ok);
    if (status.startsWith("302 Found ")) {
        f.http.location = status.mid(10);
        status = "302 Found";
    }
    QVERIFY(f.serve("<html>errore</html>", status));
    if (status == "-")
        f.settings.indirizzoAggiornamento = f.localAddress(LocalServer::closedPort());
    if (status == "https")
        f.settings.indirizzoAggiornamento = f.localAddress(LocalServer::closedPort(), "https://");
    if (status == "ftp")
        f.settings.indirizzoAggiornamento = QStringLiteral("ftp://127.0.0.1/tarvelo!.agg");
    if (status.isEmpty())
        f.check.timeOutMs = 300;
    f.prompt.answerNext(PbYes);
    QVERIFY(f.run());

    QCOMPARE(f.check.outcome(), outcome);
    QCOMPARE(f.prompt.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) {
        const PromptRequest& m = f.prompt.requests().at(0);
        QCOMPARE(m.title, QStringLiteral("Tarvelo!"));
        QCOMPARE(m.icon, PromptIcon::None);
        QCOMPARE(m.buttons, int(PbOk));
    }
    QVERIFY(f.shell.opened.isEmpty());
    QCOMPARE(f.settings.ultSearchAgg, Earlier);
    QFile stored(f.storedFile());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), stale);
}

// Addresses written without a scheme, in the update file (the page) and in
// the setting (the file itself), are taken as http://.
void TestUpdateCheck::addressesWithoutScheme()
{
    Fixture f;
    QVERIFY(f.serve(aggFile({3, 2, 0, 0}, "www.pindral.example/aggiorna.htm")));
    f.settings.indirizzoAggiornamento =
        QStringLiteral("127.0.0.1:%1/tarvelo!.agg").arg(f.http.server.port());
    f.prompt.answerNext(PbYes);
    QVERIFY(f.run());
    QCOMPARE(f.http.paths, QList<QByteArray>{"/tarvelo!.agg"});
    QCOMPARE(f.check.outcome(), Outcome::Accepted);
    QCOMPARE(f.shell.opened,
             QStringList{"http://www.pindral.example/aggiorna.htm?new=03020000&old=03010105"});
}

// A file that ends right after its address (shorter than the 117 bytes of
// the layout) is read whole.
void TestUpdateCheck::fileEndingAfterTheAddress()
{
    const QByteArray file =
        aggFile({3, 2, 0, 0}).left(TUpdateCheck::AddressOffset + 1 + Page.size());
    const auto a = TUpdateCheck::parseFile(file);
    QVERIFY(a);
    QCOMPARE(a->address, Page);
}

// The update file's bytes come from the network: a link planted at its name
// is never written through, whoever made it; the search ends with the error
// message and the file the link leads to is left alone.
void TestUpdateCheck::linkAtTheUpdateFile()
{
    Fixture f;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("bersaglio"));
    QVERIFY(testsupport::writeFileBytes(target, "non toccare"));
    QVERIFY(QFile::link(target, f.storedFile()));
    QVERIFY(f.serve(aggFile({3, 2, 0, 0})));
    QVERIFY(f.run());
    QCOMPARE(f.check.outcome(), Outcome::NetworkError);
    QCOMPARE(f.prompt.texts(), QStringList{TUpdateCheck::ErrorText + "10013"});
    QCOMPARE(testsupport::readFileBytes(target), QByteArray("non toccare"));
    QVERIFY(QFileInfo(f.storedFile()).isSymLink());
}

void TestUpdateCheck::oncePerRun()
{
    // A failed search is not retried in the same run, and a second start
    // while one is waiting does nothing.
    Fixture f;
    QVERIFY(f.serve(QByteArray(), "503 Service Unavailable"));
    QSignalSpy finished(&f.check, &TUpdateCheck::finished);
    QVERIFY(f.check.start());
    QVERIFY(f.check.isBusy());
    QVERIFY(!f.check.start());
    QVERIFY(finished.wait(10000));
    QVERIFY(!f.check.isBusy());
    QVERIFY(f.check.isDone());

    QVERIFY(!f.check.start());
    QVERIFY(!finished.wait(300));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(f.http.server.connections(), 1);
    QCOMPARE(f.http.paths.size(), 1);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
