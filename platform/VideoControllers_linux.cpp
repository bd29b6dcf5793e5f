/*
 * Builds a text listing of the host's display controllers from the kernel's PCI device folders,
 * with a name and a driver status for each. List counts the controllers first and runs lspci only
 * if the count is high enough; BuildVideoControllerListing then scans the folders again and
 * matches them with the lspci names by slot. A controller that gets no name that way is listed by
 * its vendor and device ids, so a missing or failing lspci costs only the readable names.
 */
#include "platform/VideoControllers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStringList>

#include "platform/ToolSearch.h"

namespace {
constexpr char kPciDevicesDir[] = "/sys/bus/pci/devices";
constexpr char kLspci[] = "lspci";
constexpr int kLspciStartMs = 30000;
constexpr int kLspciFinishMs = 30000;
// PCI base class of display controllers.
constexpr unsigned kDisplayClass = 0x03;
constexpr char kStatusOk[] = "OK";
constexpr char kStatusNoDriver[] = "Error";
constexpr char kLineEnd[] = "\r\n";

// A file that cannot be opened gives an empty string; as a class it fails the number parse in
// DisplayControllers, which skips the device.
QString ReadTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromLatin1(file.read(256)).trimmed();
}

// One line of "lspci -mm -D": the slot, then quoted fields (class, vendor,
// device, subsystem vendor, subsystem device) with bare options in between.
QStringList QuotedFields(const QString& line, QString* slot)
{
    QStringList fields;
    int i = 0;
    const int n = line.size();
    bool first = true;
    // For example, 0000:01:00.0 "C" "V" "D" -ra1 gives the slot 0000:01:00.0 and the fields C, V
    // and D.
    while (i < n) {
        while (i < n && line.at(i).isSpace()) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        if (line.at(i) == QLatin1Char('"')) {
            const int end = line.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote takes the rest of the line as the last field.
            if (end < 0) {
                fields << line.mid(i + 1);
                break;
            }
            fields << line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            int end = i;
            while (end < n && !line.at(end).isSpace()) {
                ++end;
            }
            // Only a bare word that opens the line is the slot; later ones are options and are
            // dropped.
            if (first) {
                *slot = line.mid(i, end - i);
            }
            i = end;
        }
        first = false;
    }
    return fields;
}

QHash<QString, QString> NamesBySlot(const QString& lspciOutput)
{
    QHash<QString, QString> names;
    for (const QString& line : lspciOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString slot;
        const QStringList fields = QuotedFields(line, &slot);
        // Fields 1 and 2, vendor and device, are read below, so a shorter line has to be skipped
        // here.
        if (slot.isEmpty() || fields.size() < 3) {
            continue;
        }
        names.insert(slot, (fields.at(1) + QLatin1Char(' ') + fields.at(2)).simplified());
    }
    return names;
}

// Turns 0x10de into 10de, the form used both for parsing the class and for the fallback name.
QString HexId(const QString& text)
{
    QString id = text;
    if (id.startsWith(QLatin1String("0x"))) {
        id = id.mid(2);
    }
    return id;
}

// The listing of one controller (or none) passes the check whatever the names
// say: the names are only worth asking "lspci" for from two on.
constexpr int kFewestControllersToName = 2;

// The folders of the display controllers among the PCI devices, by slot.
QStringList DisplayControllers(const QDir& dir)
{
    QStringList devices;
    // Sorting by name keeps the order of the listing stable. The kernel's entries are symbolic
    // links to folders, which QDir::Dirs includes.
    for (const QString& slot : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = dir.filePath(slot);
        bool ok = false;
        const unsigned pciClass = HexId(ReadTrimmed(device + "/class")).toUInt(&ok, 16);
        // The base class is the top byte of three: 0x030200 shifted by 16 gives 0x03 and is kept,
        // 0x020000 gives 0x02 and is not.
        if (ok && (pciClass >> 16) == kDisplayClass) {
            devices << device;
        }
    }
    return devices;
}

QString RunLspci()
{
    const QString lspci = Platform::FindOnSearchPath(QString::fromLatin1(kLspci));
    if (lspci.isEmpty()) {
        return QString();
    }
    QString output;
    QProcess process;
    process.start(lspci, {QStringLiteral("-mm"), QStringLiteral("-D")});
    if (process.waitForStarted(kLspciStartMs)) {
        process.closeWriteChannel();
        // Output is taken only from a run that ended in time; otherwise it stays empty and the ids
        // stand in for names.
        if (process.waitForFinished(kLspciFinishMs)) {
            output = QString::fromLocal8Bit(process.readAllStandardOutput());
        }
    }
    // Ends a child that outlasted its time, so that process is not destroyed while it still runs.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kLspciFinishMs);
    }
    return output;
}

class LinuxVideoControllerLister final : public VideoControllerLister {
public:
    explicit LinuxVideoControllerLister(const QString& pciDevicesDir) : pciDevicesDir(pciDevicesDir)
    {}

    QString List() override
    {
        const bool named =
            DisplayControllers(QDir(pciDevicesDir)).size() >= kFewestControllersToName;
        return BuildVideoControllerListing(pciDevicesDir, named ? RunLspci() : QString());
    }

private:
    const QString pciDevicesDir;
};
}  // namespace

std::unique_ptr<VideoControllerLister> CreateHostVideoControllerLister()
{
    return CreateVideoControllerLister(QString::fromLatin1(kPciDevicesDir));
}

std::unique_ptr<VideoControllerLister> CreateVideoControllerLister(const QString& pciDevicesDir)
{
    return std::make_unique<LinuxVideoControllerLister>(pciDevicesDir);
}

QString BuildVideoControllerListing(const QString& pciDevicesDir, const QString& lspciOutput)
{
    const QHash<QString, QString> names = NamesBySlot(lspciOutput);
    QString listing;
    for (const QString& device : DisplayControllers(QDir(pciDevicesDir))) {
        QString name = names.value(QFileInfo(device).fileName());
        if (name.isEmpty()) {
            name = QStringLiteral("PCI device %1:%2")
                       .arg(HexId(ReadTrimmed(device + "/vendor")),
                            HexId(ReadTrimmed(device + "/device")));
        }
        // A bound driver shows as a "driver" link in the device's folder.
        const bool hasDriver = QFileInfo::exists(device + "/driver");
        listing += QLatin1String("Name=") + name + QLatin1String(kLineEnd);
        listing += QLatin1String("Status=") +
                   QLatin1String(hasDriver ? kStatusOk : kStatusNoDriver) + QLatin1String(kLineEnd);
    }
    return listing;
}
