/*
 * Settles where two processes of one user meet and moves framed messages between them over a local
 * socket. The key is hashed to a socket name and ChooseChannelFolder picks the folder; both ends
 * must arrive at the same pair. WriteMessage builds its bytes with EncodeFrame, while ReadMessage
 * lets DecodeFrame judge what has arrived until a frame is whole, wrong or too late. Nothing is
 * kept between calls: a partial frame stays in the socket's own buffer.
 */
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include "platform/LocalPeer.h"
#include "platform/PrivateFolder.h"

namespace {
constexpr int kCountBytes = 4;
constexpr char kRuntimeDirEnv[] = "XDG_RUNTIME_DIR";

quint32 ReadBigEndian32(const char* data)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data));
}
}  // namespace

// Hashing gives a name of fixed length without separators, so a long key or one with slashes in it
// still fits as one file name in the channel folder.
QString SingleInstance::GetServerName(const QString& key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toLocal8Bit(), QCryptographicHash::Md5).toHex());
}

QString SingleInstance::GetChannelFolder(bool make, QString* error)
{
    return ChooseChannelFolder(
        {qEnvironmentVariable(kRuntimeDirEnv), Platform::LoginRuntimeFolder(), QDir::tempPath()},
        make, error);
}

QString SingleInstance::ChooseChannelFolder(const ChannelFolders& folders, bool make,
                                            QString* error)
{
    // Every process of this user looks in the same order, so that a front end
    // started from a desktop session and a stop from cron, or a shell without
    // a session, meet in one folder.
    const QString& runtime = folders.runtimeDir;
    if (!runtime.isEmpty()) {
        // A relative name would be read against the temp folder.
        const QString refused =
            QDir::isAbsolutePath(runtime)
                ? Platform::CheckPrivateFolder(runtime, Platform::MissingFolder::Refuse)
                : QStringLiteral("%1 is no absolute path").arg(runtime);
        // The folder is only checked, not made, and a refusal is logged rather than returned,
        // since one of the next places may still do.
        if (refused.isEmpty()) {
            return QDir::cleanPath(runtime);
        }
        qWarning().noquote() << "XDG_RUNTIME_DIR is not used for the local channel:" << refused;
    }
    // What a login session sets XDG_RUNTIME_DIR to, there for this user's
    // processes that were started without it.
    const QString& login = folders.loginRuntimeDir;
    if (!login.isEmpty() &&
        Platform::CheckPrivateFolder(login, Platform::MissingFolder::Refuse).isEmpty()) {
        return login;
    }
    // The user id keeps the users of a shared temp folder apart: tempDir /tmp/ and user id 1000
    // give /tmp/OrvaneOSEmulator-1000, the trailing slash being cleaned off first.
    const QString fallback = QDir::cleanPath(folders.tempDir) + QLatin1Char('/') +
                             QLatin1String(kFallbackFolderPrefix) +
                             QString::number(Platform::ThisUserId());
    const QString refused = Platform::CheckPrivateFolder(
        fallback, make ? Platform::MissingFolder::Make : Platform::MissingFolder::Refuse);
    if (!refused.isEmpty()) {
        if (error) {
            *error = refused;
        }
        return QString();
    }
    return fallback;
}

QByteArray SingleInstance::EncodeFrame(const QByteArray& payload)
{
    const quint32 length = static_cast<quint32>(payload.size());
    QByteArray frame(kFrameHeaderBytes, Qt::Uninitialized);
    // The count leaves out its own 4 bytes but includes the length field: a 10-byte payload gives
    // count 14, length 10 and a frame of 18 bytes.
    qToBigEndian<quint32>(kCountBytes + length, reinterpret_cast<uchar*>(frame.data()));
    qToBigEndian<quint32>(length, reinterpret_cast<uchar*>(frame.data()) + kCountBytes);
    frame.append(payload);
    return frame;
}

SingleInstance::FrameStatus SingleInstance::DecodeFrame(const QByteArray& data, QByteArray* payload,
                                                        qint64* frameBytes, QString* error)
{
    auto invalid = [error](const QString& text) {
        if (error) {
            *error = text;
        }
        return FrameStatus::Invalid;
    };
    if (data.size() < kCountBytes) {
        return FrameStatus::Incomplete;
    }
    // The count alone already tells a frame that can never be valid.
    const quint64 count = ReadBigEndian32(data.constData());
    if (count < kCountBytes) {
        return invalid(QStringLiteral("count %1 is shorter than the length field").arg(count));
    }
    if (count > quint64(kCountBytes) + kMaxPayloadBytes) {
        return invalid(QStringLiteral("count %1 exceeds the limit of %2 bytes")
                           .arg(count)
                           .arg(quint64(kCountBytes) + kMaxPayloadBytes));
    }
    if (data.size() < kFrameHeaderBytes) {
        return FrameStatus::Incomplete;
    }
    const quint64 length = ReadBigEndian32(data.constData() + kCountBytes);
    // The largest count that gets here is 65540, so this match also holds length to 65536 and the
    // cast to int below loses nothing.
    if (count != kCountBytes + length) {
        return invalid(QStringLiteral("count %1 does not match length %2").arg(count).arg(length));
    }
    const qint64 total = qint64(kCountBytes) + qint64(count);
    if (data.size() < total) {
        return FrameStatus::Incomplete;
    }
    if (payload) {
        *payload = data.mid(kFrameHeaderBytes, int(length));
    }
    if (frameBytes) {
        *frameBytes = total;
    }
    return FrameStatus::Complete;
}

bool SingleInstance::WriteMessage(QLocalSocket* socket, const QByteArray& payload)
{
    const QByteArray frame = EncodeFrame(payload);
    // A failed write returns -1, which never equals the frame size. True means that the socket
    // took the bytes, not that the peer has read them.
    const qint64 written = socket->write(frame);
    socket->flush();
    return written == frame.size();
}

QByteArray SingleInstance::ReadMessage(QLocalSocket* socket, int timeoutMs, ReadStatus* status)
{
    auto finish = [status](ReadStatus result, QByteArray payload = QByteArray()) {
        if (status) {
            *status = result;
        }
        return payload;
    };
    // QDeadlineTimer takes -1 as never expiring, so negative values become 0: one look at what is
    // already there, then Timeout.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    // Wakes the wait below when the deadline comes and nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        const qint64 window =
            qMin<qint64>(socket->bytesAvailable(), qint64(kFrameHeaderBytes) + kMaxPayloadBytes);
        QByteArray payload;
        qint64 frameBytes = 0;
        // Peeking leaves an incomplete frame in the socket, so each pass decodes again from its
        // first byte; only a complete frame is skipped.
        switch (DecodeFrame(socket->peek(window), &payload, &frameBytes)) {
        case FrameStatus::Complete:
            socket->skip(frameBytes);
            return finish(ReadStatus::Ok, payload);
        case FrameStatus::Invalid:
            return finish(ReadStatus::Invalid);
        case FrameStatus::Incomplete:
            break;
        }
        // Tested after decoding, so a frame that arrived whole just before the peer closed or the
        // deadline passed is still returned.
        if (socket->state() != QLocalSocket::ConnectedState) {
            return finish(ReadStatus::Disconnected);
        }
        if (deadline.hasExpired()) {
            return finish(ReadStatus::Timeout);
        }
        // Should the timer fire slightly before the deadline, it is armed again for the rest, for
        // at least 1 ms.
        if (!wake.isActive()) {
            wake.start(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}
