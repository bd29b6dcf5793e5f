// The local command channel: server name, the exact frame bytes, the codec's
// limits, request and reply over a real local socket, peers that stall, lie
// about lengths or send garbage (the GUI thread keeps serving others), and a
// channel that only its own user may reach and that a live instance keeps,
// also against another process that starts at the same moment.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtEndian>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

#include "app/SingleInstance.h"
#include "app/SingleInstanceClient.h"
#include "app/SingleInstanceServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NobodysFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/RawLocalSocket.h"
#include "platform/PrivateFolder.h"
#include "tests/support/TestSupport.h"

using TestSupport::WaitFor;
using FrameStatus = SingleInstance::FrameStatus;

// Plays both ends of the channel in one process and mostly on one thread, so the server gets to
// work only while a test turns the event loop through WaitFor, qWait or a waiting client.
// EchoServer records what reached the handler, while RawPeer and RawLocalServer stand in for one
// end to send bytes the real classes would not. initTestCase() must first set the environment from
// which the channel folder is derived; each test that opens a channel then takes a new key and so
// a socket name of its own. For races between processes, ListenChild starts this same program
// again and main() sends it to ListenAsChild().
Q_DECLARE_METATYPE(SingleInstance::FrameStatus)

namespace {
// Serves twice: as the server's time limit for a whole request, and as the upper bound for any
// pause of this thread. A server that blocked on a stalled peer would pause the thread for the
// full limit and break the bound.
constexpr int kHostileLimitMs = 800;

// Set to a key, the test program is one start that takes the channel of that
// key: it says "ready", waits for a line on its standard input, listens, says
// "listening" or "refused", and keeps the channel until its input closes.
constexpr char kListenChildEnv[] = "EMU_TEST_LISTEN_CHILD_KEY";

// No event loop runs here, so the child only holds the channel and answers no request. It returns
// 1 if its input closes before the go-ahead, otherwise 0 whether or not it got the channel.
int ListenAsChild(const QString& key)
{
    // Built before "ready" is said, so that only the listen itself is left to race once the parent
    // lets go.
    SingleInstanceServer server(key);
    server.SetHandler([](const QVariantMap&) { return QVariant(true); });
    std::puts("ready");
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // wait for a line that never leaves this process.
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) {
        return 1;
    }
    std::puts(server.Listen() ? "listening" : "refused");
    std::fflush(stdout);
    // Blocks until the parent closes the pipe. Only then does the server go out of scope and give
    // up the channel.
    while (std::fgets(line, sizeof line, stdin)) {}
    return 0;
}

// A frame starts with two big-endian 32-bit numbers: the count of bytes that follow the count,
// then the payload length. A true header has count = length + 4, as in Header(4, 0) for an empty
// payload. Nothing is checked here, so tests can build headers that lie.
QByteArray Header(quint32 count, quint32 length)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(count, reinterpret_cast<uchar*>(bytes.data()));
    qToBigEndian(length, reinterpret_cast<uchar*>(bytes.data()) + 4);
    return bytes;
}

// A random key keeps tests, rounds and parallel runs from meeting on one socket.
QString NewKey()
{
    return QStringLiteral("dev-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Where this user's channel of key is.
QString ChannelPath(const QString& key)
{
    return SingleInstance::GetChannelFolder(true, nullptr) + "/" +
           SingleInstance::GetServerName(key);
}

// Builds the JSON of a request. Envelope(false, {{"type", 1}}) gives
// {"async":false,"message":{"type":1}}; with async true the server sends no reply.
QByteArray Envelope(bool async, const QVariantMap& message)
{
    QJsonObject object;
    object.insert("async", async);
    object.insert("message", QJsonObject::fromVariantMap(message));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Answers every request with {"echo": message, "result": true}.
struct EchoServer {
    // The handler keeps a pointer to this object, so it must stay where it was built. It does not
    // listen yet: tests first set a time limit or expect the listen to fail.
    explicit EchoServer(const QString& key) : server(key)
    {
        server.SetHandler([this](const QVariantMap& message) {
            ++calls;
            last = message;
            return QVariant(QVariantMap{{"echo", message}, {"result", true}});
        });
    }
    SingleInstanceServer server;
    // Counts only requests that reached the handler; dropped or malformed ones leave it unchanged.
    int calls = 0;
    QVariantMap last;
};

// A peer that writes whatever it is told.
std::unique_ptr<QLocalSocket> RawPeer(const QString& key)
{
    // Returns null if no connection came about within 3 seconds, so callers check the result
    // before they write.
    auto socket = std::make_unique<QLocalSocket>();
    // The server accepts on this thread: tries are short, and it runs between
    // them, so a full queue of waiting peers drains instead of blocking.
    const bool connected = WaitFor(
        [&] { return TestSupport::ConnectLocalSocket(*socket, ChannelPath(key), 50); }, 3000);
    // Gives the server on this thread a turn to accept the peer before the caller writes or hangs
    // up.
    QCoreApplication::processEvents();
    return connected ? std::move(socket) : nullptr;
}

// The flush hands the bytes to the system at once. Some callers abort the socket straight
// afterwards, and abort() throws away whatever is still buffered.
void Write(QLocalSocket* socket, const QByteArray& bytes)
{
    socket->write(bytes);
    socket->flush();
}

// The longest gap between ticks of a 10 ms timer on this thread.
class TickWatch {
public:
    // The timer can tick only while this thread's event loop runs, so anything that blocks the
    // thread shows up as a long gap. restart() returns the time since the last tick and begins the
    // next gap.
    TickWatch()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { max_ = qMax(max_, clock_.restart()); });
        timer_.start(10);
    }
    // Includes the time since the last tick, or a block that no tick has followed yet would be
    // missed.
    qint64 MaxGapMs() const { return qMax(max_, clock_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 max_ = 0;
};

// The state changes only as the event loop handles the hang-up, so a test that expects a close
// polls this through WaitFor.
bool IsClosed(QLocalSocket* socket)
{
    return socket->state() == QLocalSocket::UnconnectedState;
}
}  // namespace

class TestLocalChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void serverName_data();
    void serverName();
    void requestFrameBytes();
    void decodeFrame_data();
    void decodeFrame();

    void requestAndReply_data();
    void requestAndReply();
    void asyncRequestGetsNoReply();
    void postedRequestIsServed();
    void requestsOfClientsThatGaveUp();
    void frameInPieces();
    void noServer();

    void clientReplyFailures_data();
    void clientReplyFailures();

    void hostilePeer_data();
    void hostilePeer();
    void manyHostileConnections();

    void channelIsForTheSameUserOnly();
    void channelFolder_data();
    void channelFolder();
    void loginRuntimeFolderServesWithoutTheVariable_data();
    void loginRuntimeFolderServesWithoutTheVariable();
    void serverOfAnotherUserIsNoInstance();
    void liveServerKeepsItsChannel();
    void staleSocketIsReplaced();
    void simultaneousStartsListenOnce();
    void foreignLockFileIsRefused_data();
    void foreignLockFileIsRefused();

private:
    // The temp folder of the whole test, which nobody can reach.
    std::unique_ptr<QTemporaryDir> tmp_;
};

void TestLocalChannel::initTestCase()
{
    // Without XDG_RUNTIME_DIR the channels live in a folder of this user
    // inside the temporary folder; others may pass through it (for the tests
    // that act as another user), not list it.
    tmp_ = TestSupport::FolderNobodyCanReach();
    // If this fails, Qt Test runs none of the other slots, so nothing touches the user's real
    // channel folder.
    QVERIFY2(tmp_, "no folder that another user can reach");
    qputenv("TMPDIR", tmp_->path().toLocal8Bit());
    qunsetenv("XDG_RUNTIME_DIR");
    // Checks that Qt really takes its temporary folder from the variable just set; every fallback
    // channel folder below depends on it.
    QCOMPARE(QDir::tempPath(), QDir(tmp_->path()).canonicalPath());
}

// Fixed expected names pin the mapping from key to name. Two programs that mapped a key
// differently would look for each other under different sockets.
void TestLocalChannel::serverName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("device") << "Phone1"
                            << "ace8665e2cc7e36407f28b0775c0356d";
    QTest::newRow("empty") << ""
                           << "d41d8cd98f00b204e9800998ecf8427e";
}

void TestLocalChannel::serverName()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(SingleInstance::GetServerName(key), expected);
    // The server object must arrive at the same name as the static function, which clients and
    // ChannelPath() rely on.
    QCOMPARE(SingleInstanceServer(key).GetServerName(), expected);
    QVERIFY(SingleInstance::GetServerName(key + "x") != expected);
    // Whatever the key holds, the name is 32 lower-case hex digits, so it has a fixed length and
    // no path separator.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$")
                .match(SingleInstance::GetServerName(NewKey()))
                .hasMatch());
}

void TestLocalChannel::requestFrameBytes()
{
    // What the "logzip" client writes, byte for byte, as a peer receives it.
    const QString key = NewKey();
    TestSupport::RawLocalServer raw;
    QVERIFY(raw.ListenAt(ChannelPath(key)));
    QByteArray received;
    // Collects the bytes without parsing them, so the comparison below sees exactly what was sent.
    connect(&raw, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = raw.nextPendingConnection();
        connect(peer, &QLocalSocket::readyRead, [&received, peer] { received += peer->readAll(); });
    });
    SingleInstanceClient client(key);
    QVERIFY(client.Send(QVariantMap{{"type", 1}}, true));
    const QByteArray payload = "{\"async\":false,\"message\":{\"type\":1}}";
    // The payload has 36 bytes, 0x24; the count adds the 4 bytes of the length field, which gives
    // 40, 0x28.
    const QByteArray expected = QByteArray::fromHex("0000002800000024") + payload;
    QVERIFY(WaitFor([&] { return received.size() >= expected.size(); }, 5000));
    QCOMPARE(received, expected);
    QCOMPARE(SingleInstance::EncodeFrame(payload), expected);
}

// frameBytes is how much of the input the frame takes up. It is 0 unless the status is Complete.
void TestLocalChannel::decodeFrame_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<FrameStatus>("status");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("frameBytes");

    const QByteArray longest(int(SingleInstance::kMaxPayloadBytes), 'x');
    const QByteArray json = "{\"reply\":{\"result\":true}}";
    const QByteArray frame = SingleInstance::EncodeFrame(json);
    QTest::newRow("whole frame") << frame << FrameStatus::Complete << json << qint64(frame.size());
    // The JSON has 25 bytes and its frame 33. With "next" behind it the input has 37, yet 33 is
    // expected, so a reader knows where the following bytes begin.
    QTest::newRow("frame and more")
        << frame + "next" << FrameStatus::Complete << json << qint64(frame.size());
    // The smallest valid frame: the count covers only the length field.
    QTest::newRow("empty payload")
        << Header(4, 0) << FrameStatus::Complete << QByteArray("") << qint64(8);
    QTest::newRow("longest payload")
        << SingleInstance::EncodeFrame(longest) << FrameStatus::Complete << longest
        << qint64(8 + longest.size());
    QTest::newRow("nothing yet") << QByteArray() << FrameStatus::Incomplete << QByteArray()
                                 << qint64(0);
    QTest::newRow("count cut") << frame.left(3) << FrameStatus::Incomplete << QByteArray()
                               << qint64(0);
    // Six bytes hold the whole count but just half of the length, so there is nothing to judge
    // yet.
    QTest::newRow("length cut") << frame.left(6) << FrameStatus::Incomplete << QByteArray()
                                << qint64(0);
    QTest::newRow("payload cut") << frame.left(frame.size() - 1) << FrameStatus::Incomplete
                                 << QByteArray() << qint64(0);
    // Refused on the header alone: no payload follows, and a reader must not wait for one.
    QTest::newRow("one over the limit")
        << Header(4 + SingleInstance::kMaxPayloadBytes + 1, SingleInstance::kMaxPayloadBytes + 1)
        << FrameStatus::Invalid << QByteArray() << qint64(0);
    // The four bytes of the count are enough to refuse; waiting for a length would only keep a bad
    // peer connected.
    QTest::newRow("huge count alone")
        << QByteArray::fromHex("ffffffff") << FrameStatus::Invalid << QByteArray() << qint64(0);
    // In 32-bit arithmetic 4 + 0xffffffff wraps round to 3, so a plain check of count against
    // length + 4 would let this header pass.
    QTest::newRow("huge length, count wrapped")
        << Header(3, 0xffffffffu) << FrameStatus::Invalid << QByteArray() << qint64(0);
    // A count below 4 has no room even for the length field.
    QTest::newRow("count zero") << Header(0, 0) << FrameStatus::Invalid << QByteArray()
                                << qint64(0);
    // A count of 10 means a payload of 6 bytes, but the length says 5.
    QTest::newRow("count and length disagree")
        << Header(10, 5) + "hello" << FrameStatus::Invalid << QByteArray() << qint64(0);
    QTest::newRow("length beyond count")
        << Header(5, 6) + "hello!" << FrameStatus::Invalid << QByteArray() << qint64(0);
    // The first four characters, read as a big-endian count, give more than a billion bytes.
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n") << FrameStatus::Invalid
                             << QByteArray() << qint64(0);
}

void TestLocalChannel::decodeFrame()
{
    QFETCH(QByteArray, data);
    QFETCH(FrameStatus, status);
    QFETCH(QByteArray, payload);
    QFETCH(qint64, frameBytes);
    QByteArray decoded;
    qint64 size = 0;
    QString error;
    QCOMPARE(SingleInstance::DecodeFrame(data, &decoded, &size, &error), status);
    QCOMPARE(decoded, payload);
    QCOMPARE(size, frameBytes);
    // An error text comes with Invalid and with nothing else; an incomplete frame is just a reason
    // to read on.
    QCOMPARE(error.isEmpty(), status != FrameStatus::Invalid);
}

void TestLocalChannel::requestAndReply_data()
{
    QTest::addColumn<QVariantMap>("message");
    QTest::newRow("logzip") << QVariantMap{{"type", 1}};
    // The channel does not judge the type; an unknown or absent one reaches the handler like any
    // other.
    QTest::newRow("unknown type") << QVariantMap{{"type", 7}};
    QTest::newRow("no type") << QVariantMap();
    // Backslash, quote, line break and a non-ASCII letter all have to survive the way into JSON
    // and back.
    QTest::newRow("text and nesting") << QVariantMap{
        {"type", 2}, {"path", "C:\\dev\\\"x\"\n\u00e9"}, {"list", QVariantList{1, "a"}}};
}

void TestLocalChannel::requestAndReply()
{
    QFETCH(QVariantMap, message);
    const QString key = NewKey();
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    SingleInstanceClient client(key);
    // The server lives on this same thread, so Request has to let events run while it waits, or
    // its answer could never come.
    const QVariant reply = client.Request(message, 5000);
    QCOMPARE(echo.calls, 1);
    // Compared as JSON values, since numbers may come back from JSON as another numeric type than
    // the int sent.
    QCOMPARE(QJsonValue::fromVariant(echo.last), QJsonValue::fromVariant(message));
    const QVariantMap expected{{"echo", message}, {"result", true}};
    QCOMPARE(QJsonValue::fromVariant(reply), QJsonValue::fromVariant(expected));
    // One connection carries one request; the next one connects anew.
    QVERIFY(client.Request(message, 5000).isValid());
    QCOMPARE(echo.calls, 2);
}

void TestLocalChannel::asyncRequestGetsNoReply()
{
    const QString key = NewKey();
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    auto peer = RawPeer(key);
    QVERIFY(peer);
    QByteArray received;
    connect(peer.get(), &QLocalSocket::readyRead, [&] { received += peer->readAll(); });
    Write(peer.get(), SingleInstance::EncodeFrame(Envelope(true, {{"type", 0}})));
    // The close is the sign that the server is done with the request; only then does an empty
    // buffer prove that no reply was sent.
    QVERIFY(WaitFor([&] { return IsClosed(peer.get()); }, 5000));
    QCOMPARE(echo.calls, 1);
    QCOMPARE(echo.last, (QVariantMap{{"type", 0}}));
    received += peer->readAll();
    QCOMPARE(received, QByteArray());
}

void TestLocalChannel::postedRequestIsServed()
{
    const QString key = NewKey();
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    {
        SingleInstanceClient client(key);
        // Post must get the whole frame out before it returns, because the client is destroyed at
        // the end of this block.
        QVERIFY(client.Post({{"type", 0}}));
    }  // the client is gone before the server has read anything
    QVERIFY(WaitFor([&] { return echo.calls == 1; }, 5000));
    QCOMPARE(echo.last, (QVariantMap{{"type", 0}}));
}

// Clients that waited for a reply and gave up before the server came to their
// requests (the GUI thread was busy meanwhile) are not served; a stop posted
// after them is, and so is the next client that still waits.
void TestLocalChannel::requestsOfClientsThatGaveUp()
{
    const QString key = NewKey();
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    // Capturing starts before the first peer, since connecting a later peer already lets the
    // server work on earlier ones.
    TestSupport::LogCapture log;
    const QString dropped = "Local socket request dropped: its client has already gone";
    constexpr int kGaveUp = 5;
    for (int i = 0; i < kGaveUp; ++i) {
        auto peer = RawPeer(key);
        QVERIFY(peer);
        Write(peer.get(), SingleInstance::EncodeFrame(Envelope(false, {{"type", 1}})));
        // These requests say async false, so a reply is wanted but nobody is left to take it. That
        // sets them apart from the posted stop below, whose client has gone as well.
        peer->abort();
    }
    {
        SingleInstanceClient stop(key);
        QVERIFY(stop.Post({{"type", 0}}));
    }
    // Exactly one warning for each of the five abandoned requests.
    QVERIFY2(WaitFor([&] { return log.Count(QtWarningMsg, dropped) == kGaveUp; }, 5000),
             qPrintable(log.Dump()));
    QVERIFY(WaitFor([&] { return echo.calls == 1; }, 5000));
    QCOMPARE(echo.last, (QVariantMap{{"type", 0}}));

    SingleInstanceClient waiting(key);
    QCOMPARE(waiting.Request({{"type", 1}}, 5000).toMap().value("result"), QVariant(true));
    QCOMPARE(echo.calls, 2);
    // The client that waited for its reply must not have added a drop.
    QCOMPARE(log.Count(QtWarningMsg, dropped), kGaveUp);
}

void TestLocalChannel::frameInPieces()
{
    const QString key = NewKey();
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    auto peer = RawPeer(key);
    QVERIFY(peer);
    const QByteArray frame = SingleInstance::EncodeFrame(Envelope(false, {{"type", 1}}));
    // The cuts fall inside the count, after 2 bytes, and one byte into the payload, after 9, so
    // the server has to keep partial headers as well as partial payloads.
    for (const QByteArray& piece : {frame.left(2), frame.mid(2, 7), frame.mid(9)}) {
        Write(peer.get(), piece);
        QTest::qWait(30);  // the pieces arrive apart
    }
    QVERIFY(WaitFor([&] { return IsClosed(peer.get()) || peer->bytesAvailable() >= 8; }, 5000));
    // The server hangs up once it has replied. What it sent stays readable in the peer's buffer
    // after the close.
    QVERIFY(WaitFor([&] { return IsClosed(peer.get()); }, 5000));
    QByteArray payload;
    QCOMPARE(SingleInstance::DecodeFrame(peer->readAll(), &payload, nullptr),
             FrameStatus::Complete);
    // JSON objects are written with their keys in alphabetical order, so "echo" comes before
    // "result" and the bytes can be compared directly.
    QCOMPARE(payload, QByteArray("{\"reply\":{\"echo\":{\"type\":1},\"result\":true}}"));
}

void TestLocalChannel::noServer()
{
    SingleInstanceClient client(NewKey());
    // Each announcement covers one message, and a missing message fails the test. Hence one per
    // attempt: every call below must warn exactly where it fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Local socket failed to connect"));
    QVERIFY(!client.Connect());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Local socket failed to connect"));
    QVERIFY(!client.Request({{"type", 1}}, 5000).isValid());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Local socket failed to connect"));
    QVERIFY(!client.Post({{"type", 0}}));
}

void TestLocalChannel::clientReplyFailures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("log");  // empty: nothing logged
    const QByteArray whole = SingleInstance::EncodeFrame("{\"reply\":{\"result\":true}}");
    // Rows that leave the connection open without a whole reply end only when the client's own
    // time limit runs out.
    QTest::newRow("silent") << QByteArray() << false << "Waited too long for the reply";
    QTest::newRow("reply cut, then silent")
        << whole.left(whole.size() - 3) << false << "Waited too long for the reply";
    QTest::newRow("header only, then silent")
        << whole.left(8) << false << "Waited too long for the reply";
    QTest::newRow("closes without reply")
        << QByteArray() << true << "The connection closed before the reply";
    QTest::newRow("closes mid-reply")
        << whole.left(12) << true << "The connection closed before the reply";
    // Count and length agree here, since 0xfffffff0 - 4 = 0xffffffec; only the size limit can
    // refuse this reply.
    QTest::newRow("huge length") << Header(0xfffffff0u, 0xffffffecu) << false
                                 << "Invalid reply frame";
    QTest::newRow("not json") << SingleInstance::EncodeFrame("{reply") << false
                              << "Error while parsing the reply:";
    // Well-formed JSON without a "reply" object gives an invalid result but no message.
    QTest::newRow("no reply key") << SingleInstance::EncodeFrame("{\"answer\":1}") << false
                                  << QString();
    QTest::newRow("not an object") << SingleInstance::EncodeFrame("[1]") << false << QString();
}

void TestLocalChannel::clientReplyFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, close);
    QFETCH(QString, log);
    const QString key = NewKey();
    TestSupport::RawLocalServer raw;
    QVERIFY(raw.ListenAt(ChannelPath(key)));
    std::vector<QLocalSocket*> peers;
    connect(&raw, &QLocalServer::newConnection, [&] {
        QLocalSocket* peer = raw.nextPendingConnection();
        peers.push_back(peer);
        connect(peer, &QLocalSocket::readyRead, [peer, reply, close] {
            peer->readAll();
            if (!reply.isEmpty()) {
                Write(peer, reply);
            }
            if (close) {
                // Pending bytes are still sent before the socket closes, so a cut reply arrives
                // ahead of the hang-up.
                peer->disconnectFromServer();
            }
        });
    });
    if (!log.isEmpty()) {
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^" + QRegularExpression::escape(log)));
    }
    SingleInstanceClient client(key);
    // The limit of 500 ms is what the silent rows wait out; every row must end in an invalid
    // value.
    QVERIFY(!client.Request({{"type", 1}}, 500).isValid());
}

void TestLocalChannel::hostilePeer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("stalls");  // closed by the time limit, not at once
    QTest::addColumn<bool>("leaves");  // the peer goes away itself
    QTest::addColumn<QString>("log");
    const QByteArray request = SingleInstance::EncodeFrame(Envelope(false, {{"type", 1}}));
    const QString late = "Local socket closed: no complete request within";
    QTest::newRow("idle") << QByteArray() << true << false << late;
    QTest::newRow("count cut") << request.left(3) << true << false << late;
    QTest::newRow("payload cut") << request.left(request.size() - 1) << true << false << late;
    // The header is consistent, 1004 = 4 + 1000, so the server cannot refuse it and can only wait
    // for bytes that never come.
    QTest::newRow("count promises more than is sent")
        << Header(4 + 1000, 1000) + "{}" << true << false << late;
    QTest::newRow("leaves mid-frame") << request.left(10) << false << true << QString();
    // Again count and length agree, 0xffffffff - 4 = 0xfffffffb, and only the size is wrong.
    QTest::newRow("huge count") << Header(0xffffffffu, 0xfffffffbu) << false << false
                                << "Invalid frame received:";
    // A payload of 2 bytes calls for a count of 6, not 9.
    QTest::newRow("count and length disagree")
        << Header(9, 2) + "{}" << false << false << "Invalid frame received:";
    // The size is given because the text contains a zero byte, at which a plain C string would
    // end: 5 bytes and then 7 letters make 12.
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\x00garbage", 12) << false << false
                             << "Invalid frame received:";
    // The frame itself is whole; only its JSON breaks off.
    QTest::newRow("not json") << SingleInstance::EncodeFrame("{\"async\":") << false << false
                              << "Invalid json received:";
    QTest::newRow("json but no object") << SingleInstance::EncodeFrame("[true]") << false << false
                                        << "Received json is not an object";
}

void TestLocalChannel::hostilePeer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, stalls);
    QFETCH(bool, leaves);
    QFETCH(QString, log);
    const QString key = NewKey();
    EchoServer echo(key);
    // Set before the listen so that the first peer already gets the short limit.
    echo.server.SetFrameTimeout(kHostileLimitMs);
    QVERIFY(echo.server.Listen());
    TickWatch watch;

    auto hostile = RawPeer(key);
    QVERIFY(hostile);
    if (!log.isEmpty()) {
        // A peer that runs out of time is logged as a warning, a malformed request as a critical
        // message.
        QTest::ignoreMessage(stalls ? QtWarningMsg : QtCriticalMsg,
                             QRegularExpression("^" + QRegularExpression::escape(log)));
    }
    if (!bytes.isEmpty()) {
        Write(hostile.get(), bytes);
    }
    if (leaves) {
        hostile->abort();
    }
    QTest::qWait(50);  // the server takes in the hostile peer first

    // Others are served at once, while the stalled peer still waits for its limit.
    SingleInstanceClient client(key);
    QCOMPARE(client.Request({{"type", 1}}, 5000).toMap().value("result"), QVariant(true));
    QCOMPARE(echo.calls, 1);
    if (stalls) {
        // Still open after the other client's reply, which shows that the reply did not have to
        // wait for the stalled peer's limit.
        QVERIFY(!IsClosed(hostile.get()));
    }
    if (!leaves) {
        QVERIFY(WaitFor([&] { return IsClosed(hostile.get()); }, TestSupport::kComesWithinMs));
    }
    QCOMPARE(echo.calls, 1);  // nothing the hostile peer sent reached the handler
    // The thread was never held up for as long as one stalled peer may take.
    QVERIFY2(watch.MaxGapMs() < kHostileLimitMs, qPrintable(QString::number(watch.MaxGapMs())));
    QVERIFY(echo.server.IsListening());
}

void TestLocalChannel::manyHostileConnections()
{
    const QString key = NewKey();
    EchoServer echo(key);
    echo.server.SetFrameTimeout(kHostileLimitMs);
    QVERIFY(echo.server.Listen());
    TickWatch watch;
    const QByteArray request = SingleInstance::EncodeFrame(Envelope(false, {{"type", 1}}));
    std::vector<std::unique_ptr<QLocalSocket>> hostile;
    // Twenty peers of each kind: a request cut after 5 bytes, a count that is refused at once, and
    // silence.
    for (int i = 0; i < 60; ++i) {
        auto peer = RawPeer(key);
        QVERIFY(peer);
        switch (i % 3) {
        case 0:
            Write(peer.get(), request.left(5));
            break;
        case 1:
            Write(peer.get(), Header(0xffffffffu, 0));
            break;
        default:
            break;  // idle
        }
        hostile.push_back(std::move(peer));
    }
    QTest::qWait(50);  // the server takes in the hostile peers first
    for (int i = 0; i < 5; ++i) {
        SingleInstanceClient client(key);
        QCOMPARE(client.Request({{"type", 1}}, 5000).toMap().value("result"), QVariant(true));
    }
    QCOMPARE(echo.calls, 5);
    // Limits that ran one after another for the 40 stalled peers would take 32 seconds; the 8
    // seconds allowed here hold only if they run side by side.
    QVERIFY(WaitFor(
        [&] {
            for (const auto& peer : hostile) {
                if (!IsClosed(peer.get())) {
                    return false;
                }
            }
            return true;
        },
        10 * kHostileLimitMs));
    QVERIFY2(watch.MaxGapMs() < kHostileLimitMs, qPrintable(QString::number(watch.MaxGapMs())));
    // Serving must still work once all hostile peers have been cleared away.
    SingleInstanceClient client(key);
    QVERIFY(client.Request({{"type", 1}}, 5000).isValid());
}

void TestLocalChannel::channelIsForTheSameUserOnly()
{
    EchoServer echo(NewKey());
    QVERIFY(echo.server.Listen());
    const QFileInfo socketFile(echo.server.FullServerName());
    QVERIFY(socketFile.exists());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // No permission bit for group or others may be set on the socket file.
    QCOMPARE(socketFile.permissions() & others, QFile::Permissions());
    // On Linux a client needs write permission on the socket file to connect, so the owner has to
    // keep it.
    QVERIFY(socketFile.permissions() & QFile::WriteOwner);
}

namespace {
// Qt reports the rights of the owner and those of the current user as separate flags. Both are
// listed so that comparing with the permissions of an own folder comes out equal.
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ExeUser;
// Others may list and enter this folder but not write to it; that alone must be enough to rule it
// out.
constexpr QFile::Permissions kOpenFolder =
    kPrivateFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Sets TMPDIR and XDG_RUNTIME_DIR for one case and puts them back after it.
class ChannelEnvironment {
public:
    // An empty runtime path means that the variable is unset, not set to an empty text.
    ChannelEnvironment(const QString& tmp, const QString& runtime) : tmp_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", tmp.toLocal8Bit());
        if (runtime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        }
    }
    ~ChannelEnvironment()
    {
        qputenv("TMPDIR", tmp_);
        // initTestCase() left this variable unset, so there is no earlier value to put back.
        qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray tmp_;
};
}  // namespace

void TestLocalChannel::channelFolder_data()
{
    // How the folders are before the server starts; where its socket goes
    // ("runtime", "fallback") or that it goes nowhere ("refused").
    QTest::addColumn<QString>("runtime");   // XDG_RUNTIME_DIR: "", "private", "open"
    QTest::addColumn<QString>("fallback");  // "missing", "private", "open", "nobody's", "link"
    QTest::addColumn<QString>("where");
    QTest::newRow("no runtime dir, fallback made") << ""
                                                   << "missing"
                                                   << "fallback";
    QTest::newRow("no runtime dir, fallback kept") << ""
                                                   << "private"
                                                   << "fallback";
    // An existing folder that is open to others is refused; its permissions are not tightened to
    // make it usable.
    QTest::newRow("no runtime dir, fallback open to others") << ""
                                                             << "open"
                                                             << "refused";
    QTest::newRow("no runtime dir, fallback of another user") << ""
                                                              << "nobody's"
                                                              << "refused";
    // The link's target is itself private, so it is the link that gets refused.
    QTest::newRow("no runtime dir, link for the fallback") << ""
                                                           << "link"
                                                           << "refused";
    QTest::newRow("private runtime dir") << "private"
                                         << "missing"
                                         << "runtime";
    // A bad XDG_RUNTIME_DIR is passed over, while a bad fallback folder ends the search.
    QTest::newRow("runtime dir open to others") << "open"
                                                << "missing"
                                                << "fallback";
}

// Where others may enter, another user could listen under the name first.
void TestLocalChannel::channelFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, fallback);
    QFETCH(QString, where);
    // An empty answer from CheckPrivateFolder means the folder is fit for use. A real login
    // session would then serve before the fallback, and only the "runtime" row could still hold.
    if (where != "runtime" && Platform::CheckPrivateFolder(Platform::LoginRuntimeFolder(),
                                                           Platform::MissingFolder::Refuse)
                                  .isEmpty()) {
        QSKIP("this user's login runtime folder serves here before the temp folder");
    }
    QTemporaryDir dir(tmp_->path() + "/case-XXXXXX");
    QVERIFY(dir.isValid());
    const QString runtimeDir = dir.path() + "/run";
    if (!runtime.isEmpty()) {
        QVERIFY(QDir().mkdir(runtimeDir));
        // The mode is set explicitly because the one mkdir gives depends on the process's umask.
        QVERIFY(
            QFile::setPermissions(runtimeDir, runtime == "open" ? kOpenFolder : kPrivateFolder));
    }
    // The fallback's name ends in the effective user id, so each user has a folder of their own in
    // a shared temporary folder.
    const QString fallbackDir =
        dir.path() + "/" + SingleInstance::kFallbackFolderPrefix + QString::number(::geteuid());
    if (fallback == "link") {
        QVERIFY(QDir().mkdir(dir.path() + "/elsewhere"));
        QVERIFY(QFile::setPermissions(dir.path() + "/elsewhere", kPrivateFolder));
        QVERIFY(QFile::link(dir.path() + "/elsewhere", fallbackDir));
    } else if (fallback != "missing") {
        QVERIFY(QDir().mkdir(fallbackDir));
        QVERIFY(
            QFile::setPermissions(fallbackDir, fallback == "open" ? kOpenFolder : kPrivateFolder));
        // The folder was made private just above, so its owner is the only thing wrong with it.
        // Without the right to give it away the row is skipped.
        if (fallback == "nobody's" && !TestSupport::AsNobody::GiveToNobody(fallbackDir)) {
            QSKIP("this process may not give a folder to another user");
        }
    }
    // Declared before the server and client, so the variables are put back only after both have
    // gone.
    ChannelEnvironment environment(dir.path(), runtime.isEmpty() ? QString() : runtimeDir);

    const QString key = NewKey();
    EchoServer echo(key);
    SingleInstanceClient client(key);
    const QString name = SingleInstance::GetServerName(key);
    if (where == "refused") {
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^Local socket failed to create a socket for: " + name + " - .*" +
                               QRegularExpression::escape(fallbackDir)));
        QVERIFY(!echo.server.Listen());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Local socket failed to connect to \\S+ - .*" +
                                                QRegularExpression::escape(fallbackDir)));
        QVERIFY(!client.Connect());
        // A refused start must leave nothing behind. The System and Hidden filters make sockets
        // and dot files show up too; for the link row this looks into the link's target.
        QCOMPARE(
            QDir(fallbackDir)
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(echo.calls, 0);
        return;
    }
    if (runtime == "open") {
        // Each look at it says why it is not used: the listen, the lock's
        // path and the client's connect.
        for (int i = 0; i < 3; ++i) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^XDG_RUNTIME_DIR is not used for the local "
                                                    "channel: .*open to other users"));
        }
    }
    QVERIFY(echo.server.Listen());
    const QString folder = where == "runtime" ? runtimeDir : fallbackDir;
    // The socket and its lock file have to share a folder, or two starts could lock in different
    // places and both listen.
    QCOMPARE(QFileInfo(echo.server.FullServerName()).absolutePath(), folder);
    QCOMPARE(QFileInfo(echo.server.LockFilePath()).absolutePath(), folder);
    // For a fallback made by the server this shows that it was made private; the mask keeps the
    // read and enter bits of others so that they would show.
    QCOMPARE(QFileInfo(folder).permissions() & kOpenFolder, kPrivateFolder);
    QVERIFY(client.Request({{"type", 1}}, 5000).isValid());
    QCOMPARE(echo.calls, 1);
}

void TestLocalChannel::loginRuntimeFolderServesWithoutTheVariable_data()
{
    // XDG_RUNTIME_DIR ("" unset, "login" the login folder itself, "private",
    // "open"), the login folder ("missing", "private", "open", "nobody's"),
    // and which folder serves ("runtime", "login", "fallback").
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("where");
    QTest::newRow("a session's variable") << "login"
                                          << "private"
                                          << "login";
    QTest::newRow("no variable (cron): the session's folder") << ""
                                                              << "private"
                                                              << "login";
    QTest::newRow("a variable of its own comes first") << "private"
                                                       << "private"
                                                       << "runtime";
    // After a refused variable the login folder is tried next, before the temporary folder.
    QTest::newRow("a variable that is refused") << "open"
                                                << "private"
                                                << "login";
    QTest::newRow("no session") << ""
                                << "missing"
                                << "fallback";
    QTest::newRow("login folder open to others") << ""
                                                 << "open"
                                                 << "fallback";
    QTest::newRow("login folder of another user") << ""
                                                  << "nobody's"
                                                  << "fallback";
}

// Processes of one user whose environments differ meet in one folder: the
// one a login session names, whether or not XDG_RUNTIME_DIR says so.
void TestLocalChannel::loginRuntimeFolderServesWithoutTheVariable()
{
    QFETCH(QString, runtime);
    QFETCH(QString, login);
    QFETCH(QString, where);
    QTemporaryDir dir(tmp_->path() + "/case-XXXXXX");
    QVERIFY(dir.isValid());
    const QString loginDir = dir.path() + "/login";
    if (login != "missing") {
        QVERIFY(QDir().mkdir(loginDir));
        QVERIFY(QFile::setPermissions(loginDir, login == "open" ? kOpenFolder : kPrivateFolder));
        if (login == "nobody's" && !TestSupport::AsNobody::GiveToNobody(loginDir)) {
            QSKIP("this process may not give a folder to another user");
        }
    }
    QString runtimeDir;
    if (runtime == "login") {
        // Both candidates are then the same path, as in a normal login session.
        runtimeDir = loginDir;
    } else if (!runtime.isEmpty()) {
        runtimeDir = dir.path() + "/run";
        QVERIFY(QDir().mkdir(runtimeDir));
        QVERIFY(
            QFile::setPermissions(runtimeDir, runtime == "open" ? kOpenFolder : kPrivateFolder));
        if (runtime == "open") {
            // One warning here, as ChooseChannelFolder is called directly and looks at the folder
            // once.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^XDG_RUNTIME_DIR is not used for the local "
                                                    "channel: .*open to other users"));
        }
    }
    const QString fallback =
        dir.path() + "/" + SingleInstance::kFallbackFolderPrefix + QString::number(::geteuid());
    QString error;
    // The candidates are passed in, in order of preference, so the real login folder of this user
    // plays no part and no row has to be skipped for it.
    const QString chosen =
        SingleInstance::ChooseChannelFolder({runtimeDir, loginDir, dir.path()}, true, &error);
    QCOMPARE(chosen, where == "runtime" ? runtimeDir : where == "login" ? loginDir : fallback);
    // Passing over unfit candidates is no error as long as one folder serves.
    QCOMPARE(error, QString());
}

// A socket of another user under the channel's name in this user's folder
// (only root could have put it there): the client does not take it for the
// instance, and a starting server names it and takes its place.
void TestLocalChannel::serverOfAnotherUserIsNoInstance()
{
    const QString key = NewKey();
    const QString path = ChannelPath(key);
    const QString nobodyDir = tmp_->path() + "/nobody-" + key;
    QVERIFY(QDir().mkdir(nobodyDir));
    // The other user needs a folder of its own to create the socket in, since it may not write to
    // this user's.
    if (!TestSupport::AsNobody::GiveToNobody(nobodyDir)) {
        QSKIP("this process may not act as another user");
    }
    TestSupport::RawLocalServer foreign;
    uid_t nobody = 0;
    {
        TestSupport::AsNobody other;
        // The socket has to be created while acting as the other user, because the checks below
        // expect that user's id to be reported for it.
        QVERIFY(other.IsActive());
        nobody = other.Uid();
        QVERIFY(foreign.ListenAt(nobodyDir + "/s"));
    }
    // A Unix socket keeps listening when its file is renamed, so the foreign server now answers
    // under the channel's name.
    QVERIFY(QFile::rename(nobodyDir + "/s", path));
    QByteArray received;
    connect(&foreign, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* peer = foreign.nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead,
                    [&received, peer] { received += peer->readAll(); });
        }
    });

    const QString servedByOther = QStringLiteral(
                                      "^Local socket %1 is served by user %2 and not "
                                      "by this user")
                                      .arg(QRegularExpression::escape(path))
                                      .arg(nobody);
    {
        // Connect, Post and Request must each notice the foreign server by themselves, with one
        // warning apiece.
        SingleInstanceClient client(key);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(servedByOther));
        QVERIFY(!client.Connect());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(servedByOther));
        QVERIFY(!client.Post({{"type", 0}}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(servedByOther));
        QVERIFY(!client.Request({{"type", 1}}, 5000).isValid());
    }

    EchoServer echo(key);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(servedByOther + ": it is replaced"));
    QVERIFY(echo.server.Listen());
    SingleInstanceClient client(key);
    QVERIFY(client.Request({{"type", 1}}, 5000).isValid());
    QCOMPARE(echo.calls, 1);
    // Lets anything sent to the foreign server arrive before the check that it received nothing.
    QCoreApplication::processEvents();
    QCOMPARE(received, QByteArray());
}

void TestLocalChannel::liveServerKeepsItsChannel()
{
    const QString key = NewKey();
    // Held by a pointer so that the first instance can be ended in the middle of the test.
    auto first = std::make_unique<SingleInstanceServer>(key);
    first->SetHandler([](const QVariantMap&) { return QVariant(QVariantMap{{"who", "first"}}); });
    QVERIFY(first->Listen());

    SingleInstanceServer second(key);
    second.SetHandler([](const QVariantMap&) { return QVariant(QVariantMap{{"who", "second"}}); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Local socket failed to create a socket for: " +
                                            SingleInstance::GetServerName(key) + " - "));
    QVERIFY(!second.Listen());
    QVERIFY(!second.IsListening());

    SingleInstanceClient client(key);
    // The failed attempt of the second server must not have disturbed the first one's socket.
    QCOMPARE(client.Request({{"type", 1}}, 5000).toMap().value("who"), QVariant("first"));

    // Once the first instance has gone, the name is free for the next one.
    first.reset();
    // A server that was refused can try again with the same object once the channel is free.
    QVERIFY(second.Listen());
    QCOMPARE(client.Request({{"type", 1}}, 5000).toMap().value("who"), QVariant("second"));
}

void TestLocalChannel::staleSocketIsReplaced()
{
    // A socket file whose process has died: nobody accepts on it any more.
    const QString key = NewKey();
    const QString path = ChannelPath(key);
    {
        TestSupport::RawLocalServer dead;
        QVERIFY(dead.ListenAt(path));
        // A closing QLocalServer removes its socket file by name. Moving the file aside keeps it
        // from being deleted, and moving it back leaves a socket without a listener.
        QVERIFY(QFile::rename(path, path + ".keep"));
    }
    QVERIFY(QFile::rename(path + ".keep", path));
    QLocalSocket probe;
    // Confirms the setup: the file is there, but a connection to it is refused.
    QVERIFY(!TestSupport::ConnectLocalSocket(probe, path, 1000));

    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    SingleInstanceClient client(key);
    QVERIFY(client.Request({{"type", 1}}, 5000).isValid());
    QCOMPARE(echo.calls, 1);
}

namespace {
// One start of the channel of key in a process of its own, stopped before its
// listen until Go.
class ListenChild {
public:
    explicit ListenChild(const QString& key)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the child's environment gets the key, which makes main() run ListenAsChild() there
        // instead of the tests.
        env.insert(kListenChildEnv, key);
        process.setProcessEnvironment(env);
        // The child's error output goes straight to this program's, so the lines read from it are
        // only its answers.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
    }
    ~ListenChild()
    {
        // End of input finishes the child's wait and lets it give up the channel in order; killing
        // is the last resort.
        process.closeWriteChannel();
        if (!process.waitForFinished(TestSupport::kComesWithinMs)) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool WaitReady() { return NextLine() == "ready"; }
    void Go()
    {
        process.write("go\n");
        // No event loop runs in between, so the line has to be pushed into the pipe here for the
        // child to start now.
        process.waitForBytesWritten();
    }
    // "listening" or "refused".
    QByteArray Outcome() { return NextLine(); }
    QProcess process;

private:
    // Returns an empty text if the child ends or stays silent too long. That equals none of the
    // expected words, so the caller's check fails instead of hanging.
    QByteArray NextLine()
    {
        // One read may bring several lines at once, so buffered lines are used up before waiting
        // for more.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(TestSupport::kComesWithinMs)) {
                return QByteArray();
            }
        }
        return process.readLine().trimmed();
    }
};
}  // namespace

void TestLocalChannel::simultaneousStartsListenOnce()
{
    // Both starts are held just before their listen and let go together:
    // however their steps interleave, exactly one of them takes the channel.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const QString key = NewKey();
        ListenChild first(key);
        ListenChild second(key);
        // Both children must have come as far as their listen before either is let go, or the
        // first would win without a race.
        QVERIFY(first.WaitReady());
        QVERIFY(second.WaitReady());
        first.Go();
        second.Go();
        // Both children keep running until the end of the round, so the loser cannot get in merely
        // because the winner has already left.
        const QByteArrayList outcomes{first.Outcome(), second.Outcome()};
        QVERIFY2(outcomes.count("listening") == 1 && outcomes.count("refused") == 1,
                 qPrintable(QString("round %1: %2").arg(round).arg(QString(outcomes.join(' ')))));
    }

    // A start killed while it holds the channel leaves nothing that keeps the
    // next one out.
    const QString key = NewKey();
    {
        ListenChild killed(key);
        QVERIFY(killed.WaitReady());
        killed.Go();
        QCOMPARE(killed.Outcome(), QByteArray("listening"));
        // On Unix this ends the child without any clean-up of its own, so its socket file stays
        // behind.
        killed.process.kill();
        // The child has to be gone before the next listen, which would otherwise rightly be
        // refused.
        QVERIFY(killed.process.waitForFinished(TestSupport::kComesWithinMs));
    }
    EchoServer echo(key);
    QVERIFY(echo.server.Listen());
    SingleInstanceClient client(key);
    QVERIFY(client.Request({{"type", 1}}, 5000).isValid());
    QCOMPARE(echo.calls, 1);
}

void TestLocalChannel::foreignLockFileIsRefused_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("link planted under its name") << true;
    QTest::newRow("file of another user") << false;
}

// Whoever owns the lock file could keep the channel for ever, and a link could
// make this user create a file where another user chose.
void TestLocalChannel::foreignLockFileIsRefused()
{
    QFETCH(bool, link);
    const QString key = NewKey();
    EchoServer echo(key);
    const QString lockPath = echo.server.LockFilePath();
    const QString target = tmp_->path() + "/" + key + "-target";
    if (link) {
        // The link's target does not exist. Opening the lock file for creation through the link
        // would create it, which the check after the listen would notice.
        QVERIFY(QFile::link(target, lockPath));
    } else {
        constexpr uid_t kNobody = 65534;
        QFile planted(lockPath);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        // Everyone may read and write the file, so this user could open and lock it; the foreign
        // owner is the only reason left to refuse it.
        QVERIFY(QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::WriteGroup |
                                                    QFile::ReadOther | QFile::WriteOther));
        // Changing a file's owner usually takes root rights; without them the row is skipped.
        if (::chown(QFile::encodeName(lockPath).constData(), kNobody, kNobody) != 0) {
            QSKIP("this process may not give a file to another user");
        }
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Local socket failed to create a socket for: " +
                                            SingleInstance::GetServerName(key) + " - cannot lock " +
                                            QRegularExpression::escape(lockPath)));
    QVERIFY(!echo.server.Listen());
    QVERIFY(!QFileInfo::exists(target));
    SingleInstanceClient client(key);
    QVERIFY(!client.Connect());
}

int main(int argc, char** argv)
{
    // Read before anything else: a program started by ListenChild must take the channel and must
    // not run the tests, which would start further children.
    const QByteArray childKey = qgetenv(kListenChildEnv);
    QCoreApplication app(argc, argv);
    if (!childKey.isEmpty()) {
        return ListenAsChild(QString::fromUtf8(childKey));
    }
    TestLocalChannel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localchannel.moc"
