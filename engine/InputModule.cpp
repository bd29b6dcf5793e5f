/*
 * Passes device actions on to the engine client, asking the capability object first where an
 * action is gated. Key events go out on the calling thread, while a turn first updates the
 * orientation, the stored screen size and the window record, then queues its engine calls with a
 * copy of the angles. The power methods keep screenOn, which later window records and the screen
 * watch read. A screenshot is fetched and saved by a static function on a worker, whose finished
 * signal comes back to clear the busy flag. Stop ends these helpers and has to run while the
 * engine client still exists.
 */
#include "engine/InputModule.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <utility>

#include "app/ConfigManager.h"
#include "app/LambdaRepeatWorker.h"
#include "app/StopOrder.h"
#include "app/UiConfig.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/NoSleepThread.h"
#include "engine/ScreenshotFlash.h"
#include "engine/SubWindMemory.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VolumeSettingThread.h"
#include "platform/HostVolume.h"
#include "uikit/ErrorCode.h"
#include "uikit/MessageStation.h"
#include "uikit/Skin.h"

namespace {
// Physical-model z angle of each orientation index.
constexpr int kRotationAngles[] = {0, -90, 180, 90};
// Has to equal the length of kRotationAngles, since Normalized uses it to keep an index inside
// that table.
constexpr int kOrientations = 4;
constexpr int kQuarterTurn = 90;
// The same second twice gets a numbered name; this many are tried.
constexpr int kMaxScreenshotSuffix = 1000;

constexpr char kAudioVolumeUp[] = "AudioVolumeUp";
constexpr char kAudioVolumeDown[] = "AudioVolumeDown";
constexpr char kScreenshot[] = "Screenshot";
constexpr char kPower[] = "Power";
constexpr char kGoBack[] = "GoBack";
constexpr char kGoHome[] = "GoHome";
constexpr char kAppSwitch[] = "AppSwitch";
// CheckScreenState takes a word as a screen state only with this prefix; of those states, the two
// below count as a lit screen and all others as dark.
constexpr char kStatePrefix[] = "INTERACTIVE_STATE_";
constexpr char kStateAwake[] = "INTERACTIVE_STATE_AWAKE";
constexpr char kStateWaking[] = "INTERACTIVE_STATE_WAKING";
constexpr char kStateKey[] = "interactiveState=";

// The orientation as a table index, also for a negative one.
int Normalized(int orientation)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 3, then 3, while 5 gives 1, then 5, then 1.
    return ((orientation % kOrientations) + kOrientations) % kOrientations;
}

UiConfig* Ui()
{
    return ConfigManager::GetInstance()->GetUiConfig();
}

// The rotation as the physical model, on the calling thread.
void SendPhysicalModel(EmulatorClient* client, const std::vector<int>& values)
{
    PhysicalModelValueClient model;
    model.status = InputModule::kModelStatusOk;
    model.target = InputModule::kModelTargetRotation;
    client->SetPhysicalModel(model, values);
}

// The first name of "Screenshot_<stamp>[_N].png" that no file has yet,
// claimed by creating it, so that no earlier screenshot is overwritten.
bool ClaimScreenshotFile(const QString& folder, const QString& stamp, QFile& file)
{
    // The plain stamp is tried first, then _1, _2 and so on up to _999; when all of them are taken
    // the result is false.
    for (int suffix = 0; suffix < kMaxScreenshotSuffix; ++suffix) {
        const QString name = suffix == 0 ? stamp : QStringLiteral("%1_%2").arg(stamp).arg(suffix);
        // The two-argument form of arg fills both places in one pass, so a folder whose own name
        // contains "%2" is not filled in a second time.
        file.setFileName(QString::fromLatin1(InputModule::kScreenshotFile).arg(folder, name));
        // NewOnly makes the existence test and the creation one step, so a file that another
        // program makes in between is not opened by mistake.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return true;
        }
        if (!file.exists()) {
            return false;  // not a clash: the folder refuses the file
        }
    }
    return false;
}

// The encoded picture replaces the claimed empty file only once every byte
// of it, its flush and its close have succeeded; a failed write leaves the
// empty claim for the caller to remove.
bool WriteScreenshot(const QImage& image, const QString& path, QString* error)
{
    // Encoding into memory first keeps an encoding failure off the disk and gives the exact byte
    // count that the write is compared with.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in the place of path only in commit, so
    // until then path stays the empty claim.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() ||
        !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Why a screenshot was not saved, in a box the event loop opens later, so
// that neither the key handler nor the saving thread waits for the user.
void TellScreenshotFailure(const char* code, const QString& extra)
{
    // The message and extra text are captured by value, as the calling thread may have left this
    // function long before the box opens.
    MessageStation* station = MessageStation::GetInstance();
    const QString message = QString::fromLatin1(code);
    QMetaObject::invokeMethod(
        station,
        [station, message, extra] {
            station->DisplayMessage(QString::fromLatin1(WARN), message, extra);
        },
        Qt::QueuedConnection);
}
}  // namespace

InputModule* InputModule::GetInstance()
{
    static InputModule instance(EmulatorClient::GetInstance(), nullptr, nullptr);
    return &instance;
}

InputModule::InputModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                         ScreenshotFlash* flash, std::unique_ptr<HostVolume> volume,
                         QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities), flash(flash)
{
    StopOrder::Add(this, QStringLiteral("input module"));
    // A repeating timer, not a single shot: it goes on firing while the key is down, until
    // PowerReleased stops it.
    powerTimer = new QTimer(this);
    powerTimer->setObjectName(QStringLiteral("powerTimer"));
    connect(powerTimer, &QTimer::timeout, this, &InputModule::HandleTimeOut);
    volumeStepper = std::make_unique<VolumeSettingThread>(nullptr, std::move(volume));
}

InputModule::~InputModule()
{
    // Withdraws the entry the constructor made, so that the stop order does not keep a pointer to
    // a destroyed module.
    StopOrder::Forget(this);
    Stop();
}

// May run twice, once at exit and once from the destructor. The second run finds no screenshot
// thread, because the QPointer was cleared when the first run deleted it.
void InputModule::Stop()
{
    // Set before anything is waited for: StartScreenWatchThread, VolumeKey and ScreenshotReleased
    // look at it and start no new work.
    stopped = true;
    rotationQueue.Stop();
    if (screenWatch) {
        screenWatch->StopAndWait();
    }
    if (volumeStepper) {
        volumeStepper->Stop();
        volumeStepper->wait();
    }
    if (QThread* thread = screenshotThread) {
        // Its end is not waited for on the event loop any more: the queued
        // status call would meet a deleted thread.
        thread->wait();
        // The finished signal may already be queued for this object. Disconnecting prevents a new
        // delivery, and removing the posted calls drops a waiting one, which would otherwise reach
        // HandleScreenshotStatus with a deleted sender.
        disconnect(thread, nullptr, this, nullptr);
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        delete thread;
        // HandleScreenshotStatus, which normally clears the flag, no longer runs for this thread.
        screenshotInProgress = false;
    }
}

void InputModule::SetCapabilities(VirtualDeviceCapabilities* value)
{
    capabilities = value;
}

void InputModule::SetScreenshotFlash(ScreenshotFlash* value)
{
    flash = value;
}

void InputModule::SetZoomMode(bool on)
{
    zoomMode = on;
}

// --- rotation ------------------------------------------------------------------

void InputModule::SetOrientation(int value)
{
    // Stored as given and not sent to the engine. A value outside 0 to 3 is brought into range by
    // the next InitPhysicalModel or Rotate: 5 becomes index 1, with a z angle of -90.
    orientation = value;
}

void InputModule::RotateLeft()
{
    Rotate(false);
}

void InputModule::RotateRight()
{
    Rotate(true);
}

// One quarter turn, from the capability check to the queued engine calls. The index, the angle,
// the stored configuration and the window record all change here on the calling thread; only the
// engine calls wait in the queue.
void InputModule::Rotate(bool right)
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (!caps || !caps->IsRotateCapable()) {
        return;
    }
    // A left turn adds 3 instead of subtracting 1, which is the same modulo 4. From 0, right gives
    // index 1 (z -90, window rotation 90) and left gives index 3 (z 90, window rotation 270).
    orientation = Normalized(orientation + (right ? 1 : kOrientations - 1));
    rotation[2] = kRotationAngles[orientation];

    // The stored screen record, turned: the size swapped, the new rotation.
    SubWindInfo info;
    NoSleepThread::FillSubWindInfo(info);
    if (!screenOn) {
        info.windowId = 0;
    }
    // A quarter turn exchanges the sides, so a 400 by 800 record becomes 800 by 400. The second
    // pair of sizes is copied after the swap, to agree with the first.
    std::swap(info.width, info.height);
    info.width2 = info.width;
    info.height2 = info.height;
    info.rotation = static_cast<float>(orientation * kQuarterTurn);
    UiConfig* ui = Ui();
    if (ui) {
        ui->SetScreenWidth(info.width);
        ui->SetScreenHeight(info.height);
        ui->SetRotation(static_cast<int>(info.rotation));
    }
    SubWindMemory::GetInstance()->WriteRecord(info);

    // Queued in order: the engine's sensor must end at the last turn's angle.
    const std::vector<int> values = rotation;
    // The turn and its angles form one task, so the calls of another turn cannot come between
    // them. The task holds the client pointer and a copy of the angles, and reads no member of the
    // module.
    rotationQueue.Post([engine = client, right, values] {
        if (right) {
            engine->EmulatorRotateRight();
        } else {
            engine->EmulatorRotateLeft();
        }
        SendPhysicalModel(engine, values);
    });
}

void InputModule::PostPhysicalModel()
{
    // The task carries its own copy: only the GUI thread writes the rotation.
    rotationQueue.Post([engine = client, values = rotation] { SendPhysicalModel(engine, values); });
}

void InputModule::InitPhysicalModel()
{
    // SetOrientation may have stored an index outside the table, so it is reduced before the
    // lookup.
    orientation = Normalized(orientation);
    rotation[2] = kRotationAngles[orientation];
    PostPhysicalModel();
}

// Turns both the index and the angle back to zero. It needs the rotate capability, unlike
// InitPhysicalModel and RotateRefresh.
void InputModule::RotateReset()
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (!caps || !caps->IsRotateCapable()) {
        return;
    }
    orientation = 0;
    rotation[2] = 0;
    PostPhysicalModel();
}

void InputModule::RotateRefresh()
{
    // Only the angle is levelled. The orientation index stays, so the next turn counts on from it
    // and sets the angle anew from the table.
    rotation[2] = 0;
    PostPhysicalModel();
}

// --- keys ----------------------------------------------------------------------

void InputModule::SendKey(int codeType, int eventType, const QString& key) const
{
    KeyboardEventClient event;
    event.codeType = codeType;
    event.eventType = eventType;
    // The key is identified by its name in the key field; the numeric code stays 0.
    event.keyCode = 0;
    event.key = key.toStdString();
    client->SendKey(event);
}

// The capability arrives as a pointer to a const member function, so that one helper serves every
// gated key. Without a capability object nothing is sent.
void InputModule::SendKeyIf(Capability capable, int eventType, const char* key) const
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (caps && (caps->*capable)()) {
        SendKey(kEvdev, eventType, QString::fromLatin1(key));
    }
}

void InputModule::VolumeKey(bool up, bool pressed)
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (!caps || !caps->IsSoundCapable()) {
        return;
    }
    // On a TV skin a press starts a stepper that runs until a release; no key event goes to the
    // guest. The release of either key stops it, whichever direction it was going.
    if (Skin::GetInstance()->IsTv()) {
        if (!pressed) {
            // Stopping is allowed even after Stop, while the two starts below are not, or a late
            // press would revive the stepper's thread.
            volumeStepper->Stop();
        } else if (!stopped && up) {
            volumeStepper->StartVolumeUp();
        } else if (!stopped) {
            volumeStepper->StartVolumeDown();
        }
        return;
    }
    SendKey(kEvdev, pressed ? kKeyDown : kKeyUp,
            QString::fromLatin1(up ? kAudioVolumeUp : kAudioVolumeDown));
}

void InputModule::AudioVolumeUpPressed()
{
    VolumeKey(true, true);
}

void InputModule::AudioVolumeUpReleased()
{
    VolumeKey(true, false);
}

void InputModule::AudioVolumeDownPressed()
{
    VolumeKey(false, true);
}

void InputModule::AudioVolumeDownReleased()
{
    VolumeKey(false, false);
}

void InputModule::ScreenshotPressed()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsScreenshotCapable, kKeyDown, kScreenshot);
}

void InputModule::GoBack()
{
    // Back, home and overview send kKeyPress here and kKeyUp from their Released methods;
    // screenshot, volume and power begin with kKeyDown instead.
    SendKeyIf(&VirtualDeviceCapabilities::IsBackCapable, kKeyPress, kGoBack);
}

void InputModule::GoHome()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsHomeCapable, kKeyPress, kGoHome);
}

void InputModule::AppSwitch()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsOverviewCapable, kKeyPress, kAppSwitch);
}

void InputModule::GoBackReleased()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsBackCapable, kKeyUp, kGoBack);
}

void InputModule::GoHomeReleased()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsHomeCapable, kKeyUp, kGoHome);
}

void InputModule::AppSwitchReleased()
{
    SendKeyIf(&VirtualDeviceCapabilities::IsOverviewCapable, kKeyUp, kAppSwitch);
}

// --- power and the screen watch -------------------------------------------------

void InputModule::PowerPressed()
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (!caps || !caps->IsPowerCapable() || zoomMode) {
        return;
    }
    // The count starts at 1, so the first accepted press starts the screen watch and later presses
    // leave it alone.
    if (screenWatchStartCount != 0) {
        StartScreenWatchThread();
        --screenWatchStartCount;
    }
    // Started ahead of the key event, which can block until the client's deadline, so that the
    // time spent in that call counts as part of the hold.
    powerTimer->start(kPowerLongPressMs);
    SendKey(kEvdev, kKeyDown, QString::fromLatin1(kPower));
}

void InputModule::HandleTimeOut()
{
    emit PowerLongPressed();
    // Remembered until PowerReleased, which then treats the release as the end of a long press and
    // not as a toggle.
    longPress = true;
}

void InputModule::PowerReleased()
{
    VirtualDeviceCapabilities* caps = GetCapabilities();
    if (!caps || !caps->IsPowerCapable()) {
        return;
    }
    powerTimer->stop();
    // A short press toggles: true becomes false, and false becomes true. After a long press the
    // result is true whatever it was before, so the screen counts as on.
    screenOn = longPress || !screenOn;

    // The stored screen record; a dark screen hands the engine no window.
    SubWindInfo info;
    NoSleepThread::FillSubWindInfo(info);
    if (!screenOn) {
        info.windowId = 0;
    }
    SubWindMemory::GetInstance()->WriteRecord(info);

    // Cleared only after it has decided the new screen state; left set, it would make the next
    // short press count as a long one.
    longPress = false;
    SendKey(kEvdev, kKeyUp, QString::fromLatin1(kPower));
}

void InputModule::StartScreenWatchThread()
{
    // After Stop no watch may start, and a running one is kept. A finished worker is replaced, and
    // the assignment below destroys it.
    if (stopped || (screenWatch && screenWatch->isRunning())) {
        return;
    }
    // The worker calls back into this object, which is why Stop has to wait for it before the
    // module goes.
    screenWatch = std::make_unique<LambdaRepeatWorker>([this] { CheckScreenState(); },
                                                       kScreenWatchIntervalMs);
    screenWatch->start(QThread::InheritPriority);
}

void InputModule::CheckScreenState() const
{
    // ExecuteShell refuses with exit code -1 while the tool or the device is not known, so such a
    // run ends at the check below and sends no key.
    const CommandResult result = KupClient::GetInstance()->ExecuteShell(
        QString::fromLatin1(kScreenStateCommand), kScreenWatchLimitMs);
    // Only a real answer counts: a command that failed or printed something
    // else says nothing about the screen, and toggling on it would turn a
    // screen that is on off.
    if (result.exitCode != 0) {
        return;
    }
    // Line breaks become single spaces, so the state word ends at the first space. From
    // "interactiveState=INTERACTIVE_STATE_AWAKE" followed by more text, the part after the equals
    // sign up to that space remains.
    const QString out = result.out.simplified();
    const int key = out.indexOf(QLatin1String(kStateKey));
    if (key < 0) {
        return;
    }
    const QString state = out.mid(key + int(qstrlen(kStateKey))).section(QLatin1Char(' '), 0, 0);
    if (!state.startsWith(QLatin1String(kStatePrefix))) {
        return;
    }
    const bool awake = state == QLatin1String(kStateAwake) || state == QLatin1String(kStateWaking);
    // The window's belief wins: the guest gets a power press to match it and screenOn stays as it
    // is. The events go straight to SendKey, past PowerPressed and PowerReleased, which would
    // start the timer and toggle the belief as well.
    if (awake != screenOn) {
        SendKey(kEvdev, kKeyDown, QString::fromLatin1(kPower));
        SendKey(kEvdev, kKeyUp, QString::fromLatin1(kPower));
    }
}

// --- zoom ----------------------------------------------------------------------

void InputModule::EmitEnterZoom()
{
    // Lets other classes raise the signal. It leaves zoomMode alone; only SetZoomMode changes
    // that.
    emit EnterZoom();
}

void InputModule::EmitExitZoom()
{
    emit ExitZoom();
}

// --- screenshots ---------------------------------------------------------------

void InputModule::ScreenshotReleased()
{
    if (stopped) {
        return;
    }
    // Only one screenshot is saved at a time. A release during a save skips the folder lookup,
    // which would create a probe file, and merely lets the guest's key up.
    const bool busy = screenshotInProgress;
    const QString folder = busy ? QString() : GetScreenshotSaveLocation();
    if (!folder.isEmpty()) {
        if (flash) {
            flash->ShowScreenshotFlash();
        }
        // Stays set until HandleScreenshotStatus runs after the thread's end, or until Stop has
        // waited for it.
        screenshotInProgress = true;
    }
    // The press has put the key down in the guest: whatever becomes of the
    // picture, the release lets it go.
    SendKeyIf(&VirtualDeviceCapabilities::IsScreenshotCapable, kKeyUp, kScreenshot);
    if (busy) {
        return;
    }
    if (folder.isEmpty()) {
        qInfo() << "Screenshot save location is empty";
        TellScreenshotFailure(SCREENSHOT_FOLDER_ERR, QString());
        return;
    }
    // The worker receives the client and the folder by value and runs a static function, so it
    // touches no member that the GUI thread may be changing.
    QThread* thread =
        QThread::create([engine = client, folder] { SaveScreenshot(engine, folder); });
    screenshotThread = thread;
    // Connected before the start, so that even a thread that ends at once is noticed. The slot
    // runs on this object's thread.
    connect(thread, &QThread::finished, this, &InputModule::HandleScreenshotStatus);
    thread->start(QThread::InheritPriority);
}

// Runs on the screenshot thread. A failed fetch or an unreadable picture is only logged; a file
// that cannot be claimed or written is also reported to the user.
void InputModule::SaveScreenshot(EmulatorClient* engine, const QString& folder)
{
    const ImageFormatClient format;
    ImageClient reply;
    if (engine->GetScreenShot(format, reply) < 0) {
        qCritical() << "grpc GetScreenShot error";
        return;
    }
    // Bytes that do not decode as PNG, an empty reply included, give a null image, so no file is
    // created for them.
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(reply.image.data()),
                                          static_cast<int>(reply.image.size()), "png");
    if (image.isNull()) {
        qInfo() << "grpc GetScreenShot image is Null";
        return;
    }
    // Colons are not allowed in Windows file names, so a time of 12:30:45 becomes 123045 in the
    // stamp.
    const QString stamp =
        QDateTime::currentDateTime().toString(Qt::ISODate).remove(QLatin1Char(':'));
    QFile claim;
    if (!ClaimScreenshotFile(folder, stamp, claim)) {
        qInfo() << "ScreenShot image save failed" << claim.fileName() << claim.errorString();
        TellScreenshotFailure(SCREENSHOT_SAVE_ERR, QDir::toNativeSeparators(folder));
        return;
    }
    // Closed before the finished picture takes its place, because Windows can refuse to replace a
    // file that is still open.
    claim.close();
    QString error;
    if (!WriteScreenshot(image, claim.fileName(), &error)) {
        qInfo() << "ScreenShot image save failed" << claim.fileName() << error;
        // What a full disk let through is no picture.
        QFile::remove(claim.fileName());
        TellScreenshotFailure(SCREENSHOT_SAVE_ERR, QDir::toNativeSeparators(folder));
    }
}

void InputModule::HandleScreenshotStatus()
{
    // The thread is identified by sender(), so a direct call, which has no sender, does nothing.
    // Deletion is left to the event loop, and it also clears the screenshotThread pointer.
    if (QThread* thread = qobject_cast<QThread*>(sender())) {
        screenshotInProgress = false;
        thread->deleteLater();
    }
}

QString InputModule::GetScreenshotSaveLocation() const
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    UiConfig* ui = Ui();
    const QString stored = ui ? ui->GetScreenshotSaveLocation() : QString();
    // A missing or unwritable stored folder falls back to the desktop, which is only checked for
    // existence. If the desktop refuses the file, SaveScreenshot reports that later.
    const QString chosen = IsScreenshotDirWritable(stored) ? stored : desktop;
    return (!chosen.isEmpty() && QDir(chosen).exists()) ? chosen : QString();
}

bool InputModule::IsScreenshotDirWritable(const QString& dir)
{
    if (dir.isEmpty()) {
        return false;
    }
    const QString native = QDir::toNativeSeparators(dir);
    if (!QDir(native).exists()) {
        return false;
    }
    // Creating a real file tests what the system actually permits. Qt adds a unique ending to the
    // name, and the probe is removed when it goes out of scope.
    QTemporaryFile probe(native + QStringLiteral("/TEMP"));
    return probe.open();
}

bool InputModule::SetScreenshotSaveLocation(const QString& dir)
{
    UiConfig* ui = Ui();
    // Only existence is required here; whether the folder can be written to is tested at each use,
    // by GetScreenshotSaveLocation.
    if (!ui || dir.isEmpty() || !QDir(dir).exists()) {
        return false;
    }
    return ui->SetScreenshotSaveLocation(dir);
}
