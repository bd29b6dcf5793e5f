// BugReportModule: a real PNG from the stand-in engine arrives as the signal,
// bytes that are not a PNG and an unreachable engine are logged and emit
// nothing, the gate is silent, and two requests answer in their order.
#include <QSignalSpy>
#include <QTest>

#include <grpcpp/grpcpp.h>

#include "engine/BugReportModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "gen/emulator-controller.grpc.pb.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/TestSupport.h"

using TestSupport::ClosedPort;
using TestSupport::LogCapture;

namespace {
// These must agree with the text BugReportModule logs; rewording a message there means changing it
// here too.
const QString kError = QStringLiteral("grpc GetScreenShot error");
const QString kNull = QStringLiteral("grpc GetScreenShot image is Null");

// An engine whose screenshots hold the given bytes; every other call is
// unimplemented.
class BytesScreenshotService final
    : public android::emulation::control::EmulatorController::Service {
public:
    explicit BytesScreenshotService(std::string bytes) : bytes_(std::move(bytes)) {}
    grpc::Status getScreenshot(grpc::ServerContext*,
                               const android::emulation::control::ImageFormat*,
                               android::emulation::control::Image* image) override
    {
        // The reply claims a plausible 4 by 4 size whatever the bytes are, so a refusal has to
        // come from decoding the bytes and not from a missing size.
        image->mutable_format()->set_width(4);
        image->mutable_format()->set_height(4);
        image->set_image(bytes_);
        return grpc::Status::OK;
    }

private:
    const std::string bytes_;
};

class BytesScreenshotEngine {
public:
    explicit BytesScreenshotEngine(std::string bytes) : service_(std::move(bytes))
    {
        grpc::ServerBuilder builder;
        // Port 0 asks the system for a free port, which gRPC stores in port_ when the server
        // starts. Parallel test runs therefore do not compete for a fixed number.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
        builder.RegisterService(&service_);
        server_ = builder.BuildAndStart();
    }
    ~BytesScreenshotEngine()
    {
        // BuildAndStart() returns null when the server cannot start, so there may be nothing to
        // shut down.
        if (server_) {
            server_->Shutdown();
        }
    }
    // Returns 0 for a server that did not start, which the test checks before using the port.
    int Port() const { return server_ ? port_ : 0; }

private:
    // Must stay declared before server_: members are destroyed in reverse order, and the server
    // keeps a plain pointer to the registered service.
    BytesScreenshotService service_;
    int port_ = 0;
    std::unique_ptr<grpc::Server> server_;
};

}  // namespace

class TestBugReportModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    void init()
    {
        // gateOffDoesNothing() leaves the gate closed, so it is opened again before each row.
        capabilities_.SetBugReportCapable(true);
        engine_.Clear();
    }
    void validPngArrivesAsTheSignal()
    {
        LogCapture log;
        BugReportModule module(engine_.Client(), &capabilities_);
        // The spy is attached before the request is made, so that even a very quick answer is
        // counted.
        QSignalSpy updated(&module, &BugReportModule::ScreenshotUpdated);
        module.UpdateScreenshot();
        QVERIFY(TestSupport::WaitForSignals(updated, 1, TestSupport::kComesWithinMs));
        const QImage image = updated.first().first().value<QImage>();
        QCOMPARE(image.size(), QSize(1080, 2340));
        // A pixel near the middle of the picture shows that the content was decoded with its
        // colours in the right channels, which the size alone would not prove.
        QCOMPARE(QColor(image.pixel(540, 1200)), QColor(0x2e, 0x5c, 0x8a));  // the lit screen
        const QList<QJsonObject> requests = engine_.Requests("getScreenshot");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().value("format").toInt(), 0);  // PNG
        QVERIFY2(log.IsEmpty(), qPrintable(log.Dump()));
    }

    void badAnswersEmitNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a PNG")
            << QByteArray("GIF89a not a png at all") << true << int(QtInfoMsg) << kNull;
        // These eight bytes are a correct PNG signature with no image data behind it, so a check
        // of the signature alone would wrongly accept them.
        QTest::newRow("PNG signature, nothing after")
            << QByteArray("\x89PNG\r\n\x1a\n", 8) << true << int(QtInfoMsg) << kNull;
        // An empty picture in a successful reply counts as a null image, logged as information,
        // and not as a failed call.
        QTest::newRow("no bytes") << QByteArray() << true << int(QtInfoMsg) << kNull;
        // The bytes play no part in this row because the call never reaches the fake engine. A
        // failed call is logged as critical, where an undecodable picture is only information.
        QTest::newRow("engine unreachable")
            << QByteArray() << false << int(QtCriticalMsg) << kError;
    }
    void badAnswersEmitNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, reachable);
        QFETCH(int, type);
        QFETCH(QString, message);
        BytesScreenshotEngine fake(bytes.toStdString());
        QVERIFY(fake.Port() > 0);
        const int port = reachable ? fake.Port() : ClosedPort();
        QVERIFY(port > 0);
        // A client of its own lets this test choose the port without redirecting the shared
        // engine's client. It is declared before the module, which holds a pointer to it.
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(port));
        LogCapture log;
        BugReportModule module(&client, &capabilities_);
        QSignalSpy updated(&module, &BugReportModule::ScreenshotUpdated);
        module.UpdateScreenshot();
        // The order matters: Stop() lets the request finish, then processEvents() delivers any
        // signal still queued for this thread. Only after both does a count of 0 mean that nothing
        // was emitted.
        module.Stop();
        QCoreApplication::processEvents();
        QCOMPARE(updated.count(), 0);
        QCOMPARE(log.Count(static_cast<QtMsgType>(type), message), 1);
        // Together with the line above this demands exactly one message, the expected one.
        QCOMPARE(log.Lines().size(), 1);
    }

    void gateOffDoesNothing_data()
    {
        QTest::addColumn<bool>("withCapabilities");
        QTest::newRow("guest not started") << true;
        QTest::newRow("no capability object") << false;
    }
    void gateOffDoesNothing()
    {
        QFETCH(bool, withCapabilities);
        capabilities_.SetBugReportCapable(false);
        LogCapture log;
        // A null pointer must behave just like a closed gate: no call, no signal and no log line.
        BugReportModule module(engine_.Client(), withCapabilities ? &capabilities_ : nullptr);
        QSignalSpy updated(&module, &BugReportModule::ScreenshotUpdated);
        module.UpdateScreenshot();
        module.Stop();
        QCoreApplication::processEvents();
        QCOMPARE(updated.count(), 0);
        QCOMPARE(engine_.CallCount(), 0);
        QVERIFY(log.IsEmpty());
    }

    // Two resets in a row: two pictures, the second taken after the first.
    void twoRequestsAnswerInTurn()
    {
        BugReportModule module(engine_.Client(), &capabilities_);
        QSignalSpy updated(&module, &BugReportModule::ScreenshotUpdated);
        module.UpdateScreenshot();
        module.UpdateScreenshot();
        // qWaitFor() keeps the event loop running while it waits. The request count that follows
        // shows that the second request was not merged into the first.
        QVERIFY(QTest::qWaitFor([&] { return updated.count() == 2; }, TestSupport::kComesWithinMs));
        QCOMPARE(engine_.Requests("getScreenshot").size(), 2);
    }

private:
    TestSupport::ModuleEngine engine_;
    VirtualDeviceCapabilities capabilities_;
};

// Unlike the guiless variant, this main can create a GUI application object, which suits a test
// that handles images.
QTEST_MAIN(TestBugReportModule)
#include "tst_bugreportmodule.moc"
