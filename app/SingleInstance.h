// The framed JSON channel between two processes of one device: the server name
// of a device, the folder of this user's channels and the frame codec. A frame
// is N (big-endian 32-bit, always 4 + L), L (big-endian 32-bit) and L bytes of
// compact JSON. Static members only; the socket operations run on the thread
// that owns the socket.
#pragma once

#include <QByteArray>
#include <QString>

class QLocalSocket;

class SingleInstance {
public:
    // The requests and replies of this channel are a few hundred bytes.
    static constexpr quint32 kMaxPayloadBytes = 65536;
    static constexpr int kFrameHeaderBytes = 8;
    static constexpr int kReadTimeoutMs = 5000;
    // The keys of a request's envelope and of its reply.
    static constexpr char kKeyAsync[] = "async";
    static constexpr char kKeyMessage[] = "message";
    static constexpr char kKeyReply[] = "reply";
    // The request types ("type" of a message) a running instance serves.
    static constexpr int kRequestStop = 0;
    static constexpr int kRequestCollectLogs = 1;

    enum class FrameStatus { Complete, Incomplete, Invalid };
    enum class ReadStatus { Ok, Timeout, Disconnected, Invalid };

    SingleInstance() = delete;

    // The channel folder in the temp folder, followed by the user id, when
    // XDG_RUNTIME_DIR cannot be used.
    static constexpr char kFallbackFolderPrefix[] = "OrvaneOSEmulator-";

    // 32 lower-case hexadecimal digits: the MD5 of the key in the local 8-bit code page.
    static QString GetServerName(const QString& key);

    // The folder of this user's channel sockets and their locks, which no
    // other user may enter, so none can answer in this user's name:
    // $XDG_RUNTIME_DIR when it is set and such a folder, else the login
    // session's runtime folder of this user when it is one, else the
    // fallback folder in the temp folder, made (mode 0700) when missing and
    // make is true. Empty when that folder is refused (another user's, open
    // to others, missing); *error then says why.
    static QString GetChannelFolder(bool make, QString* error);

    // The places GetChannelFolder looks at: $XDG_RUNTIME_DIR, the login
    // session's runtime folder of this user, the temp folder.
    struct ChannelFolders {
        QString runtimeDir;
        QString loginRuntimeDir;
        QString tempDir;
    };
    // The choice of GetChannelFolder among the given places.
    static QString ChooseChannelFolder(const ChannelFolders& folders, bool make, QString* error);

    static QByteArray EncodeFrame(const QByteArray& payload);
    // Looks at the start of data. Complete: *payload is the frame's payload and
    // *frameBytes its whole size. Incomplete: more bytes are needed. Invalid: the
    // header breaks N = 4 + L or announces more than kMaxPayloadBytes; *error says how.
    static FrameStatus DecodeFrame(const QByteArray& data, QByteArray* payload, qint64* frameBytes,
                                   QString* error = nullptr);

    // Writes the whole frame with one write call and flushes; true when the
    // write accepted every byte.
    static bool WriteMessage(QLocalSocket* socket, const QByteArray& payload);

    // Waits for one whole frame, processing events other than user input, and
    // returns its payload. Gives up when timeoutMs pass, the peer goes away or
    // the header is invalid; *status (when given) tells which.
    static QByteArray ReadMessage(QLocalSocket* socket, int timeoutMs = kReadTimeoutMs,
                                  ReadStatus* status = nullptr);
};
